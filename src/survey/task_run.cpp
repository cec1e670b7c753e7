/*
 * Runs one survey task end to end: it resets the program's global state, loads the event's data in
 * its folder, fits a no-planet model, builds the u,a chi-square map and the detection-probability
 * curves for the task's q, and writes a FITS image, a plog file, an optional map file and a
 * plain-text result. run_task prepares output folders and status, then calls analyse inside a
 * Quiet, which for its lifetime points the console and standard output at the task's log and the
 * working folder at the task's work folder. Defaults feeds blank answers to any prompt the library
 * routines raise. loadable uses the same redirection to try a load alone, and ld_mismatch checks
 * the limb-darkening list against the site count a load finds.
 */
#include "survey/task_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>

#include "core/console.h"
#include "core/state.h"
#include "core/summary_files.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "detect/orbits.h"
#include "fit/covariance.h"
#include "fit/fit_drivers.h"
#include "fit/guess.h"
#include "graphics/site_style.h"
#include "lens/planet_geometry.h"
#include "lens/point_images.h"
#include "lightcurve/ingest.h"
#include "model/current_site.h"
#include "model/peak.h"
#include "model/startup.h"
#include "output/dumps.h"
#include "output/map_file.h"
#include "output/parameter_file.h"
#include "survey/fits.h"

namespace zolka::survey {

namespace fs = std::filesystem;

namespace {

// Replies to any question the library routines ask on the way (the map's
// reuse test asks for the tweak count): blank lines, so that every question
// takes its default, which the task has set beforehand.
class Defaults : public std::streambuf {
 protected:
  // Each read refills the get area with the single newline, so the stream never reaches end of
  // file and every question reads an empty answer.
  int_type underflow() override {
    setg(&nl_, &nl_, &nl_ + 1);
    return traits_type::to_int_type(nl_);
  }

 private:
  char nl_ = '\n';
};

// User plus system time of this process: 2 s 500000 us user and 0 s 250000 us system give 2.75.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// digits counts significant digits in the stream's default format: num(1234.5678, 4) gives 1235.
std::string num(double v, int digits = 9) {
  std::ostringstream o;
  o.precision(digits);
  o << v;
  return o.str();
}

// The console's streams, the process's standard output (the shell commands
// a load runs write there) and the working folder, for the life of the
// object. log names the file out writes to ("" for none: standard output
// then goes nowhere).
class Quiet {
 public:
  // Members are built in declaration order, so buf_ exists before in_ is given it.
  Quiet(std::ostream& out, const std::string& log, const std::string& folder)
      : old_(fs::current_path()), in_(&buf_) {
    console::set_streams(&in_, &out);
    // Both the C and C++ buffers are flushed before the descriptor is swapped, so text written
    // earlier reaches the old destination and not the log.
    std::fflush(stdout);
    std::cout.flush();
    saved_ = dup(STDOUT_FILENO);
    // With O_APPEND these writes and the log stream's appends all land at the file's end; without
    // O_CREAT the log must already exist, and if it cannot be opened standard output stays where
    // it was.
    const int fd = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      close(fd);
    }
    fs::current_path(folder);
  }
  // Undoes the constructor: the flush sends what the task printed into the log before the saved
  // descriptor is put back, and the folder is restored through an error code so the destructor
  // does not throw.
  ~Quiet() {
    console::set_streams(nullptr, nullptr);
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
    std::error_code ec;
    fs::current_path(old_, ec);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  fs::path old_;
  Defaults buf_;
  std::istream in_;
  int saved_ = -1;
};

// The last diagnostic line ("**" at its start) of a text, or its last line.
std::string last_diagnostic(const std::string& text) {
  // Leading blanks are dropped and blank lines skipped: for "  ** no file x\nbye" the result is
  // "** no file x", and with no ** line it would be "bye".
  std::istringstream in(text);
  std::string line, diag, last;
  while (std::getline(in, line)) {
    const std::size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos) continue;
    last = line.substr(p);
    if (line.compare(p, 2, "**") == 0) diag = last;
  }
  return diag.empty() ? last : diag;
}

}  // namespace

