/*
 * Implements the zolka-survey command line: exactly one of check, run, submit, status and gather,
 * each given the survey file. Every verb reads and validates the file through prepare and builds
 * the tasks with make_tasks. Except check and gather, each asks the batch queue so that
 * task_status can tell done, running, failed and missing tasks apart. run and submit load only the
 * events of the tasks left to do, and a bad event stops them before any task starts. Exit codes
 * are exit_usage for file or argument problems, exit_failed for failed tasks, failed writes or
 * partial sums, and exit_ok otherwise.
 */
#include "survey/cli.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/summary_files.h"
#include "core/tempfiles.h"
#include "survey/gather.h"
#include "survey/slurm.h"
#include "survey/task_run.h"

namespace zolka::survey {

namespace fs = std::filesystem;

namespace {

void report(const std::string& file, const std::vector<std::string>& errors) {
  for (const std::string& e : errors) std::cerr << "zolka-survey: " << e << "\n";
  // The summary line is printed only when there was at least one error.
  if (!errors.empty())
    std::cerr << "zolka-survey: " << file << ": " << errors.size()
              << " problem(s); nothing was started\n";
}

// Loads every event of the survey (or only those given) as a task would;
// every event that gives no data is reported. False when there is any.
bool load_events(const std::string& file, const Survey& s,
                 const std::vector<const Event*>* only = nullptr) {
  std::vector<std::string> errors;
  for (const Event& e : s.events) {
    // Events are matched by address, so the pointers in only must point into s.events.
    if (only && std::find(only->begin(), only->end(), &e) == only->end()) continue;
    std::string why;
    int sites = 0;
    if (!loadable(e, why, &sites))
      errors.push_back(file + ":" + std::to_string(e.line) + ": event '" + e.name +
                       "': no data could be loaded from " + e.data + ": " + why);
    else if (const std::string bad = ld_mismatch(e.settings, sites); !bad.empty())
      errors.push_back(file + ":" + std::to_string(e.settings.ld_line) + ": event '" + e.name +
                       "': " + bad);
  }
  report(file, errors);
  return errors.empty();
}

// Reads the survey file and, when load is set, loads every event; every
// problem goes to standard error. False when there is any.
bool prepare(const std::string& file, Survey& s, bool load) {
  std::vector<std::string> errors;
  read_survey(file, s, errors);
  report(file, errors);
  if (!errors.empty()) return false;
  // With load false, run and submit load only the events they need, later.
  return !load || load_events(file, s);
}

std::string seconds_text(double s) {
  char buf[32];
  // Under a minute this prints one decimal, for example 12.3 s. Otherwise it prints h:mm:ss, so
  // 3725 becomes 1:02:05.
  if (s < 60)
    std::snprintf(buf, sizeof buf, "%.1f s", s);
  else
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60) % 60, static_cast<int>(s) % 60);
  return buf;
}

// The progress lines of a run: to standard output and to the run's log, each
// as it is printed.
class Progress {
 public:
  explicit Progress(const Survey& s) {
    std::error_code ec;
    // A failure to create the directory is ignored. If the log then cannot open, line still prints
    // to standard output.
    fs::create_directories(s.output, ec);
    log_.open(fs::path(s.output) / "run.log", std::ios::app);
  }
  void line(const std::string& text) {
    // endl flushes each line, so progress shows as each task ends.
    std::cout << text << std::endl;
    if (log_) log_ << utc_now() << " " << text << std::endl;
  }

 private:
  std::ofstream log_;
};

int do_check(const std::string& file) {
  Survey s;
  // check loads every event, unlike the other verbs.
  if (!prepare(file, s, true)) return exit_usage;
  const std::vector<Task> tasks = make_tasks(s);
  std::cout << file << ": " << s.events.size() << " event(s), " << tasks.size()
            << " task(s), output " << s.output << "\n";
  for (const Task& t : tasks) {
    std::ostringstream q;
    q << t.q;
    std::cout << "  task " << t.number << " " << t.name << "  " << t.event->data << "  q "
              << q.str();
    if (t.event->settings.rho > 0) {
      std::ostringstream rho;
      rho << t.event->settings.rho;
      std::cout << "  rho " << rho.str();
    }
    std::cout << "\n";
  }
  std::cout << file << ": ok\n";
  return exit_ok;
}

