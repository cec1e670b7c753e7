// The tasks of a survey and what they leave in its output folder.
//
// A task is one event at one mass ratio, numbered from 1 in the order of the
// survey file (events in turn, each with its mass ratios in turn). Its name,
// "<event>_q<nint(-100 log10 q)>", comes from the file alone, so a result
// file always says which task made it and a later run recognises it. In the
// output folder:
//   results/<task>.result   the result (written last, whole or not at all)
//   results/<task>.plog     the probability curves as the P panel writes them
//   maps/<task>.fits        the u,a map as a FITS image
//   maps/<task>.UA          the map in the program's map-file format (map_file)
//   status/<task>.status    one line: running, done or failed, and why
//   logs/<task>.log         everything the analysis printed
//   work/<task>/            the task's working folder while it runs
//   slurm/                  batch scripts, job ids, per-task output and error
#pragma once

#include <string>
#include <vector>

#include "survey/survey_file.h"

namespace zolka::survey {

struct Task {
  int number = 0;  // 1 .. number of tasks
  const Event* event = nullptr;
  double q = 0;      // mass ratio
  std::string name;  // <event>_q<nint(-100 log10 q)>
};

// Letters, digits, '-', '_' and '.', not starting with '.' or '-'.
bool valid_name(const std::string& name);

std::vector<Task> make_tasks(const Survey& survey);

// Paths of a task's files in the output folder.
std::string result_path(const Survey& s, const Task& t);
std::string plog_path(const Survey& s, const Task& t);
std::string fits_path(const Survey& s, const Task& t);
std::string mapfile_path(const Survey& s, const Task& t);
std::string status_path(const Survey& s, const Task& t);
std::string log_path(const Survey& s, const Task& t);
std::string work_path(const Survey& s, const Task& t);
std::string slurm_folder(const Survey& s);

// The line that ties a result to its task and settings: a result whose key
// differs (other data, q or settings) is not this task's. A source disk adds
// its radius and limb darkening; a point source's key is as it always was.
std::string task_key(const Task& t);

// What a task's result holds, read back by gather and status.
struct Result {
  std::string key;
  int nrad = 0;                           // orbit radii (200)
  std::vector<double> thresholds;         // of the curves
  std::vector<float> loga;                // log10 a/R_E per radius
  std::vector<std::vector<double>> pdet;  // P(det | a) per threshold, per radius
  double cpu = 0;                         // CPU seconds of the task
  double mapcpu = 0;                      // of its map
  int rss_mb = 0;                         // largest memory the process held, MB
  int nu = 0, na = 0;                     // map size
};

// Reads a result file; false (with why) when it is absent, unreadable,
// incomplete or of another task.
bool read_result(const std::string& path, const Task& t, Result& r, std::string& why);

enum class State { missing, done, running, failed };

// "missing", "done", "running" or "failed".
const char* state_name(State s);

struct TaskStatus {
  State state = State::missing;
  std::string line;  // the status record, or for a failure the error line
};

// A task's state: done when its result is there and its own, failed when
// its record says so or when it stopped while running (its process or
// batch job is gone; the error line then comes from the job's error file),
// running (or queued) while its process or job is alive, missing otherwise.
// The queue says which batch array elements ("<job>_<task>") it still holds;
// when it could not be asked (known false) every job counts as alive.
struct Queue {
  bool known = false;
  std::vector<std::string> jobs;
};
TaskStatus task_status(const Survey& s, const Task& t, const Queue& queue);

// Writes the one-line status record, whole.
bool write_status(const Survey& s, const Task& t, const std::string& line);

// The host name, for status records.
std::string host_name();

// Current UTC time as 2026-12-13T07:40:00Z.
std::string utc_now();

}  // namespace zolka::survey