bool write_map_fits(const Survey& sv, const Task& t, const std::string& fitline, std::string& why) {
  const ProgramState& s = state();
  // Reads the map that analyse left in the global state, so it is meaningful only after analyse
  // succeeded.
  const int nu = s.nup, na = s.nap;
  std::vector<float> values(static_cast<std::size_t>(nu) * na);
  for (int j = 1; j <= na; ++j)
    for (int i = 1; i <= nu; ++i)
      values[static_cast<std::size_t>(j - 1) * nu + (i - 1)] = s.c_ua(i, j);
  Image im;
  im.n1 = nu;
  im.n2 = na;
  im.values = values.data();
  im.type1 = "LOG10U";
  im.unit1 = "log10(R_E)";
  im.type2 = "ALPHA";
  im.unit2 = "deg";
  im.first1 = s.ulog_u(1);
  // Each axis is stated as a first value and an even step: logu from -1 to 1 over nu = 5 gives a
  // step of 0.5, and a single column gives step 0.
  im.step1 = nu > 1 ? (double(s.ulog_u(nu)) - s.ulog_u(1)) / (nu - 1) : 0;
  im.first2 = s.ap_a(1);
  im.step2 = na > 1 ? (double(s.ap_a(na)) - s.ap_a(1)) / (na - 1) : 0;
  const Settings& st = t.event->settings;
  im.cards = {card("BUNIT", "chi2", "chi-square of the model with the planet there"),
              card("EVENT", t.event->name, "event"),
              card("DATA", t.event->data, "data file or @list"),
              card("TASK", t.name, "survey task"),
              card("MASSQ", s.qpl, "planet/star mass ratio q"),
              card("DELCHI2", s.delchi2, "detection threshold, delta chi-square"),
              card("CHI2REF", s.chi2ref, "chi-square of the no-planet fit"),
              card("NDATA", s.ndata, "data points"),
              card("MAPFIT", s.mapfit, "parameters of the no-planet fit"),
              card("NTWEAK", s.ntweak, "parameters refitted at each pixel"),
              card("SPLIT", st.split, "grid points per log10(1 + sqrt q)"),
              card("FITNPAR", st.fit_parameters, "parameters of the fit before the map"),
              card("FITLOOPS", st.fit_loops, "loops of that fit"),
              card("SMAG0", s.smag0, "fit: baseline magnitude"),
              card("HJD0", s.hjd0, "fit: time of peak, HJD"),
              card("TE", s.te, "fit: Einstein time, days"),
              card("U0", s.y0, "fit: impact parameter, R_E"),
              card("A0", s.a0, "fit: peak magnification"),
              card("DCHI2BST", s.dchi2fit, "chi2ref minus the best pixel's chi-square"),
              card("CPUMAP", s.cpumap, "CPU seconds of the map")};
  for (int k = 1; k <= s.nthresh; ++k)
    im.cards.push_back(card("THRESH" + std::to_string(k), s.thresh(k), "threshold, delta chi2"));
  im.cards.push_back(card("FIT", fitline, "the fit before the map"));
  // A map of a source disk states its radius, as the map file's MAPRHO line
  // does; a point source's header has no such card.
  if (s.rhomap > 0) {
    // MASSQ is in the list built above, so RHO always goes right after it.
    const auto q = std::find_if(im.cards.begin(), im.cards.end(),
                                [](const Card& c) { return c.key == "MASSQ"; });
    im.cards.insert(q + 1, card("RHO", s.rhomap, "source radius of the map, R_E"));
  }
  return write_fits_image(fits_path(sv, t), im, why);
}

