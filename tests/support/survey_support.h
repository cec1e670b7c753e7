// Helpers of zolka-survey's tests: small simulated events, survey files over
// them, and running the built zolka-survey binary.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

namespace zolka::test {

// Writes n simulated point-lens events (two sites, npts points each, a
// planet in the second) into dir/ev1 .. dir/evN, each with its list file
// OB081<k>.lis; returns the "data" entries of a survey file over them
// ("ev1/@OB08101", ...).
std::vector<std::string> write_survey_events(const std::filesystem::path& dir, int n,
                                             int npts = 120);

// A survey file over the given data entries with the given [settings] lines.
std::string survey_text(const std::vector<std::string>& data, const std::string& settings,
                        const std::string& output = "out");

// Runs zolka-survey with the arguments in dir, without standard input, the
// environment settings env before it.
RunResult run_survey(const std::string& args, const std::filesystem::path& dir,
                     const std::string& env = "");

// The path of the built zolka-survey.
std::string survey_binary();

// A whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace zolka::test