int do_run(const std::string& file, int only, bool dry) {
  Survey s;
  if (!prepare(file, s, false)) return exit_usage;
  const std::vector<Task> tasks = make_tasks(s);
  // 0 means every task. Any other value must lie between 1 and the number of tasks.
  if (only != 0 && (only < 1 || only > static_cast<int>(tasks.size()))) {
    std::cerr << "zolka-survey: " << file << ": --task " << only << ": there are tasks 1 to "
              << tasks.size() << "\n";
    return exit_usage;
  }
  // What is left: every task neither done nor running elsewhere.
  const Queue queue = ask_queue();
  std::vector<const Task*> todo;
  int done = 0;
  for (const Task& t : tasks) {
    if (only != 0 && t.number != only) continue;
    const TaskStatus st = task_status(s, t, queue);
    if (st.state == State::done) {
      ++done;
    } else if (st.state == State::running && only == 0) {
      std::cout << "zolka-survey: task " << t.number << " " << t.name
                << " is running elsewhere: " << st.line << "\n";
    } else {
      todo.push_back(&t);
    }
  }
  // With --task, the total counts only that one task.
  const int total = only != 0 ? 1 : static_cast<int>(tasks.size());
  // A dry run lists tasks before any event is loaded.
  if (dry) {
    for (const Task* t : todo)
      std::cout << "would run task " << t->number << " " << t->name << "\n";
    std::cout << todo.size() << " of " << total << " task(s) to run\n";
    return exit_ok;
  }
  if (todo.empty()) {
    std::cout << "zolka-survey: " << file << ": nothing to run, " << done << " of " << total
              << " task(s) done\n";
    return exit_ok;
  }
  std::vector<const Event*> events;
  for (const Task* t : todo) events.push_back(t->event);
  // Collected from t->event, which points into s.events as load_events requires.
  if (!load_events(file, s, &events)) return exit_usage;

  Progress progress(s);
  progress.line("zolka-survey run " + file + ": " + std::to_string(todo.size()) + " of " +
                std::to_string(total) + " task(s) to run");
  const auto start = std::chrono::steady_clock::now();
  int failed = 0, ran = 0;
  for (const Task* t : todo) {
    TaskOutcome out;
    std::string why;
    const bool ok = run_task(s, *t, out, why);
    ++ran;
    if (ok)
      ++done;
    else
      ++failed;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Mean time per task so far multiplied by the tasks remaining. For example, 600 s after 3
    // tasks with 7 left gives 1400 s, shown as 0:23:20.
    const double left = elapsed / ran * static_cast<double>(todo.size() - ran);
    std::string text =
        "task " + std::to_string(t->number) + " " + t->name +
        (ok ? " done in " + seconds_text(out.seconds) + " (CPU " + seconds_text(out.cpu) + ")"
            : " FAILED: " + why) +
        "; " + std::to_string(done) + " of " + std::to_string(total) + " done, elapsed " +
        seconds_text(elapsed);
    if (ran < static_cast<int>(todo.size())) text += ", about " + seconds_text(left) + " left";
    progress.line(text);
  }
  // The failures are reported only after every remaining task has been attempted.
  if (failed > 0) {
    progress.line(std::to_string(failed) + " task(s) failed; see " + s.output + "/logs");
    return exit_failed;
  }
  return exit_ok;
}

