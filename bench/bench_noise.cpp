// The noise-model and blend grids at their default sizes on a simulated
// 1000-point three-site event, as the S and BB commands run them (G, then Q;
// no plot). Console output goes to a null stream; the fit summaries go to
// fort.20 in a scratch directory.
//
//   BM_sigma_grid_21x21  the S command: entry fits, the 21 x 21 log-log grid,
//                        the scan over f and the final fits; counters: the
//                        grid's CPU seconds and the CPU guess shown before G
//   BM_blend_grid_51/K   the BB command: 52 fits with b held over log10 b
//                        from -2 to 2, the report fits, the final fits; K the
//                        parameter count on entry (5 or 7: with 7 every grid
//                        fit also frees sig0 and f); counter: the grid's CPU
#include <benchmark/benchmark.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "bench_events.h"
#include "core/console.h"
#include "core/state.h"
#include "noise/blend_grid.h"
#include "noise/sigma_grid.h"

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// Replies from a script, output discarded, in a scratch directory.
struct Session {
  NullBuffer buf;
  std::ostream out{&buf};
  std::istringstream in;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "zolka_bench_noise";
  explicit Session(const std::string& script) : in(script) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    zolka::console::set_streams(&in, &out);
  }
  ~Session() {
    zolka::console::set_streams(nullptr, nullptr);
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

void BM_sigma_grid_21x21(benchmark::State& st) {
  float grid = 0, guess = 0;
  for (auto _ : st) {
    st.PauseTiming();
    Session session("G\nQ\n");
    zolka::bench::event(1000);
    st.ResumeTiming();
    zolka::gridsigma();
    const zolka::SigmaGrid& g = zolka::state().sigmagrid;
    grid = g.cpugrid;
    guess = 21 * 21 * g.cpufit6 * 0.7f;
  }
  st.counters["grid_cpu_s"] = grid;
  st.counters["guess_s"] = guess;
}
BENCHMARK(BM_sigma_grid_21x21)->Unit(benchmark::kSecond)->Iterations(1);

void BM_blend_grid_51(benchmark::State& st) {
  float grid = 0;
  for (auto _ : st) {
    st.PauseTiming();
    Session session("G\nQ\n");
    zolka::bench::event(1000);
    zolka::state().npfit = static_cast<int>(st.range(0));
    st.ResumeTiming();
    zolka::gridblend();
    grid = zolka::state().blendgrid.cpugrid;
  }
  st.counters["grid_cpu_s"] = grid;
}
BENCHMARK(BM_blend_grid_51)->Arg(5)->Arg(7)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
