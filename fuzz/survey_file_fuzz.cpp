// Fuzzes the survey file as `zolka-survey check` reads it: the bytes are a
// survey file (TOML) that is parsed, has its settings, [slurm] requests and
// [[event]] tables checked, its data names placed and looked up, its tasks
// named, and its first events loaded as the check loads them. Every problem
// must be reported as "<file>:<line>: <what>" with a line of the file, on one
// line without control characters, and a file read without problems must
// hold what the tasks rely on (settings in their ranges, at least one event,
// names that are valid and unique, so task names too). A program stop, an
// exception that escapes or a broken report is a finding. With ZOLKA_FUZZ_SHOW set in the
// environment, the reports are printed to standard error (to see what an input does).
//
// The survey file sits in the process's scratch directory beside a fixed tree
// of event data (the example events' folders with short light curves and
// their lists, a partial list, a list without ".lis", junk, an empty list and
// a file whose name cannot name a task), so that data names resolve and
// events load. Two rules keep an input cheap and inside the scratch directory:
// - an input whose [[event]] data name a place outside the scratch directory
//   (an absolute path, "..", or an absolute name after '@') is not read at
//   all: the check would look there and load from there. The same TOML parse
//   decides this as the reader's own, so the rule sees what the reader sees;
// - events load from the fixtures only, at most maxloads per input, and each
//   distinct load (its folder and the name given to the data command) runs
//   once per process: the fixtures do not change, so neither does its
//   outcome, and a load sizes the store's columns afresh, which costs more
//   than all the rest of an input. The survey file itself is not loaded as
//   an event's data (its content as a light curve is ingestion's target, and
//   as a list it could name any file).
#include <toml++/toml.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "survey/survey_file.h"
#include "survey/task_run.h"
#include "survey/tasks.h"

namespace fs = std::filesystem;
namespace sv = zolka::survey;

