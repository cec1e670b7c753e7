/*
 * Builds and submits a Slurm job array for a survey's tasks, and reads what the queue holds.
 * estimate takes the per-task time and memory from the largest finished task, or from the map
 * sizes before any task is done, then lets the survey file and the command line override them.
 * batch_script turns the requests and task numbers into a script whose array elements each run one
 * task. submit_script and ask_queue run sbatch and squeue through run_command, and shell_quote
 * protects paths placed in those commands.
 */
#include "survey/slurm.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace zolka::survey {

namespace {

constexpr int minminutes = 5;        // shortest time asked for a task
constexpr double timemargin = 3;     // times the largest task's time that is asked for
constexpr int minmemory = 512;       // smallest memory asked for, MB
constexpr double memorymargin = 2;   // times the largest task's memory
constexpr int defaultmemory = 2048;  // MB, before any task is done
// Seconds per map pixel and data point before any task has been timed: a
// generous figure for a refit-free pixel of the u,a map.
constexpr double pixelcost = 2e-6;
constexpr double ucover = 2.1;  // least log10 u range of the u,a grid

int ceil_int(double v) {
  return static_cast<int>(std::ceil(v));
}

}  // namespace

Requests estimate(const Survey& s, const std::vector<Task>& tasks, const Requests& given,
                  std::string& note) {
  Requests r;
  double cpu = 0;
  int rss = 0, done = 0;
  for (const Task& t : tasks) {
    Result res;
    std::string why;
    // Only tasks with a readable result count toward the largest figures.
    if (!read_result(result_path(s, t), t, res, why)) continue;
    ++done;
    cpu = std::max(cpu, res.cpu);
    rss = std::max(rss, res.rss_mb);
  }
  // CPUs come from the command line, else the survey file, else 1; this count divides the CPU
  // seconds below.
  const int cpus = given.cpus > 0 ? given.cpus : s.slurm.cpus > 0 ? s.slurm.cpus : 1;
  std::ostringstream n;
  if (done > 0) {
    // 1200 CPU seconds on 2 CPUs gives ceil(3 * 1200 / 2 / 60) = 30 minutes; anything under 5
    // becomes 5.
    r.time_minutes = std::max(minminutes, ceil_int(timemargin * cpu / cpus / 60));
    // A largest task of 300 MB asks for 600 MB; one of 200 MB asks for the floor of 512.
    r.memory_mb = std::max(minmemory, ceil_int(memorymargin * rss));
    n << "estimate from " << done << " task(s) done: largest " << cpu << " CPU s, " << rss << " MB";
  } else {
    double seconds = 0;
    for (const Task& t : tasks) {
      // With q = 1e-4, g is log10 1.01, about 0.00432, so split 1 gives side about 486 and about
      // 472 seconds, which asks for ceil(3 * 472 / 60) = 24 minutes on one CPU.
      const double g = std::log10(1 + std::sqrt(t.q));
      const double side = t.event->settings.split * ucover / g;
      seconds = std::max(seconds, side * side * pixelcost * 1000);
    }
    r.time_minutes = std::max(minminutes, ceil_int(timemargin * seconds / cpus / 60));
    r.memory_mb = defaultmemory;
    n << "estimate from the map sizes (no task done yet)";
  }
  r.cpus = cpus;
  // A positive value wins; zero or a negative value falls through to the next source.
  const auto pick = [](int cli, int file, int est) {
    return cli > 0 ? cli : file > 0 ? file : est;
  };
  r.time_minutes = pick(given.time_minutes, s.slurm.time_minutes, r.time_minutes);
  r.memory_mb = pick(given.memory_mb, s.slurm.memory_mb, r.memory_mb);
  r.partition = !given.partition.empty() ? given.partition : s.slurm.partition;
  r.account = !given.account.empty() ? given.account : s.slurm.account;
  n << "; asking per task " << r.time_minutes << " min, " << r.memory_mb << " MB, " << r.cpus
    << " CPU(s)";
  note = n.str();
  return r;
}

