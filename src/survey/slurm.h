// Running a survey's tasks as a Slurm job array: the batch script, its
// submission with sbatch, and what the queue still holds (squeue).
#pragma once

#include <string>
#include <vector>

#include "survey/tasks.h"

namespace zolka::survey {

// Requests of one array element; 0 or "" leaves a request to the estimate
// (or, for partition and account, out of the script).
struct Requests {
  int time_minutes = 0;
  int memory_mb = 0;
  int cpus = 0;
  std::string partition;
  std::string account;
};

// The per-task estimate, from the CPU seconds and memory of the tasks done
// (the largest, with a margin) or, before any is done, from the map sizes
// the settings give; then overridden by the survey's [slurm] table and by
// the requests given (command line). Prints how it was made to note.
Requests estimate(const Survey& s, const std::vector<Task>& tasks, const Requests& given,
                  std::string& note);

// Task numbers as a Slurm array list: "1-3,5,7-8".
std::string array_list(const std::vector<int>& numbers);

// The batch script for the given tasks. program and file are absolute.
std::string batch_script(const Survey& s, const std::vector<int>& numbers, const Requests& r,
                         const std::string& program, const std::string& file);

// Submits the script (written to path) with sbatch; the job id, or false
// with why (sbatch's own message).
bool submit_script(const std::string& path, std::string& jobid, std::string& why);

// The array elements the queue holds ("<job>_<task>"); known false when
// squeue could not be run.
Queue ask_queue();

// Runs a command through the shell; its standard output (and error when
// with_error) in text, its exit status returned (-1 when it could not run).
int run_command(const std::string& command, std::string& text, bool with_error = false);

// A text quoted for the shell.
std::string shell_quote(const std::string& text);

}  // namespace zolka::survey