int do_submit(const std::string& file, const Requests& given, bool dry) {
  Survey s;
  if (!prepare(file, s, false)) return exit_usage;
  const std::vector<Task> tasks = make_tasks(s);
  const Queue queue = ask_queue();
  std::vector<int> numbers;
  std::vector<const Event*> events;
  int done = 0, running = 0;
  for (const Task& t : tasks) {
    const TaskStatus st = task_status(s, t, queue);
    // Only tasks that are neither done nor running or queued are submitted.
    if (st.state == State::done)
      ++done;
    else if (st.state == State::running)
      ++running;
    else {
      numbers.push_back(t.number);
      events.push_back(t.event);
    }
  }
  if (numbers.empty()) {
    std::cout << "zolka-survey: " << file << ": nothing to submit, " << done << " done, " << running
              << " running or queued\n";
    return exit_ok;
  }
  if (!load_events(file, s, &events)) return exit_usage;
  std::string note;
  const Requests r = estimate(s, tasks, given, note);
  std::error_code ec;
  // On failure the error goes into ec and the program path is left empty.
  const std::string program = fs::read_symlink("/proc/self/exe", ec).string();
  const std::string script =
      batch_script(s, numbers, r, program, fs::absolute(file).lexically_normal().string());
  if (dry) {
    std::cout << script;
    std::cerr << "zolka-survey: " << note << "\n";
    return exit_ok;
  }
  fs::create_directories(slurm_folder(s), ec);
  std::string stamp = utc_now();
  // Colons are replaced so the timestamp can be used in a file name.
  for (char& c : stamp)
    if (c == ':') c = '-';
  const std::string path = slurm_folder(s) + "/array-" + stamp + ".sh";
  std::string why;
  if (!write_file_whole(path, script, why)) {
    std::cerr << "zolka-survey: cannot write " << path << ": " << why << "\n";
    return exit_failed;
  }
  std::string jobid;
  if (!submit_script(path, jobid, why)) {
    std::cerr << "zolka-survey: " << file << ": not submitted: " << why << "\n";
    return exit_failed;
  }
  // Status lines are written only after a successful submission, marking each submitted task as
  // queued under job id_task number.
  for (const Task& t : tasks)
    if (std::find(numbers.begin(), numbers.end(), t.number) != numbers.end())
      write_status(s, t,
                   "queued " + std::to_string(t.number) + " " + t.name + " job " + jobid + "_" +
                       std::to_string(t.number) + " since " + utc_now());
  // Appends one line per submission: job id, task list and script path.
  std::ofstream jobs(slurm_folder(s) + "/jobs", std::ios::app);
  jobs << jobid << " " << array_list(numbers) << " " << path << "\n";
  std::cout << "zolka-survey: submitted job " << jobid << ", tasks " << array_list(numbers) << " ("
            << numbers.size() << "); " << note << "\n";
  return exit_ok;
}

int do_status(const std::string& file) {
  Survey s;
  if (!prepare(file, s, false)) return exit_usage;
  const std::vector<Task> tasks = make_tasks(s);
  const Queue queue = ask_queue();
  // Four slots indexed by the State value, so State's values must stay within 0..3.
  int count[4] = {};
  for (const Task& t : tasks) {
    const TaskStatus st = task_status(s, t, queue);
    ++count[static_cast<int>(st.state)];
    std::cout << "task " << t.number << " " << t.name << " " << state_name(st.state);
    if (!st.line.empty()) std::cout << ": " << st.line;
    std::cout << "\n";
  }
  std::cout << tasks.size() << " task(s): " << count[static_cast<int>(State::done)] << " done, "
            << count[static_cast<int>(State::running)] << " running or queued, "
            << count[static_cast<int>(State::failed)] << " failed, "
            << count[static_cast<int>(State::missing)] << " missing\n";
  if (!queue.known) std::cout << "(no Slurm queue to ask: batch jobs are taken as alive)\n";
  return count[static_cast<int>(State::failed)] > 0 ? exit_failed : exit_ok;
}