std::string array_list(const std::vector<int>& numbers) {
  std::string out;
  // Collapses runs of consecutive numbers in the given order: {1, 2, 3, 5} gives "1-3,5".
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!out.empty()) out += ",";
    out += std::to_string(numbers[i]);
    if (j > i) out += "-" + std::to_string(numbers[j]);
    i = j + 1;
  }
  return out;
}

std::string shell_quote(const std::string& text) {
  std::string q = "'";
  // Each single quote becomes '\'': it closes the quote, adds an escaped quote and reopens, so
  // it's becomes 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string batch_script(const Survey& s, const std::vector<int>& numbers, const Requests& r,
                         const std::string& program, const std::string& file) {
  const std::string folder = slurm_folder(s);
  std::ostringstream o;
  o << "#!/bin/bash\n";
  o << "# zolka-survey: the missing tasks of " << file << "\n";
  o << "#SBATCH --job-name=zolka-survey\n";
  o << "#SBATCH --array=" << array_list(numbers) << "\n";
  o << "#SBATCH --ntasks=1\n";
  o << "#SBATCH --cpus-per-task=" << r.cpus << "\n";
  // A bare number for --time is read by Slurm as minutes.
  o << "#SBATCH --time=" << r.time_minutes << "\n";
  o << "#SBATCH --mem=" << r.memory_mb << "M\n";
  if (!r.partition.empty()) o << "#SBATCH --partition=" << r.partition << "\n";
  if (!r.account.empty()) o << "#SBATCH --account=" << r.account << "\n";
  // %a expands to the array index, so each task writes its own output and error files.
  o << "#SBATCH --output=" << folder << "/task-%a.out\n";
  o << "#SBATCH --error=" << folder << "/task-%a.err\n";
  o << "# The map runs on the CPUs granted; its numbers do not depend on how many.\n";
  // The escaped quotes leave the variable to be expanded when the job runs; the value is 1 when
  // Slurm does not set it.
  o << "export ZOLKA_THREADS=\"${SLURM_CPUS_PER_TASK:-1}\"\n";
  // exec replaces the job's shell with the program, and the array index chooses the task.
  o << "exec " << shell_quote(program) << " run --task \"$SLURM_ARRAY_TASK_ID\" "
    << shell_quote(file) << "\n";
  return o.str();
}

int run_command(const std::string& command, std::string& text, bool with_error) {
  text.clear();
  // Standard error either joins the output or is discarded, so it never reaches the terminal.
  const std::string cmd = command + (with_error ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
  const int status = pclose(p);
  if (status == -1) return -1;
  // A command ended by a signal gives -1, like one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool submit_script(const std::string& path, std::string& jobid, std::string& why) {
  std::string text;
  const int status = run_command("sbatch --parsable " + shell_quote(path), text, true);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (status != 0) {
    // 127 is the shell's status for a command it cannot find.
    why = status == 127 ? "sbatch not found: is Slurm installed here?" : "sbatch: " + text;
    return false;
  }
  // --parsable prints "<job id>" or "<job id>;<cluster>".
  jobid = text.substr(0, text.find(';'));
  // Since standard error is merged, only the last line is kept: "warning\n12345" gives "12345".
  const std::size_t nl = jobid.find_last_of('\n');
  if (nl != std::string::npos) jobid = jobid.substr(nl + 1);
  if (jobid.empty() || jobid.find_first_not_of("0123456789") != std::string::npos) {
    why = "sbatch gave no job id: " + text;
    return false;
  }
  return true;
}

Queue ask_queue() {
  Queue q;
  std::string text;
  // -h drops the header, -r lists each array element separately, and %i prints its id; on failure
  // known stays false, so callers can tell an empty queue from an unknown one.
  if (run_command("squeue -h -r -o %i", text) != 0) return q;
  q.known = true;
  std::istringstream in(text);
  std::string id;
  while (in >> id) q.jobs.push_back(id);
  return q;
}

}  // namespace zolka::survey
