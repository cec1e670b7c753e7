// One cell of the separation/mass-ratio grid on the 1200-point example event
// ob08456 (examples/README.md): 61 five-parameter fits with the planet held at
// the azimuths of a ring, as the U command runs them with its default
// settings (11 columns of log10 u, 13 rows of log10 q, 61 azimuths: 8723
// fits in all).
//
//   BM_griduq_cell/i/j   the cell of column i and row j of the default grid,
//                        computed as a grid of that one cell. Counters: the
//                        fits per second and the grid forecast, 143 times the
//                        cell's CPU (a forecast from one cell: cells differ,
//                        larger q and u near 1 costing most; the mean over
//                        the cells run here is the better forecast).
//
// Profile it, e.g.
//   valgrind --tool=callgrind build/bench/bench_griduq --benchmark_filter=BM_griduq_cell/6/7
//   perf record -g build/bench/bench_griduq --benchmark_filter=BM_griduq_cell/6/7; perf report
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/console.h"
#include "core/state.h"
#include "detect/griduq.h"
#include "fit/fit_drivers.h"
#include "fit/guess.h"
#include "model/stacks.h"
#include "model/startup.h"
#include "sim/store_event.h"

namespace {

// The example event ob08456: a q = 0.005 planet at (1.2399, 0.3720) on the
// major image at t0 + 0.5 tE, 500 + 400 + 300 points; the model is its
// five-parameter point-lens fit, as a user has it after F.
void example_event() {
  zolka::reset_state();
  zolka::sim::SimEvent ev;
  ev.event = "OB08456";
  ev.t0 = 4600.2;
  ev.te = 25;
  ev.u0 = 0.15f;
  ev.seed = 11;
  ev.q = 0.005f;
  ev.xp = 1.2399f;
  ev.yp = 0.3720f;
  ev.sites = {{'O', 500, 17.4f, 0.2f, 'I', 1.0f},
              {'Z', 400, 17.1f, 0.1f, 'I', 1.0f},
              {'W', 300, 17.3f, 0.0f, 'I', 1.0f}};
  zolka::sim::store_event(ev);
  zolka::ProgramState& s = zolka::state();
  s.qpl = 0;
  zolka::guesslens();
  int nits = 0;
  float bof = 0;
  zolka::fit1(nits, 5, bof);
  zolka::savepar(5);
}

void BM_griduq_cell(benchmark::State& st) {
  std::ostringstream out;
  std::istringstream in;
  zolka::console::set_streams(&in, &out);
  example_event();
  zolka::ProgramState& s = zolka::state();
  const int i = static_cast<int>(st.range(0)), j = static_cast<int>(st.range(1));
  // The default grid's cell (i, j) as a grid of one cell: its range is the
  // cell's own width, the step wider than that.
  const float du = 2.0f / 11, dq = 3.0f / 13;
  zolka::setgriduq_u(-1 + du * static_cast<float>(i - 1), -1 + du * static_cast<float>(i), 1);
  zolka::setgriduq_q(-4 + dq * static_cast<float>(j - 1), -4 + dq * static_cast<float>(j), 1);
  long fits = 0;
  for (auto _ : st) {
    st.PauseTiming();
    out.str("");
    zolka::restorepar(5);
    s.npfsaveuq = 5;
    zolka::griduqaxes();
    st.ResumeTiming();
    zolka::griduqcalc({});
    fits += s.nazuq;
  }
  st.counters["fits/s"] =
      benchmark::Counter(static_cast<double>(fits), benchmark::Counter::kIsRate);
  // 143 cells at this cell's CPU time, in seconds.
  st.counters["grid_s"] =
      benchmark::Counter(static_cast<double>(st.iterations()) / 143.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  zolka::console::set_streams(nullptr, nullptr);
}

BENCHMARK(BM_griduq_cell)
    ->ArgsProduct({{1, 6, 11}, {1, 7, 13}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