int do_gather(const std::string& file, bool partial, std::string device) {
  Survey s;
  if (!prepare(file, s, false)) return exit_usage;
  const std::vector<Task> tasks = make_tasks(s);
  // Each line of output gives, for one mass ratio, how many events were summed out of how many
  // were expected.
  const Sensitivity g = sum_results(s, tasks);
  for (std::size_t iq = 0; iq < g.q.size(); ++iq)
    std::cout << "q " << g.q[iq] << ": " << g.events[iq] << " of " << g.expected[iq] << " events\n";
  if (!g.complete()) {
    std::cout << "not summed:\n";
    for (const std::string& l : g.lacking) std::cout << "  " << l << "\n";
    // Without --partial, lacking tasks stop gather before anything is written.
    if (!partial) {
      std::cout << "zolka-survey: " << file << ": " << g.lacking.size()
                << " task(s) lacking; nothing written (--partial writes the partial sums, "
                   "marked as such)\n";
      return exit_failed;
    }
  }
  if (g.loga.empty()) {
    std::cout << "zolka-survey: " << file << ": no result to gather\n";
    return exit_failed;
  }
  const std::string base =
      (fs::path(s.output) / (g.complete() ? "sensitivity" : "sensitivity-partial")).string();
  std::error_code ec;
  fs::create_directories(s.output, ec);
  std::string why;
  bool ok = write_file_whole(base + ".txt", sensitivity_table(g), why);
  if (!ok) std::cerr << "zolka-survey: cannot write " << base << ".txt: " << why << "\n";
  // Each write is attempted only when the one before it succeeded.
  if (ok && !write_sensitivity_fits(base + ".fits", g, why)) {
    std::cerr << "zolka-survey: cannot write " << base << ".fits: " << why << "\n";
    ok = false;
  }
  // The default device puts the PostScript plot beside the table, with its path in quotes.
  if (device.empty()) device = "\"" + base + ".ps\"/CPS";
  if (ok && !plot_sensitivity(device, g, why)) {
    std::cerr << "zolka-survey: " << why << "\n";
    ok = false;
  }
  if (!ok) return exit_failed;
  std::cout << (g.complete() ? "complete" : "PARTIAL") << " sensitivity: " << base
            << ".txt, .fits; plot on " << device << "\n";
  // Partial sums return exit_failed even when every file was written.
  return g.complete() ? exit_ok : exit_failed;
}

}  // namespace

int survey_main(int argc, char** argv) {
  install_tempfile_cleanup();
  CLI::App app{
      "zolka-survey: detection efficiencies of a season of microlensing events, on this "
      "machine or as a Slurm job array"};
  // Exactly one subcommand must be given.
  app.require_subcommand(1, 1);
  std::string file;
  // Every verb writes into the same file variable; this works because only one verb is parsed.
  const auto add_file = [&file](CLI::App* verb) {
    verb->add_option("FILE", file, "survey file (TOML)")->required();
  };
  CLI::App* check = app.add_subcommand("check", "check the survey file and load every event");
  add_file(check);

  int task = 0;
  // dry is shared by run and submit for the same reason.
  bool dry = false;
  CLI::App* run =
      app.add_subcommand("run", "run on this machine every task whose result is missing");
  add_file(run);
  run->add_option("--task", task, "run this task only (for array jobs)")
      ->check(CLI::PositiveNumber);
  run->add_flag("--dry-run", dry, "list the tasks that would run");

  Requests given;
  CLI::App* submit = app.add_subcommand("submit", "submit the missing tasks as a Slurm job array");
  add_file(submit);
  submit->add_flag("--dry-run", dry, "print the batch script instead of submitting it");
  submit->add_option("--time", given.time_minutes, "minutes per task (default: estimate)")
      ->check(CLI::PositiveNumber);
  submit->add_option("--mem", given.memory_mb, "MB per task (default: estimate)")
      ->check(CLI::PositiveNumber);
  submit->add_option("--cpus", given.cpus, "CPUs per task (default 1)")->check(CLI::PositiveNumber);
  submit->add_option("--partition", given.partition, "Slurm partition");
  submit->add_option("--account", given.account, "Slurm account");

  CLI::App* status = app.add_subcommand("status", "show which tasks are done, missing or failed");
  add_file(status);

  bool partial = false;
  std::string device;
  CLI::App* gather = app.add_subcommand("gather", "sum the results into the survey's sensitivity");
  add_file(gather);
  gather->add_flag("--partial", partial, "write the sums even when tasks are lacking, marked so");
  gather->add_option("--device", device,
                     "plot device (default: sensitivity.ps/CPS beside the table)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    // app.exit prints help or the parse error. A code of 0, as for --help, counts as success.
    return code == 0 ? exit_ok : exit_usage;
  }
  try {
    if (check->parsed()) return do_check(file);
    if (run->parsed()) return do_run(file, task, dry);
    if (submit->parsed()) return do_submit(file, given, dry);
    if (status->parsed()) return do_status(file);
    if (gather->parsed()) return do_gather(file, partial, device);
  } catch (const std::exception& e) {
    // Exceptions thrown by a verb are reported with the survey file's name.
    std::cerr << "zolka-survey: " << file << ": " << e.what() << "\n";
    return exit_failed;
  }
  // Reached only when no verb was parsed.
  return exit_usage;
}

}  // namespace zolka::survey
