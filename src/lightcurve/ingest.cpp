#include "lightcurve/ingest.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/system.h"
#include "core/text.h"
#include "lightcurve/column_reader.h"
#include "lightcurve/files.h"
#include "lightcurve/layouts.h"
#include "lightcurve/site_id.h"
#include "lightcurve/store.h"
#include "lightcurve/validation.h"
#include "model/current_site.h"
#include "model/photometry.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

const std::string dashes(42, '-');
constexpr std::size_t listlines = 3;     // lines shown from each end of a file
constexpr std::size_t listwidth = 200;   // characters shown of a listed line
constexpr std::size_t listbytes = 8192;  // bytes read from each end for the listing

struct ColumnStats {
  float lo = 0, hi = 0, med = 0, avg = 0, rms = 0;
};

// Lowest, highest, median, mean and rms of x(1..n), printed after the label.
ColumnStats colstats(const char* label, int n, const float* x) {
  ColumnStats c;
  mnmx(n, x, c.lo, c.hi);
  c.med = xmedian(n, x);
  avgrms(n, x, c.avg, c.rms);
  say(label, " lo", c.lo, " hi", c.hi, " med", c.med, " avg", c.avg, " rms", c.rms);
  return c;
}

// Prints a line of a file as a terminal can take it: at most listwidth
// characters, control characters (escape sequences among them) as "?".
void listline(std::string_view line) {
  std::string shown;
  for (std::size_t k = 0; k < line.size() && k < listwidth; ++k) {
    const unsigned char c = static_cast<unsigned char>(line[k]);
    shown += (c < 0x20 && c != '\t') || c == 0x7f ? '?' : static_cast<char>(c);
  }
  if (line.size() > listwidth) shown += " ...";
  console::line(shown);
}

// True when the bytes look like text: no NUL, and few control characters.
bool looks_text(std::string_view bytes) {
  std::size_t control = 0;
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) return false;
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) ++control;
  }
  return control * 20 <= bytes.size();
}

// The lines of a block of text (a last line without newline included).
std::vector<std::string_view> lines_in(std::string_view block) {
  std::vector<std::string_view> lines;
  while (!block.empty()) {
    const std::size_t nl = block.find('\n');
    std::string_view l = block.substr(0, nl);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    if (nl == std::string_view::npos) break;
    block.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

// Read from at most listbytes bytes at either end: a file without newlines or
// a binary file must not flood the terminal.
void listends(const std::string& path, const std::string& quoted) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return;
  std::string head(listbytes, '\0');
  f.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(f.gcount()));
  f.clear();
  f.seekg(0, std::ios::end);
  const std::streamoff size = f.tellg();
  std::string tail;
  if (size > static_cast<std::streamoff>(listbytes)) {
    f.seekg(size - static_cast<std::streamoff>(listbytes));
    tail.assign(listbytes, '\0');
    f.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.resize(static_cast<std::size_t>(f.gcount()));
  } else {
    tail = head;
  }
  if (!looks_text(head) || !looks_text(tail)) {
    diag("** NOT A TEXT FILE: ", path);
    return;
  }
  say("head -n", listlines, " " + quoted);
  std::vector<std::string_view> lines = lines_in(head);
  for (std::size_t k = 0; k < lines.size() && k < listlines; ++k) listline(lines[k]);
  say("tail -n", listlines, " " + quoted);
  if (!tail.empty() && tail.back() == '\n') tail.pop_back();
  lines = lines_in(tail);
  const std::size_t from = lines.size() > listlines ? lines.size() - listlines : 0;
  for (std::size_t k = from; k < lines.size(); ++k) listline(lines[k]);
}

void listfile(int i, const std::string& file) {
  say(dashes);
  say("datfile", i, ": ", file);
  // The name goes to the shell as one quoted word; a leading "-" would make
  // it an option (and "-" alone would read the terminal).
  std::string path = fullpath(file);
  if (!path.empty() && path[0] == '-') path = "./" + path;
  const std::string q = shell_quote(path);
  spawn("ls -l " + q);
  // A pipe or a device like /dev/zero would never end.
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    diag("** NOT A REGULAR FILE: ", path);
    return;
  }
  listends(path, q);
}

