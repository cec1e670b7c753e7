#include "fit/grid_forecast.h"

#include <algorithm>
#include <cmath>

#include "core/print.h"
#include "core/state.h"

namespace zolka {

bool gridforecast(double nfits, double cpufit) {
  const ProgramState& s = state();
  const double seconds = nfits * cpufit;
  // Whole numbers, as long as they are (a grid has at most 100000^3 fits).
  const auto whole = [](double v) { return static_cast<long long>(std::min(std::round(v), 9e18)); };
  say("Grid of", whole(nfits), " fits, CPU forecast", whole(seconds), " s");
  if (!(seconds > s.cpulimit)) return true;
  diag("** GRID TOO LONG: forecast", whole(seconds), " s of CPU, above the limit", s.cpulimit,
       " s.  :(((.");
  diag("** Make the grid smaller, or raise the limit with E, code CPU.");
  return false;
}

}  // namespace zolka
