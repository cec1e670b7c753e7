// One task of a survey: one event at one mass ratio, analysed by the
// program's own routines in the order a user takes at the terminal (load the
// data, fit, set q and the threshold, the u,a map and the probability
// curves of the P panel), unattended.
#pragma once

#include <string>

#include "survey/tasks.h"

namespace zolka::survey {

// Starts the program state afresh, as the interactive program starts, with
// the column writer the probability file needs.
void fresh_analysis();

// Loads the event's data as the data command does; false with the reason
// (the last diagnostic the load printed) when nothing could be loaded. The
// load's own text goes nowhere. sites, when given, receives the number of
// sites loaded.
bool loadable(const Event& e, std::string& why, int* sites = nullptr);

// Why the event's limb-darkening list does not fit its sites ("" when it
// does: none, one for all, or one per site).
std::string ld_mismatch(const Settings& st, int sites);

// Writes the u,a map of the state and its header (the task, its settings,
// the fit before the map, a RHO card with the map's source radius when it was
// made with a source disk) as the task's FITS image, whole or not at all;
// false with why when it cannot.
bool write_map_fits(const Survey& sv, const Task& t, const std::string& fitline, std::string& why);

struct TaskOutcome {
  double cpu = 0;       // CPU seconds of the task
  double mapcpu = 0;    // of its map
  double analysis = 0;  // of the analysis alone (load, fit, map, curves)
  double seconds = 0;   // wall-clock seconds
};

// Runs the task and writes its files (see tasks.h): the status record says
// "running" while it runs, then "done" or "failed: <why>". Its printed text
// goes to its log. Returns false, with why, when it failed; it then leaves
// no result file (an older result of the task is removed first).
bool run_task(const Survey& s, const Task& t, TaskOutcome& out, std::string& why);

}  // namespace zolka::survey