namespace {

// The result file: what made it, the fit, the map summary and the curves.
std::string result_text(const Task& t, const std::string& fitline, double cpu, double mapcpu) {
  // Reads the fit, map summary and curves that analyse and pdeta left in the state.
  ProgramState& s = state();
  std::ostringstream r;
  r << "# zolka-survey result\n";
  r << "task " << t.number << ' ' << t.name << '\n';
  r << "key " << task_key(t) << '\n';
  r << "event " << t.event->name << '\n';
  r << "data " << t.event->data << '\n';
  r << "q " << num(t.q) << '\n';
  r << "fit " << fitline << '\n';
  r << "map UA nu " << s.nup << " na " << s.nap << " logu " << num(s.ulog_u(1), 7) << ' '
    << num(s.ulog_u(s.nup), 7) << " alpha " << num(s.ap_a(1), 7) << ' ' << num(s.ap_a(s.nap), 7)
    << " tweak " << s.ntweak << " chi2ref " << num(s.chi2ref, 8) << " best_dchi2 "
    << num(s.dchi2fit, 8) << '\n';
  r << "thresholds";
  for (int k = 1; k <= s.nthresh; ++k) r << ' ' << num(s.thresh(k), 8);
  r << "\np_at_re";
  for (int k = 1; k <= s.nthresh; ++k) r << ' ' << num(s.pre_k(k), 8);
  r << "\np_mean";
  for (int k = 1; k <= s.nthresh; ++k) r << ' ' << num(s.pmean_k(k), 8);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // ru_maxrss divided by 1024 and rounded up: 1500 gives 2.
  r << "\ncpu task " << num(cpu, 4) << " map " << num(mapcpu, 4) << " rss_mb "
    << (u.ru_maxrss + 1023) / 1024 << '\n';
  r << "curve " << norbit << '\n';
  r << "# log10(a/R_E), then P(det | a) for each threshold\n";
  for (int i = 1; i <= norbit; ++i) {
    r << num(s.orblog(i), 8);
    for (int k = 1; k <= s.nthresh; ++k) {
      // The curves keep log10 P, at least -10: P below 1e-10 is nil.
      const float lp = s.plot(k)(i);
      // lp = -2 prints 0.01; lp of -10 or below prints 0.
      r << ' ' << (lp <= -10 ? std::string("0") : num(std::pow(10.0, double(lp)), 8));
    }
    r << '\n';
  }
  r << "end\n";
  return r.str();
}

// The source disk as the editor sets it before the fit: E, RHO (the peak
// magnification becomes the disk's), then each site's LD in the site editor
// (the peak again when the source is a disk), each edit closed as the
// editors close it.
void set_source(const Settings& st) {
  ProgramState& s = state();
  // The setting is compared in the state's float precision, so an unchanged value skips the edit
  // and leaves the fitted peak alone.
  const float rho = static_cast<float>(st.rho);
  if (rho != s.rho) {
    setsite(1);
    s.rho = rho;
    s.a0 = peak_magnification();
    stowsite(1);
    setplpos();
    stowsite(1);
  }
  for (int l = 1; l <= s.nloc; ++l) {
    const float c = static_cast<float>(site_ld(st, l));
    // A site whose coefficient already matches is not touched; with rho = 0 the peak magnification
    // is left as it is.
    if (c == s.ld_l(l)) continue;
    setsite(l);
    s.ld_l(l) = c;
    if (s.rho > 0) s.a0 = peak_magnification();
    stowsite(l);
    setsite(l);
    stowsite(l);
    setsite(1);
    stowsite(1);
    setplpos();
    stowsite(1);
  }
  needs();
}

// The analysis itself, with the console and working folder already set.
bool analyse(const Survey& sv, const Task& t, double& mapcpu, std::string& fitline,
             std::string& why) {
  const Event& e = *t.event;
  const Settings& st = e.settings;
  // Every task starts from a fresh state, so nothing of an earlier task in the same process
  // carries over.
  fresh_analysis();
  ProgramState& s = state();
  // The load runs in the event's folder so names inside a list resolve there; the work folder then
  // receives whatever later steps write.
  fs::current_path(e.folder);
  if (!loaddata(e.load)) {
    why = "no data loaded from " + e.data;
    return false;
  }
  afterload();
  fs::current_path(work_path(sv, t));
  // The site count is known only after the load, so a per-site ld list is checked here rather than
  // when the survey was read.
  if (const std::string bad = ld_mismatch(st, s.nloc); !bad.empty()) {
    why = bad;
    return false;
  }
  set_source(st);
  if (!fitrun(st.fit_parameters, st.fit_loops)) {
    why = "the fit did not run";
    return false;
  }
  needs();
  covcalc();
  fitline = "parameters " + std::to_string(st.fit_parameters) + " loops " +
            std::to_string(st.fit_loops) + " chi2 " + num(s.chi2fit, 8) + " ndata " +
            std::to_string(s.ndata) + " smag0 " + num(s.smag0, 8) + " hjd0 " + num(s.hjd0, 12) +
            " te " + num(s.te, 8) + " u0 " + num(s.y0, 8);

  // The settings a user gives with the editor before the P panel.
  s.qpl = static_cast<float>(t.q);
  // The first threshold is the map's delchi2; the full list becomes the curve thresholds only
  // after the map, just before pdeta.
  s.delchi2 = static_cast<float>(st.thresholds[0]);
  needs();
  s.ntweak = st.tweak;
  s.splitua = static_cast<float>(st.split);

  // What the P panel computes.
  xcalc();
  lcalc(s.ndata, s.x_t.data(), s.y0);
  if (!gridbox("UA")) {
    why = "no u,a grid";
    return false;
  }
  chi2map("UA");
  // A map whose size differs from its grid in either direction is treated as no map.
  if (s.nup < 1 || s.nap < 1 || s.c_ua.ni() != s.nup || s.c_ua.nj() != s.nap) {
    why = "no u,a map";
    return false;
  }
  mapcpu = s.cpumap;
  s.nthresh = static_cast<int>(st.thresholds.size());
  for (int k = 1; k <= s.nthresh; ++k) s.thresh(k) = static_cast<float>(st.thresholds[k - 1]);
  pdeta();
  return true;
}

}  // namespace

