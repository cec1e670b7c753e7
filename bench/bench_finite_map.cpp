// The u,a chi-square map of a high-magnification event whose lens passes over
// the source's disk (simulated with the parameters published for
// MOA-2008-BLG-310: tE 11.14 d, u0 0.0030, rho 0.00493; about 1000 points on
// three sites), at q = 0.001 with no parameters refitted per pixel on a grid
// of a quarter of the default density on each axis, once with
// a point source and once with the finite source, on the same grid in the
// same run.
//
//   BM_map_ua_finite/N  both maps on N threads, each timed by the wall clock.
//               Counters: pixels of the grid, pixels computed with each
//               source, the wall-clock seconds of each map and their ratio
//               (finite over point; the target is at most 5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "core/console.h"
#include "core/state.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "fit/guess.h"
#include "lens/planet_geometry.h"
#include "lens/point_lens.h"
#include "model/startup.h"
#include "sim/store_event.h"

namespace {

constexpr float rho_event = 0.00493f;  // source radius of the event, Einstein radii

void event() {
  zolka::reset_state();
  zolka::sim::SimEvent ev;
  ev.t0 = 4656.4;
  ev.te = 11.14f;
  ev.u0 = 0.003f;
  ev.seed = 17;
  ev.sites = {{'O', 600, 18.9f, 0.1f, 'I', 1.0f},
              {'Z', 300, 18.6f, 0.1f, 'I', 1.0f},
              {'K', 100, 19.2f, 0.3f, 'R', 1.2f}};
  zolka::sim::store_event(ev);
  zolka::ProgramState& s = zolka::state();
  s.qpl = 0;
  zolka::guesslens();
  s.hjd0 = 2450000 + ev.t0;
  s.te = ev.te;
  s.y0 = ev.u0;
  s.a0 = zolka::atotl(s.y0);
  s.npfit = 5;
  s.qpl = 0.001f;
  s.splitua = 0.5f;  // a quarter of the default density on each axis
  zolka::setplxy(30, 30);
}

// One whole u,a map with source radius rho; returns its wall-clock seconds
// and the pixels it computed.
double map_seconds(float rho, int nthreads, std::istringstream& in, std::ostringstream& out,
                   long& computed) {
  zolka::ProgramState& s = zolka::state();
  s.rho = rho;
  out.str("");
  in.clear();
  in.str("0\n");  // parameters to tweak
  s.needcua = true;
  s.nthreads = nthreads;
  zolka::gridbox("UA");
  const auto t0 = std::chrono::steady_clock::now();
  zolka::chi2map("UA");
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  computed = 0;
  for (int p = 1; p <= s.n_1 * s.n_2; ++p) computed += s.chi2_12(p) != s.chi2fit;
  return wall;
}

void BM_map_ua_finite(benchmark::State& st) {
  std::ostringstream out;
  std::istringstream in;
  zolka::console::set_streams(&in, &out);
  event();
  const int nthreads = static_cast<int>(st.range(0));
  long npoint = 0, nfinite = 0;
  double tpoint = 0, tfinite = 0;
  for (auto _ : st) {
    tpoint = map_seconds(0, nthreads, in, out, npoint);
    tfinite = map_seconds(rho_event, nthreads, in, out, nfinite);
  }
  zolka::console::set_streams(nullptr, nullptr);
  const zolka::ProgramState& s = zolka::state();
  st.counters["pixels"] = s.n_1 * s.n_2;
  st.counters["computed_point"] = static_cast<double>(npoint);
  st.counters["computed_finite"] = static_cast<double>(nfinite);
  st.counters["point_s"] = tpoint;
  st.counters["finite_s"] = tfinite;
  st.counters["ratio"] = tpoint > 0 ? tfinite / tpoint : 0;
}
BENCHMARK(BM_map_ua_finite)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