namespace {

constexpr int maxloads = 3;  // events loaded per input

// A light curve of n points: a header line, then a flat baseline with a
// bump, one point every half day from t0.
std::string curve(const char* made, double t0, double base, int n) {
  std::string text = std::string("# ") + made + "\n";
  for (int i = 0; i < n; ++i) {
    const double t = t0 + 0.5 * i;
    const double mag = base - 0.8 / (1 + (i - n / 2) * (i - n / 2));
    char line[64];
    std::snprintf(line, sizeof line, "%.5f %.4f %.4f\n", t, mag, 0.005);
    text += line;
  }
  return text;
}

void put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The event data beside the survey file.
void write_fixtures(const std::string& dir) {
  put(dir + "/ob08123/OB08123.lis", "# three sites\nOOB08123I.dat\nZOB08123I.dat\nKOB08123R.dat\n");
  put(dir + "/ob08123/OOB08123I.dat", curve("OGLE I", 4560, 17.2, 12));
  put(dir + "/ob08123/ZOB08123I.dat", curve("MOA I", 4561.2, 16.9, 10));
  put(dir + "/ob08123/KOB08123R.dat", curve("KMT R", 4559.7, 17.8, 8));
  put(dir + "/ob08456/OB08456.lis", "OOB08456I.dat\n! one site\n");
  put(dir + "/ob08456/OOB08456I.dat", curve("OGLE I", 4600, 17.4, 12));
  // A list naming a file that is not there, beside one that is.
  put(dir + "/ob08777/OB08777.lis", "OOB08777I.dat\nKOB08777R.dat\n");
  put(dir + "/ob08777/OOB08777I.dat", curve("OGLE I", 4590, 17.2, 9));
  // A list without the ".lis" ending, and its file.
  put(dir + "/OB08999", "OOB08999I.dat\n");
  put(dir + "/OOB08999I.dat", curve("OGLE I", 4620, 17.0, 6));
  put(dir + "/junk.dat", "this is not\na light curve\n");
  put(dir + "/empty.lis", "# nothing\n\n");
  put(dir + "/.OOB08998I.dat", curve("OGLE I", 4630, 17.0, 5));
}

bool inside(const fs::path& p, const std::string& dir) {
  const std::string s = p.lexically_normal().string();
  return s.size() > dir.size() && s.compare(0, dir.size(), dir) == 0 && s[dir.size()] == '/';
}

// Whether the data name stays inside dir, as the reader places it: a file
// relative to dir, or "<folder>@<name>" with the list <name>.lis or <name>
// in <folder>.
bool data_inside(const std::string& data, const std::string& dir) {
  const fs::path base(dir);
  const std::size_t at = data.find('@');
  if (at == std::string::npos) return inside(base / data, dir);
  const fs::path folder = base / data.substr(0, at);
  const std::string word = data.substr(at + 1);
  return inside(folder / (word + ".lis"), dir) && inside(folder / word, dir);
}

// Whether every [[event]]'s data stays inside dir (what is not a data name
// the reader refuses before it looks anywhere).
bool stays_inside(const std::string& file, const std::string& dir) {
  toml::table root;
  try {
    root = toml::parse_file(file);
  } catch (const toml::parse_error&) {
    return true;
  }
  const toml::array* events = root["event"].as_array();
  if (!events) return true;
  for (const toml::node& n : *events) {
    const toml::table* t = n.as_table();
    if (!t) continue;
    const toml::node* d = t->get("data");
    if (!d) continue;
    if (const auto s = d->value_exact<std::string>(); s && !data_inside(*s, dir)) return false;
  }
  return true;
}

// Whether the event's data, or its list, is the given file.
bool names_file(const sv::Event& e, const std::string& file) {
  const fs::path folder(e.folder), target = fs::path(file).lexically_normal();
  if (!e.load.empty() && e.load[0] == '@') {
    const std::string word = e.load.substr(1);
    return (folder / (word + ".lis")).lexically_normal() == target ||
           (folder / word).lexically_normal() == target;
  }
  return (folder / e.load).lexically_normal() == target;
}

// "<file>:<line>: <what>" with a line from 1 on and some text, all on one
// line and without control characters (a report goes to a terminal or a log
// read line by line).
bool well_formed(const std::string& report, const std::string& file) {
  for (std::size_t i = 0; i < report.size(); ++i) {
    const auto c = static_cast<unsigned char>(report[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c == 0xc2 && i + 1 < report.size() &&
        (static_cast<unsigned char>(report[i + 1]) & 0xe0) == 0x80)
      return false;  // U+0080 .. U+009F
  }
  if (report.compare(0, file.size() + 1, file + ":") != 0) return false;
  std::size_t i = file.size() + 1, digits = 0;
  while (i < report.size() && report[i] >= '0' && report[i] <= '9') ++i, ++digits;
  if (digits == 0 || digits > 9 || report[file.size() + 1] == '0') return false;
  return report.compare(i, 2, ": ") == 0 && report.size() > i + 2;
}

bool settings_sound(const sv::Settings& s) {
  if (s.q.empty() || s.thresholds.empty() || s.thresholds.size() > sv::maxthresholds) return false;
  for (double q : s.q)
    if (!(q > 0 && q < 1)) return false;
  for (double t : s.thresholds)
    if (!(t > 0) || !std::isfinite(t)) return false;
  return s.split > 0 && s.split <= 100 && s.tweak >= 0 && s.tweak <= 7 && s.fit_parameters >= 1 &&
         s.fit_parameters <= 10 && s.fit_loops >= 1 && s.fit_loops <= 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    zolka::fuzz::quiet_console();
    write_fixtures(zolka::fuzz::scratch_dir());
    return zolka::fuzz::scratch_dir();
  }();
  const std::string file = zolka::fuzz::input_file(data, size, "survey.toml");
  if (!stays_inside(file, dir)) return 0;

  sv::Survey survey;
  std::vector<std::string> errors;
  const bool ok = sv::read_survey(file, survey, errors);
  static const bool show = std::getenv("ZOLKA_FUZZ_SHOW") != nullptr;
  if (show)
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (ok != errors.empty()) std::abort();
  for (const std::string& e : errors)
    if (!well_formed(e, file)) std::abort();
  if (!ok) return 0;

  if (survey.events.empty() || !settings_sound(survey.settings) ||
      !fs::path(survey.output).is_absolute())
    std::abort();
  std::set<std::string> names;
  for (const sv::Event& e : survey.events) {
    if (!sv::valid_name(e.name) || !names.insert(e.name).second || !settings_sound(e.settings) ||
        e.line < 1 || !inside(e.folder + "/x", dir))
      std::abort();
  }
  std::set<std::string> tasks;
  for (const sv::Task& t : sv::make_tasks(survey))
    if (!tasks.insert(t.name).second || !sv::valid_name(t.name)) std::abort();

  static std::map<std::pair<std::string, std::string>, bool> loaded;
  int loads = 0;
  for (const sv::Event& e : survey.events) {
    if (++loads > maxloads) break;
    if (names_file(e, file) || loaded.count({e.folder, e.load})) continue;
    std::string why;
    const bool ok = sv::loadable(e, why);
    if (!ok && why.empty()) std::abort();
    loaded[{e.folder, e.load}] = ok;
  }
  return 0;
}