void fresh_analysis() {
  state() = ProgramState{};
  initstate();
  siteicons();
  // Adapts the state's pointer-and-count callback to dump1d_columns, which takes a span over the
  // ncol column pointers.
  state().dumpcolumns = [](const std::string& file, int ncol, int nrow, const float* const* cols) {
    dump1d_columns(file, ncol, nrow, std::span<const float* const>(cols, ncol));
  };
}

std::string ld_mismatch(const Settings& st, int sites) {
  const std::size_t n = st.ld.size();
  // No ld or one coefficient fits any number of sites; otherwise the count must equal sites, so 2
  // coefficients for 3 sites are refused.
  if (n <= 1 || static_cast<int>(n) == sites) return "";
  return "'ld' gives " + std::to_string(n) + " coefficients for " + std::to_string(sites) +
         " site(s): give one for every site, or one per site";
}

bool loadable(const Event& e, std::string& why, int* sites) {
  std::ostringstream text;
  bool ok = false;
  {
    // An empty log sends standard output to /dev/null, while the console's text is kept in text
    // for the diagnostic.
    Quiet quiet(text, "", e.folder);
    fresh_analysis();
    try {
      ok = loaddata(e.load);
    } catch (const std::exception& err) {
      // An exception becomes a ** line, so last_diagnostic reports it like any other load failure.
      text << "** " << err.what() << '\n';
    }
  }
  if (!ok) why = last_diagnostic(text.str());
  // sites gets the loaded site count, or 0 on failure; the state keeps whatever was loaded.
  if (sites) *sites = ok ? state().nloc : 0;
  return ok;
}

