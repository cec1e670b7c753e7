// Gathering a survey's results into its sensitivity: for each mass ratio,
// threshold and orbit radius, the sum over the events of P(det | a), the
// expected number of detections if every lens had such a planet.
#pragma once

#include <string>
#include <vector>

#include "survey/tasks.h"

namespace zolka::survey {

struct Sensitivity {
  std::vector<double> q;           // mass ratios, ascending
  std::vector<double> thresholds;  // of the survey's settings
  std::vector<float> loga;         // log10 a/R_E per radius
  // sum(iq, k)[radius]: column iq * thresholds.size() + k
  std::vector<std::vector<double>> sum;
  std::vector<int> events;           // events summed per q
  std::vector<int> expected;         // events with a task at that q
  std::vector<std::string> lacking;  // "task N name: state, why" of every task not summed
  bool complete() const { return lacking.empty(); }
};

// Reads every task's result and sums them.
Sensitivity sum_results(const Survey& s, const std::vector<Task>& tasks);

// The text table: header lines ("#") saying what is summed and what is
// lacking, a line naming the columns, one row per radius.
std::string sensitivity_table(const Sensitivity& g);

// The same as a FITS binary table.
bool write_sensitivity_fits(const std::string& path, const Sensitivity& g, std::string& why);

// The plot on a device of the plot layer ("file.ps/CPS", "/NULL", ...): the
// sum against log10 a, one curve per q (first threshold), and, with two
// mass ratios or more, its contours over log10 a and log10 q.
bool plot_sensitivity(const std::string& device, const Sensitivity& g, std::string& why);

}  // namespace zolka::survey
