// The detection-probability curves of the P panel from a cached u,a map of
// 2048 x 2048 pixels: four thresholds (delchi2 = 60, then 100, 50, 25) and
// 200 orbit radii. Only the curves' own work is timed (pdeta): one pass over
// the map counting, per separation and threshold, the azimuths beyond the
// threshold, then per radius the separation distribution of random orbits
// and one pass over the separations per threshold. The map itself is made
// once, by hand: zones favoured and excluded by various amounts.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/state.h"
#include "detect/orbits.h"
#include "model/startup.h"

namespace {

void cached_map(int n) {
  using namespace zolka;
  reset_state();
  ProgramState& s = state();
  s.delchi2 = 60;
  s.chi2fit = 5000;
  s.nup = s.nap = n;
  s.ulog_u.resize(n);
  s.ap_a.resize(n);
  for (int i = 1; i <= n; ++i) {
    s.ulog_u(i) = -1.5f + 3.0f * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    s.ap_a(i) = -90 + 360.0f * static_cast<float>(i - 1) / static_cast<float>(n - 1);
  }
  s.c_ua.resize(n, n);
  // Bands of separation and azimuth with chi-square changes from -200 to +300.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      s.c_ua(i, j) =
          s.chi2fit +
          300 * std::sin(0.01f * static_cast<float>(i)) * std::cos(0.003f * static_cast<float>(j)) -
          50;
  pthresholds();
}

void BM_pdeta_2048(benchmark::State& st) {
  cached_map(2048);
  for (auto _ : st) {
    zolka::pdeta();
    benchmark::DoNotOptimize(zolka::state().pmean_k(4));
  }
  st.counters["thresholds"] = zolka::state().nthresh;
  st.counters["radii"] = zolka::norbit;
}
BENCHMARK(BM_pdeta_2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