bool run_task(const Survey& sv, const Task& t, TaskOutcome& out, std::string& why) {
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = cpu_seconds();
  std::error_code ec;
  for (const char* sub : {"results", "maps", "status", "logs"})
    fs::create_directories(fs::path(sv.output) / sub, ec);
  // The work folder is emptied so files of an earlier attempt cannot be taken for this run's.
  fs::remove_all(work_path(sv, t), ec);
  fs::create_directories(work_path(sv, t), ec);
  if (ec) {
    why = "cannot create " + work_path(sv, t) + ": " + ec.message();
    return false;
  }
  // An older result must not stand for this run if it fails.
  fs::remove(result_path(sv, t), ec);
  const char* job = std::getenv("SLURM_ARRAY_JOB_ID");
  const char* elem = std::getenv("SLURM_ARRAY_TASK_ID");
  // Under a Slurm array job the id reads like 1234_7; otherwise it is "-".
  const std::string jobid = job && elem ? std::string(job) + "_" + elem : "-";
  write_status(sv, t,
               "running " + std::to_string(t.number) + " " + t.name + " host " + host_name() +
                   " pid " + std::to_string(getpid()) + " job " + jobid + " since " + utc_now());

  { std::ofstream(log_path(sv, t), std::ios::trunc); }
  std::ofstream log(log_path(sv, t), std::ios::app);
  bool ok = false;
  double mapcpu = 0;
  std::string fitline;
  {
    Quiet quiet(log, log_path(sv, t), work_path(sv, t));
    try {
      const double a0 = cpu_seconds();
      ok = analyse(sv, t, mapcpu, fitline, why);
      // When analyse throws, this line is skipped and out.analysis keeps its earlier value.
      out.analysis = cpu_seconds() - a0;
      if (ok && !write_map_fits(sv, t, fitline, why)) ok = false;
      if (ok) {
        plogfile(plog_path(sv, t));
        // plogfile gives no status here, so the file's presence is taken as its success.
        if (!fs::is_regular_file(plog_path(sv, t))) {
          why = "cannot write " + plog_path(sv, t);
          ok = false;
        }
      }
      if (ok && t.event->settings.map_file) {
        std::string text = maplines("UA");
        writepar1(text);
        if (!write_file_whole(mapfile_path(sv, t), text, why)) ok = false;
      }
    } catch (const std::exception& err) {
      why = err.what();
      ok = false;
    }
  }
  // The log is closed after Quiet is gone, so everything the task printed is in it before the
  // result is written.
  log.close();
  out.cpu = cpu_seconds() - cpu0;
  out.mapcpu = mapcpu;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  if (ok) {
    // The result is written last and only on success, so its presence marks a finished task; any
    // older one was removed at the start.
    const std::string text = result_text(t, fitline, out.cpu, mapcpu);
    std::string err;
    if (!write_file_whole(result_path(sv, t), text, err)) {
      why = "cannot write " + result_path(sv, t) + ": " + err;
      ok = false;
    }
  }
  if (ok) {
    fs::remove_all(work_path(sv, t), ec);
    // Errors are ignored: a parent still holding other tasks' folders stays.
    fs::remove(fs::path(work_path(sv, t)).parent_path(), ec);  // only when empty
    write_status(sv, t,
                 "done " + std::to_string(t.number) + " " + t.name + " cpu " + num(out.cpu, 4) +
                     " s analysis " + num(out.analysis, 4) + " s map " + num(mapcpu, 4) +
                     " s wall " + num(out.seconds, 4) + " s host " + host_name() + " at " +
                     utc_now());
  } else {
    // A failed task keeps its work folder and log, and its status line carries why.
    write_status(sv, t, "failed " + std::to_string(t.number) + " " + t.name + ": " + why);
  }
  return ok;
}

}  // namespace zolka::survey
