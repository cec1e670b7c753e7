// Survey files: the events of a season and the settings of their analysis.
//
// A survey file is TOML. Its top level names the output folder; [settings]
// holds the analysis settings every event takes; [slurm] the requests of a
// batch job; and one [[event]] table per event names its data (a light-curve
// file or "@name" for the list name.lis, as the data command takes them,
// relative to the survey file's folder) and may override any setting:
//
//   output = "survey-out"
//   [settings]
//   q = [0.01, 0.001]          mass ratios, one task per event and q
//   thresholds = [100, 50, 25] detection thresholds (delta chi-square), 1 to 4;
//                              the first is the map's delchi2
//   split = 2.0                u,a grid points per log10(1 + sqrt q)
//   tweak = 0                  lens parameters refitted at each pixel (0 .. 7)
//   fit_parameters = 5         parameters of the fit before the map (1 .. 10)
//   fit_loops = 3              loops of that fit (1 .. 100)
//   map_file = false           also write the u,a map as a map file
//   rho = 0                    source radius in Einstein radii (0: a point
//                              source), as the editor's RHO sets it
//   ld = 0 or [0.6, 0.5]       linear limb darkening (0 .. 1), as the site
//                              editor's LD sets it: one for every site, or one
//                              per site in the order the event's data list
//                              them (the site numbers of the editor)
//   [slurm]
//   partition = "", account = "", time_minutes = 0, memory_mb = 0, cpus = 0
//                              (0 or "": from the per-task estimate or left out)
//   [[event]]
//   data = "ob08123/@OB08123"
//   name = "ob08123"           optional; else the data file's name
//
// Everything the file says is checked before any work starts; each problem
// is reported as "<file>:<line>: <what>".
#pragma once

#include <string>
#include <vector>

namespace zolka::survey {

constexpr int maxthresholds = 4;  // thresholds of one probability curve

struct Settings {
  std::vector<double> q{0.01};                  // mass ratios
  std::vector<double> thresholds{100, 50, 25};  // delta chi-square, the first is delchi2
  double split = 2;                             // u,a grid points per log10(1 + sqrt q)
  int tweak = 0;                                // parameters refitted at each pixel
  int fit_parameters = 5;                       // parameters of the fit before the map
  int fit_loops = 3;                            // loops of that fit
  bool map_file = false;                        // also write the map in the map-file format
  double rho = 0;                               // source radius, R_E; 0: a point source
  std::vector<double> ld;  // limb darkening: none (0), one for all, or per site
  int ld_line = 0;         // line of the 'ld' in force
};

// The limb-darkening coefficient of site l (1-based) of an event with sites
// sites; the caller has checked that a list has one per site.
double site_ld(const Settings& s, int l);

struct SlurmSettings {
  std::string partition;  // --partition, none when empty
  std::string account;    // --account, none when empty
  int time_minutes = 0;   // per task; 0: from the estimate
  int memory_mb = 0;      // per task; 0: from the estimate
  int cpus = 0;           // per task; 0: from the estimate
};

struct Event {
  std::string name;    // names the event's tasks and result files
  std::string data;    // as written: a file or "@name", relative to the survey folder
  std::string folder;  // absolute folder the data are loaded from
  std::string load;    // what the data command is given there (file name or "@name")
  int line = 0;        // line of the [[event]] table
  Settings settings;   // the survey's settings with the event's own on top
};

struct Survey {
  std::string file;    // the survey file as given
  std::string folder;  // its folder, absolute
  std::string output;  // output folder, absolute
  Settings settings;
  SlurmSettings slurm;
  std::vector<Event> events;
};

// Reads a survey file. Problems (syntax, unknown keys, wrong types, values out
// of range, missing data files, duplicate names or task identities) are
// appended to errors as "<file>:<line>: <what>"; returns false when there is
// any. Does not load the light curves (see loadable in tasks.h).
bool read_survey(const std::string& file, Survey& survey, std::vector<std::string>& errors);

}  // namespace zolka::survey
