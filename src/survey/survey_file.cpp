#include "survey/survey_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "core/state/sites.h"
#include "survey/tasks.h"

namespace zolka::survey {

namespace fs = std::filesystem;

namespace {

constexpr int maxtweak = 7;       // lens parameters a pixel may refit
constexpr int maxfitpar = 10;     // entries of the fit-parameter table
constexpr int maxfitloops = 100;  // loops of one fit
constexpr double maxsplit = 100;  // u,a grid points per log10(1 + sqrt q), at most

// The text with its control characters written as escapes (\x0A, \u0085):
// a report is one line, and a key, a data name or the parser's account of a
// bad character must not move the terminal's cursor or split the line.
std::string printable(const std::string& text) {
  std::string out;
  char buf[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // Bytes below 0x20 and DEL become \xNN, so a newline prints as \x0A; other bytes, including
    // the rest of any UTF-8 sequence, pass through unchanged.
    if (c < 0x20 || c == 0x7f) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {  // U+0080 .. U+009F
      std::snprintf(buf, sizeof buf, "\\u%04X", next);
      out += buf;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int line_of(const toml::node& node) {
  return static_cast<int>(node.source().begin.line);
}

// Collects the problems of one file, each with its line.
struct Problems {
  // Prefixed to every report; list is a reference, so a Problems must not outlive the vector it
  // was built on.
  std::string file;
  std::vector<std::string>& list;
  void add(int line, const std::string& what) const {
    list.push_back(file + ":" + std::to_string(line) + ": " + printable(what));
  }
  void add(const toml::node& node, const std::string& what) const {
    add(static_cast<int>(node.source().begin.line), what);
  }
};

bool get_number(const toml::node& node, const std::string& key, double& out, const Problems& p) {
  // Only integer or floating-point nodes count, so a string such as "5" is refused and an integer
  // is widened to double; TOML's inf and nan pass the type test but fail isfinite and are
  // reported.
  if (auto v = node.value<double>(); v && (node.is_integer() || node.is_floating_point())) {
    out = *v;
    if (std::isfinite(out)) return true;
  }
  p.add(node, "'" + key + "' must be a finite number");
  return false;
}

bool get_int(const toml::node& node, const std::string& key, int lo, int hi, int& out,
             const Problems& p) {
  // value_exact refuses a float, so 3.0 is reported where 3 is accepted; the range is inclusive at
  // both ends.
  const auto v = node.value_exact<int64_t>();
  if (!v || *v < lo || *v > hi) {
    p.add(node, "'" + key + "' must be a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi));
    return false;
  }
  out = static_cast<int>(*v);
  return true;
}

bool get_numbers(const toml::node& node, const std::string& key, std::size_t most,
                 std::vector<double>& out, const Problems& p) {
  // A non-array, an empty array or one longer than most gets one report for the whole node.
  const toml::array* a = node.as_array();
  if (!a || a->empty() || a->size() > most) {
    p.add(node, "'" + key + "' must be a list of 1 to " + std::to_string(most) + " numbers");
    return false;
  }
  std::vector<double> values;
  for (const toml::node& e : *a) {
    double v = 0;
    // The first bad element ends the read with a report at that element's line; out is assigned
    // only when every element is good, so the setting it holds stays as it was.
    if (!get_number(e, key, v, p)) return false;
    values.push_back(v);
  }
  out = values;
  return true;
}

// Reads the keys of a settings table (the survey's or an event's) on top of s.
void read_settings(const toml::table& t, Settings& s, const Problems& p,
                   const std::set<std::string>& also = {}) {
  // Keys are taken in the table's order; a bad value is reported and leaves s's value, which for
  // an event is the survey's, in place, and reading goes on so every problem of the table is
  // reported.
  for (auto&& [key, node] : t) {
    const std::string k(key.str());
    const int line = static_cast<int>(key.source().begin.line);
    if (k == "q") {
      std::vector<double> q;
      if (!get_numbers(node, k, 1000, q, p)) continue;
      bool ok = true;
      for (double v : q)
        if (!(v > 0 && v < 1)) ok = false;
      // Task names carry the rounded -100 log10 q, so q = 0.01 gives 200 and 0.001 gives 300; 0.01
      // and 0.01005 both round to 200, and that collision shows as a set smaller than the list.
      std::set<long> ids;
      for (double v : q) ids.insert(std::lround(-100 * std::log10(v)));
      if (!ok)
        p.add(node, "every mass ratio 'q' must lie between 0 and 1");
      else if (ids.size() != q.size())
        p.add(node, "two mass ratios of 'q' give the same task name (_q" +
                        std::to_string(*ids.begin()) + "...): they differ by less than 0.01 dex");
      else
        s.q = q;
    } else if (k == "thresholds") {
      std::vector<double> th;
      if (!get_numbers(node, k, maxthresholds, th, p)) continue;
      bool ok = true;
      for (double v : th)
        if (!(v > 0)) ok = false;
      if (!ok)
        p.add(node, "every threshold must be a positive delta chi-square");
      else
        s.thresholds = th;
    } else if (k == "split") {
      double v = 0;
      if (!get_number(node, k, v, p)) continue;
      // The negated test also refuses NaN; 100 itself is allowed.
      if (!(v > 0 && v <= maxsplit))
        p.add(node, "'split' must lie above 0 and at most 100");
      else
        s.split = v;
    } else if (k == "tweak") {
      // get_int writes into s only when the value is in range, so a bad value keeps the inherited
      // one.
      get_int(node, k, 0, maxtweak, s.tweak, p);
    } else if (k == "fit_parameters") {
      get_int(node, k, 1, maxfitpar, s.fit_parameters, p);
    } else if (k == "fit_loops") {
      get_int(node, k, 1, maxfitloops, s.fit_loops, p);
    } else if (k == "rho") {
      // A value such as 1e39 is a finite double but overflows float, which the check below
      // refuses.
      double v = 0;
      if (!get_number(node, k, v, p)) continue;
      if (v < 0)
        p.add(node, "'rho' must be 0 (a point source) or a positive source radius");
      else if (!std::isfinite(static_cast<float>(v)))  // the program keeps it in 32 bits
        p.add(node, "'rho' is too large to be a source radius");
      else
        s.rho = v;
    } else if (k == "ld") {
      // One coefficient for every site, or a list of one per site.
      std::vector<double> ld;
      // A list must hold 1 to maxsite values and a lone number stands for every site; whether a
      // list's length matches the event's sites is only known once its data are loaded, and
      // ld_mismatch checks it then.
      if (node.is_array()) {
        if (!get_numbers(node, k, maxsite, ld, p)) continue;
      } else {
        double v = 0;
        if (!get_number(node, k, v, p)) continue;
        ld = {v};
      }
      if (std::any_of(ld.begin(), ld.end(), [](double c) { return !(c >= 0 && c <= 1); })) {
        p.add(node, "every limb-darkening coefficient 'ld' must lie from 0 to 1");
      } else {
        s.ld = ld;
        // ld_line follows the ld in force: an event that overrides ld moves it from the [settings]
        // line to its own.
        s.ld_line = line_of(node);
      }
    } else if (k == "map_file") {
      if (auto v = node.value_exact<bool>())
        s.map_file = *v;
      else
        p.add(node, "'map_file' must be true or false");
    } else if (!also.count(k)) {
      p.add(line, "unknown key '" + k + "'");
    }
  }
}

void read_slurm(const toml::table& t, SlurmSettings& s, const Problems& p) {
  for (auto&& [key, node] : t) {
    const std::string k(key.str());
    if (k == "partition" || k == "account") {
      const auto v = node.value_exact<std::string>();
      // A non-string, or a value with a blank, tab, newline, quote or backslash, is refused.
      if (!v || v->find_first_of(" \t\n'\"\\") != std::string::npos)
        p.add(node, "'" + k + "' must be a name without blanks or quotes");
      else
        (k == "partition" ? s.partition : s.account) = *v;
    } else if (k == "time_minutes") {
      get_int(node, k, 0, 525600, s.time_minutes, p);
    } else if (k == "memory_mb") {
      get_int(node, k, 0, 16777216, s.memory_mb, p);
    } else if (k == "cpus") {
      get_int(node, k, 0, 1024, s.cpus, p);
    } else {
      p.add(static_cast<int>(key.source().begin.line), "unknown key '" + k + "' in [slurm]");
    }
  }
}

// The folder and the name the data command is given there.
void place_data(Event& e, const std::string& base) {
  // The data string splits at its first '@': "ob08123/@OB08123" under base /home/s gives folder
  // /home/s/ob08123 and load "@OB08123". Without '@' it splits into parent folder and file name,
  // so "curve.dat" gives folder base and load curve.dat.
  const std::size_t at = e.data.find('@');
  std::string dir, word;
  if (at != std::string::npos) {
    dir = e.data.substr(0, at);
    word = e.data.substr(at);
  } else {
    const fs::path path(e.data);
    dir = path.parent_path().string();
    word = path.filename().string();
  }
  // A relative folder is taken from base; an empty dir yields base with a trailing slash, which
  // the loop below strips while keeping a lone "/".
  fs::path folder = fs::path(dir).is_absolute() ? fs::path(dir) : fs::path(base) / dir;
  e.folder = folder.lexically_normal().string();
  while (e.folder.size() > 1 && e.folder.back() == '/') e.folder.pop_back();
  e.load = word;
}

// Whether path names a regular file; a failure to look other than its
// absence (a name too long, a folder that may not be searched) is told in why.
bool regular_file(const fs::path& path, std::string& why) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return true;
  // ENOENT and ENOTDIR mean plain absence and leave why empty; any other error is kept so the
  // report can say why the file could not be looked at.
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
    why = ec.message();
  return false;
}

// The file the data name points at: the file itself, or the list (name.lis,
// else name as it stands; only name when it has an extension). looked is the
// file reported when there is none, why what kept it from being looked at, if
// not its absence.
bool data_present(const Event& e, std::string& looked, std::string& why) {
  const fs::path folder(e.folder);
  if (!e.load.empty() && e.load[0] == '@') {
    const std::string word = e.load.substr(1);
    // @OB08123 tries OB08123.lis, then OB08123; @list.txt tries only list.txt. When both are
    // missing looked still names the .lis file.
    if (fs::path(word).extension().empty()) {
      looked = (folder / (word + ".lis")).string();
      if (regular_file(looked, why)) return true;
      return regular_file(folder / word, why);
    }
    looked = (folder / word).string();
    return regular_file(looked, why);
  }
  looked = (folder / e.load).string();
  return regular_file(looked, why);
}

std::string default_name(const Event& e) {
  std::string w = e.load;
  // "@OB08123" gives OB08123 and "curve.dat" gives curve.
  if (!w.empty() && w[0] == '@') w.erase(0, 1);
  return fs::path(w).stem().string();
}

}  // namespace

double site_ld(const Settings& s, int l) {
  // With ld = [0.6, 0.5], site 2 gets 0.5 and site 3 gets 0; with ld = [0.4] every site gets 0.4;
  // with no ld every site gets 0.
  if (s.ld.empty()) return 0;
  if (s.ld.size() == 1) return s.ld[0];
  return l >= 1 && l <= static_cast<int>(s.ld.size()) ? s.ld[static_cast<std::size_t>(l - 1)] : 0;
}

bool read_survey(const std::string& file, Survey& survey, std::vector<std::string>& errors) {
  // errors may already hold entries; success is judged only by what this call appends.
  const std::size_t before = errors.size();
  const Problems p{file, errors};
  // The survey is reset first, so after a failure it holds only what was read before the problem.
  survey = Survey{};
  survey.file = file;
  std::error_code ec;
  const fs::path abs = fs::absolute(file, ec);
  survey.folder = abs.parent_path().lexically_normal().string();
  std::string unread;
  if (!regular_file(file, unread)) {
    errors.push_back(file + ":0: no such survey file" +
                     (unread.empty() ? "" : " (" + unread + ")"));
    return false;
  }
  toml::table root;
  try {
    root = toml::parse_file(file);
  } catch (const toml::parse_error& err) {
    // A syntax error stops the read with a single report at the parser's line.
    p.add(static_cast<int>(err.source().begin.line), std::string(err.description()));
    return false;
  }

  // The survey's settings first: events take them as their defaults.
  if (const toml::node* n = root.get("settings")) {
    if (const toml::table* t = n->as_table())
      read_settings(*t, survey.settings, p);
    else
      p.add(*n, "'settings' must be a table");
  }
  // The default output is the survey file's stem plus -out: season.toml gives season-out, placed
  // in the survey's folder like any relative output.
  std::string output = fs::path(file).stem().string() + "-out";
  for (auto&& [key, node] : root) {
    const std::string k(key.str());
    // settings was read above and event is read below; skipping them here keeps them from being
    // called unknown.
    if (k == "settings" || k == "event") continue;
    if (k == "output") {
      if (auto v = node.value_exact<std::string>(); v && !v->empty())
        output = *v;
      else
        p.add(node, "'output' must name a folder");
    } else if (k == "slurm") {
      if (const toml::table* t = node.as_table())
        read_slurm(*t, survey.slurm, p);
      else
        p.add(node, "'slurm' must be a table");
    } else {
      p.add(static_cast<int>(key.source().begin.line), "unknown key '" + k + "'");
    }
  }
  survey.output =
      (fs::path(output).is_absolute() ? fs::path(output) : fs::path(survey.folder) / output)
          .lexically_normal()
          .string();

  const toml::node* events = root.get("event");
  const toml::array* list = events ? events->as_array() : nullptr;
  if (!events) {
    p.add(1, "no [[event]] tables: a survey needs at least one event");
  } else if (!list || !list->is_array_of_tables()) {
    p.add(*events, "'event' must be a list of tables ([[event]])");
  } else {
    // Maps each accepted name to the line it was first given on, for the duplicate report.
    std::map<std::string, int> names;
    for (const toml::node& n : *list) {
      // is_array_of_tables was checked above, so every element is a table.
      const toml::table& t = *n.as_table();
      Event e;
      e.line = line_of(n);
      // The event starts from the survey's settings, so a key it omits keeps the survey's value.
      e.settings = survey.settings;
      read_settings(t, e.settings, p, {"data", "name"});
      const toml::node* data = t.get("data");
      if (!data) {
        p.add(e.line, "event without 'data' (a light-curve file or @list)");
        // A rejected event is skipped but the loop goes on, so later events are still checked.
        continue;
      }
      const auto d = data->value_exact<std::string>();
      if (!d || d->empty() || d->find_first_of(" \t\n") != std::string::npos) {
        p.add(*data, "'data' must name a file or @list, without blanks");
        continue;
      }
      e.data = *d;
      // From here the event's line is that of its data key, which the not-found and duplicate
      // reports cite.
      e.line = line_of(*data);
      place_data(e, survey.folder);
      std::string looked, why;
      if (!data_present(e, looked, why)) {
        p.add(*data, "data file not found: " + looked + (why.empty() ? "" : " (" + why + ")"));
        continue;
      }
      // The default name comes from the data name; an explicit name replaces it, and either must
      // pass valid_name because it names tasks.
      e.name = default_name(e);
      if (const toml::node* nm = t.get("name")) {
        const auto v = nm->value_exact<std::string>();
        if (!v || !valid_name(*v)) {
          p.add(*nm, "'name' must be letters, digits, '-', '_' or '.' (not first)");
          continue;
        }
        e.name = *v;
      }
      if (!valid_name(e.name)) {
        p.add(*data,
              "the data file's name '" + e.name + "' cannot name tasks: give the event a 'name'");
        continue;
      }
      if (auto [it, fresh] = names.emplace(e.name, e.line); !fresh) {
        p.add(e.line, "event name '" + e.name + "' used twice (first on line " +
                          std::to_string(it->second) + ")");
        continue;
      }
      survey.events.push_back(e);
    }
  }
  return errors.size() == before;
}

}  // namespace zolka::survey