bool loadsite(const std::string& file) {
  ProgramState& s = state();
  if (s.nloc >= maxsite) {
    diag("** WARNING: site table full:", s.nloc, " sites.", " File not read: ", file);
    return false;
  }
  if (s.hjd_t.size() < maxdata) s.resize(maxdata);
  const int n0 = s.ndata;
  if (n0 >= maxdata) {
    diag("** WARNING: data store full:", n0, " points.", " File not read: ", file);
    return false;
  }

  int n = readlayouts(file, n0);
  if (n < 1) return false;
  n = validpoints(n0, n);
  fulltimes(n0, n);
  timeorder(n0, n);
  if (n < 1) {
    say("times:", n);
    diag("** NO DATA FROM ", file);
    return false;
  }
  const int i1 = n0 + 1;
  const int i2 = n0 + n;
  s.ndata = i2;
  say("HJD:", n, i1, i2, s.hjd_t(i1), s.hjd_t(i2));
  fartimes(n0, n);

  const int l = s.nloc + 1;
  s.nloc = l;
  s.datfile_l(l) = file;
  s.ndat_l(l) = n;
  s.it1_l(l) = i1;
  s.it2_l(l) = i2;
  // A new row starts neutral, so nothing of an earlier load carries over.
  neutralsite(l);

  char icon = ' ';
  std::string colour;
  cleansite(file, s.event, icon, colour, s.site, s.glat, s.glon, s.elev, s.diam);
  eventalias(s.event, s.alias);
  s.site_l(l) = s.site;
  s.icon_l(l) = icon;
  s.colour_l(l) = colour;
  s.glat_l(l) = s.glat;
  s.glon_l(l) = s.glon;
  s.elev_l(l) = s.elev;
  s.diam_l(l) = s.diam;
  s.scalerb_l(l) = l == 1;

  for (int i = i1; i <= i2; ++i) {
    s.loc_t(i) = l;
    s.seemag_t(i) = 0;
    s.seefac_t(i) = 1;
  }

  const ColumnStats mag = colstats("MAG", n, &s.datmag_t(i1));
  colstats("SIG", n, &s.sigmag_t(i1));

  // Site 1 sets the flux scale; the others start at the flux of their mean
  // magnitude on it.
  s.fb_l(l) = 0;
  if (l == 1) {
    s.smag0 = mag.avg;
    s.fs_l(1) = 1;
  } else {
    s.fs_l(l) = toflx(mag.avg);
  }
  subsidiaries();
  s.erbscl_l(l) = 1;

  colstats("DWELL", n, &s.dwell_t(i1));
  for (int i = i1; i <= i2; ++i)
    if (s.dwell_t(i) > 0) s.sky_t(i) /= s.dwell_t(i);
  const ColumnStats sky = colstats("SKY", n, &s.sky_t(i1));
  s.skymed_l(l) = sky.med;
  s.skyavg_l(l) = sky.avg;
  s.skyrms_l(l) = sky.rms;
  s.skyfac_l(l) = 0;

  const ColumnStats see = colstats("SEE", n, &s.see_t(i1));
  s.seemed_l(l) = see.med;
  s.seeavg_l(l) = see.avg;
  s.seerms_l(l) = see.rms;
  s.seefac_l(l) = 0;
  return true;
}

bool newdata() {
  ProgramState& s = state();
  say("newdata ***********************************");
  say("Enter the name of a lightcurve data file");
  say("or @name for a list of files in name.lis");
  if (len1(s.datfile) > 0) say("Old file: ", s.datfile);
  const std::string file = inqfile("New file: ");
  if (len1(file) == 0 || !filename_fits(file)) return false;
  return loaddata(file);
}

bool loaddata(const std::string& file) {
  ProgramState& s = state();
  // A load that yields no site (a mistyped name, an empty list) leaves the
  // data and everything derived from them as they were.
  const ProgramState before = s;
  s.datfile = file;
  std::vector<std::string> files;
  const std::string_view word = firstword(s.datfile);
  if (!word.empty() && word[0] == '@') {
    int nfile = maxsite;
    loadlist(s.datfile, nfile, files);
    const std::size_t lis = s.datfile.find(".lis");
    if (lis != std::string::npos) s.datfile.resize(lis);
  } else {
    files.push_back(s.datfile);
  }
  const int nfile = static_cast<int>(files.size());
  say("datfiles:", nfile);
  for (int i = 1; i <= nfile; ++i) say("datfile", i, ": ", files[i - 1]);

  s.resize(maxdata);
  s.ndata = 0;
  s.nloc = 0;
  for (int i = 1; i <= nfile; ++i) {
    listfile(i, files[i - 1]);
    loadsite(files[i - 1]);
  }

  say(dashes);
  say("sites", s.nloc, " total data points:", s.ndata);
  if (s.ndata < 1) {
    diag("** WARNING -- No data.  :(((");
    s = before;
    if (s.ndata > 0) diag("** Keeping the old data:", s.ndata, " points from ", trimmed(s.datfile));
    return false;
  }
  for (int l = 1; l <= s.nloc; ++l) {
    s.site = s.site_l(l);
    say("site", l, " Ndat", s.ndat_l(l), " ", s.site);
  }
  timearray();
  for (int i = 1; i <= s.ndata; ++i) s.clip_t(i) = 1;
  dat_mag_to_flx();
  return true;
}

}  // namespace zolka
