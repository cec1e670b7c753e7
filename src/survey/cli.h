// zolka-survey's command line: a verb per action (check, run, submit,
// status, gather), each with --help. Exit status 0 on success, 1 when work
// failed (or, for status and gather, when tasks failed or are lacking), 2 for
// a usage error or a survey file with problems.
#pragma once

namespace zolka::survey {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

int survey_main(int argc, char** argv);

}  // namespace zolka::survey
