/*
 * Names a survey's tasks, places their files under the output folder, and decides each task's
 * state from what those files hold. make_tasks gives each event and mass-ratio pair a number and a
 * name, and every path function derives its file from that name. task_key renders the settings a
 * result must carry, and read_result parses a result file and checks it against that key.
 * task_status combines the result with the one-line status record, the process table or batch
 * queue, and the job's error file; write_status replaces that record whole.
 */
#include "survey/tasks.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/summary_files.h"

namespace zolka::survey {

namespace fs = std::filesystem;

namespace {

// Joins the output folder, a subfolder and a file name, e.g. "results" and "x.result" give
// <output>/results/x.result.
std::string in(const Survey& s, const std::string& sub, const std::string& file) {
  return (fs::path(s.output) / sub / file).string();
}

// Nine significant digits in the default float form, so keys compare by text; e.g. 0.001 gives
// "0.001".
std::string number(double v) {
  std::ostringstream o;
  o.precision(9);
  o << v;
  return o.str();
}

// Gives "" when the file is absent or empty, since getline then leaves line empty.
std::string first_line(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

// The last line of a file that says what went wrong (one with "error" or
// "CANCELLED" in it), else its last non-blank line; "" for none.
std::string error_line(const std::string& path) {
  std::ifstream f(path);
  std::string line, last, error;
  while (std::getline(f, line)) {
    // Lines of only spaces, tabs or carriage returns are neither the last line nor tested for
    // errors.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    last = line;
    std::string low = line;
    // A lowercased copy, so "Error" and "CANCELLED" both match while the line itself is kept as
    // written.
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (low.find("error") != std::string::npos || low.find("cancelled") != std::string::npos)
      error = line;
  }
  return error.empty() ? last : error;
}

// The value after a word in a record line ("... pid 123 ..."), "" if none.
std::string field(const std::string& line, const std::string& word) {
  std::istringstream in(line);
  std::string w;
  // Returns the word right after the first match; e.g. "running host h pid 123" with "pid" gives
  // "123".
  while (in >> w)
    if (w == word && in >> w) return w;
  return "";
}

bool process_alive(const std::string& pid) {
  if (pid.empty()) return false;
  const long id = std::strtol(pid.c_str(), nullptr, 10);
  // Signal 0 only probes: a missing process, or one that kill refuses, counts as gone.
  if (id <= 0 || kill(static_cast<pid_t>(id), 0) != 0) return false;
  std::ifstream cmd("/proc/" + pid + "/cmdline");
  std::string text((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
  // A live pid whose command line lacks "zolka-survey" is some other program, so the task counts
  // as gone.
  return text.find("zolka-survey") != std::string::npos;
}

// The source disk's part of a task key: nothing for a point source (whose
// results do not depend on limb darkening, and whose keys are those of every
// survey before source disks), else its radius and any limb darkening.
std::string source_key(const Settings& st) {
  // The negated test also treats a NaN radius as a point source.
  if (!(st.rho > 0)) return "";
  std::string key = " rho=" + number(st.rho);
  // An all-zero limb-darkening list adds nothing, so it keys the same as no list.
  if (std::any_of(st.ld.begin(), st.ld.end(), [](double c) { return c != 0; })) {
    key += " ld=";
    // E.g. rho 0.01 with ld {0.5, 0.3} gives " rho=0.01 ld=0.5,0.3".
    for (std::size_t i = 0; i < st.ld.size(); ++i) key += (i ? "," : "") + number(st.ld[i]);
  }
  return key;
}

}  // namespace

bool valid_name(const std::string& name) {
  if (name.empty() || name[0] == '.' || name[0] == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
}

// Each task points into survey.events, so tasks stay usable only while that survey lives
// unchanged.
std::vector<Task> make_tasks(const Survey& survey) {
  std::vector<Task> tasks;
  for (const Event& e : survey.events)
    for (double q : e.settings.q) {
      Task t;
      t.number = static_cast<int>(tasks.size()) + 1;
      t.event = &e;
      t.q = q;
      // E.g. q = 0.001 gives -100·(-3) = 300, so "_q300"; q = 3e-4 gives 352.3, so "_q352". Two
      // ratios that round alike share a name.
      t.name = e.name + "_q" + std::to_string(std::lround(-100 * std::log10(q)));
      tasks.push_back(t);
    }
  return tasks;
}

std::string result_path(const Survey& s, const Task& t) {
  return in(s, "results", t.name + ".result");
}
std::string plog_path(const Survey& s, const Task& t) {
  return in(s, "results", t.name + ".plog");
}
std::string fits_path(const Survey& s, const Task& t) {
  return in(s, "maps", t.name + ".fits");
}
std::string mapfile_path(const Survey& s, const Task& t) {
  return in(s, "maps", t.name + ".UA");
}
std::string status_path(const Survey& s, const Task& t) {
  return in(s, "status", t.name + ".status");
}
std::string log_path(const Survey& s, const Task& t) {
  return in(s, "logs", t.name + ".log");
}
std::string work_path(const Survey& s, const Task& t) {
  return in(s, "work", t.name);
}
std::string slurm_folder(const Survey& s) {
  return (fs::path(s.output) / "slurm").string();
}

std::string task_key(const Task& t) {
  const Settings& st = t.event->settings;
  std::string th;
  for (double v : st.thresholds) th += (th.empty() ? "" : ",") + number(v);
  return "event=" + t.event->name + " data=" + t.event->data + " q=" + number(t.q) +
         " thresholds=" + th + " split=" + number(st.split) + " tweak=" + std::to_string(st.tweak) +
         " fit=" + std::to_string(st.fit_parameters) + "x" + std::to_string(st.fit_loops) +
         source_key(st);
}

// r is reset first, so a failed read leaves no fields from an earlier result.
bool read_result(const std::string& path, const Task& t, Result& r, std::string& why) {
  r = Result{};
  std::ifstream f(path);
  if (!f) {
    why = "no result file";
    return false;
  }
  std::string line;
  bool ended = false, curve = false;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    // After the curve line, each row holds log a and then one value per threshold, up to "end".
    if (curve) {
      if (word == "end") {
        ended = true;
        break;
      }
      if (word.empty() || word[0] == '#') continue;
      r.loga.push_back(std::stof(word));
      for (auto& col : r.pdet) {
        double p = 0;
        if (!(in >> p)) {
          why = "a short row in the curve";
          return false;
        }
        col.push_back(p);
      }
      continue;
    }
    if (word == "key") {
      // Everything after "key " is kept verbatim, so it must match task_key's text exactly.
      r.key = line.substr(4);
    } else if (word == "thresholds") {
      double v;
      while (in >> v) r.thresholds.push_back(v);
    } else if (word == "map") {
      std::string w;
      while (in >> w) {
        // The nu and na labels may come in any order on the map line.
        if (w == "nu") in >> r.nu;
        if (w == "na") in >> r.na;
      }
    } else if (word == "cpu") {
      std::string w;
      in >> w >> r.cpu >> w >> r.mapcpu >> w >> r.rss_mb;
    } else if (word == "curve") {
      in >> r.nrad;
      // Sized by the thresholds already read, so a curve line before the thresholds line leaves
      // pdet empty and the file counts as incomplete.
      r.pdet.assign(r.thresholds.size(), {});
      curve = true;
    }
  }
  // Complete only when "end" was seen and the row count equals the declared nrad.
  if (!ended || r.nrad <= 0 || static_cast<int>(r.loga.size()) != r.nrad || r.pdet.empty()) {
    why = "an incomplete result file";
    return false;
  }
  // Checked after completeness, so a truncated file of other settings reports as incomplete.
  if (r.key != task_key(t)) {
    why = "a result of other settings (" + r.key + ")";
    return false;
  }
  return true;
}

const char* state_name(State s) {
  switch (s) {
    case State::done:
      return "done";
    case State::running:
      return "running";
    case State::failed:
      return "failed";
    case State::missing:
      break;
  }
  return "missing";
}

// A valid result makes the task done whatever its record says.
TaskStatus task_status(const Survey& s, const Task& t, const Queue& queue) {
  TaskStatus st;
  Result r;
  std::string why;
  if (read_result(result_path(s, t), t, r, why)) {
    st.state = State::done;
    st.line = first_line(status_path(s, t));
    return st;
  }
  const std::string record = first_line(status_path(s, t));
  std::istringstream in(record);
  std::string word;
  in >> word;
  // The record is read after the first look, so a task that wrote its result in between still
  // counts as done.
  if (word == "done" && read_result(result_path(s, t), t, r, why)) {
    // Finished between the two looks.
    st.state = State::done;
    st.line = record;
  } else if (word == "failed") {
    st.state = State::failed;
    st.line = record;
  } else if (word == "running" || word == "queued") {
    const std::string job = field(record, "job");
    const std::string host = field(record, "host");
    bool alive;
    // A batch job is alive when the queue could not be asked or lists its id by exact text.
    if (!job.empty() && job != "-")
      alive =
          !queue.known || std::find(queue.jobs.begin(), queue.jobs.end(), job) != queue.jobs.end();
    else
      alive = host != host_name() || process_alive(field(record, "pid"));
    if (alive) {
      st.state = State::running;
      st.line = record;
    } else if (word == "queued") {
      st.state = State::failed;
      st.line = "left the queue without a result: " + record;
    } else {
      st.state = State::failed;
      const std::string err =
          (fs::path(slurm_folder(s)) / ("task-" + std::to_string(t.number) + ".err")).string();
      // Only a batch task has an error file to quote; otherwise the record itself is shown.
      std::string e = job.empty() || job == "-" ? "" : error_line(err);
      st.line =
          "stopped while running (cancelled or killed), no result: " + (e.empty() ? record : e);
    }
  } else if (std::filesystem::exists(result_path(s, t))) {
    st.state = State::failed;
    st.line = "result file unusable: " + why;
  }
  return st;
}

bool write_status(const Survey& s, const Task& t, const std::string& line) {
  std::error_code ec;
  // A failure to create the folder is ignored here; the write below then returns false.
  fs::create_directories(fs::path(status_path(s, t)).parent_path(), ec);
  std::string why;
  return write_file_whole(status_path(s, t), line + "\n", why);
}

std::string host_name() {
  char buf[256] = {};
  // The zeroed buffer and size minus one keep the name terminated even if it is cut.
  if (gethostname(buf, sizeof buf - 1) != 0) return "unknown";
  return buf;
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace zolka::survey
