// Speed of the finite-source magnification (lens/finite_point.h,
// lens/finite_choice.h) over light-curve tracks of 1000 points.
//
// BM_fs_track/<track>/<rho code>/<c code>: track 0 crosses the caustic of a
// planet q = 1e-3 at separation 1.1 (star at the origin, planet at (1.1, 0);
// the source on y = 0.01 from x = -1 to 1), track 1 passes the central
// caustic of q = 1e-3 at separation 0.9 at u0 = 0.005 (y = 0.005, x from -1
// to 1); rho code 0: rho = 1e-3, 1: rho = 1e-2; c code 0: uniform, 1: c = 0.5.
// Counters: ps_cost, the mean CPU time of one finite-source magnification over
// that of lens2 on the same points in the same run (the cost in point-source
// evaluations); approx, the share of points the multipole approximation
// served; fallback, contours that failed and ran the sure method; contours,
// the uniform-disk contours per point the approximation did not serve; nodes,
// the limb points per contour; plane, the share of the darkened disks summed
// over their profile whose profile the image plane integrated (the others by
// annuli); pmaps and plines, the forward maps of the lens and the lines of
// heights the image plane took per such disk (those it could not serve
// included).
// BM_fs_full: 1000 disks of rho = 1e-3 centred on the caustic of the first
// lens, where every point needs the contour.
// BM_fspl/<range>/<c code>: the point lens; range 0: u uniform in [0, 5 rho]
// with rho = 0.01 (the lens on or near the disk, the full integral), range 1:
// a whole light curve u0 = 1e-3, tau from -2 to 2 (mostly the far series).
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <ctime>
#include <sstream>
#include <vector>

#include "core/console.h"
#include "core/state.h"
#include "lens/binary_lens.h"
#include "lens/finite_choice.h"
#include "lens/finite_point.h"
#include "model/startup.h"

namespace {

constexpr int npt = 1000;

struct Track {
  float q, s;
  std::vector<float> x, y;
};

Track make_track(int which) {
  Track t;
  t.q = 1e-3f;
  t.s = which == 0 ? 1.1f : 0.9f;
  const float y = which == 0 ? 0.01f : 0.005f;
  for (int i = 0; i < npt; ++i) {
    t.x.push_back(-1.0f + 2.0f * i / (npt - 1));
    t.y.push_back(y);
  }
  return t;
}

// Points of the caustic of q = 1e-3, s = 1.1, from its critical curve.
Track caustic_track() {
  Track t;
  t.q = 1e-3f;
  t.s = 1.1f;
  const double m1 = 1 / 1.001, m2 = 1e-3 / 1.001, s = 1.1;
  for (int k = 0; static_cast<int>(t.x.size()) < npt; ++k) {
    const std::complex<double> e = std::polar(1.0, -2 * M_PI * k / (npt / 4));
    // With w = conj(z): m1 (w - s)^2 + m2 w^2 - e w^2 (w - s)^2 = 0.
    const zolka::cplx c[5] = {m1 * s * s, -2 * m1 * s, m1 + m2 - e * s * s, 2.0 * e * s, -e};
    zolka::cplx w[4];
    zolka::dzroots(c, 4, w, true);
    for (const auto& wk : w) {
      const auto z = std::conj(wk) - m1 / wk - m2 / (wk - s);
      t.x.push_back(static_cast<float>(z.real()));
      t.y.push_back(static_cast<float>(z.imag()));
    }
  }
  return t;
}

struct QuietConsole {
  std::istringstream in;
  std::ostringstream out;
  QuietConsole() {
    zolka::reset_state();
    zolka::console::set_streams(&in, &out);
  }
  ~QuietConsole() { zolka::console::set_streams(nullptr, nullptr); }
};

// CPU seconds of this thread (the machine is shared: wall time is not the cost).
double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// CPU seconds per point of lens2 along the track (warm start as along a light curve).
double lens2_time(const Track& t) {
  constexpr int passes = 20;
  float sum = 0;
  const double t0 = cpu_seconds();
  for (int p = 0; p < passes; ++p) {
    zolka::lens2_forget();
    for (int i = 0; i < npt; ++i) {
      float a = 0;
      zolka::lens2(t.x[i], t.y[i], t.s, 0, t.q, a);
      sum += a;
    }
  }
  benchmark::DoNotOptimize(sum);
  return (cpu_seconds() - t0) / (passes * npt);
}

void run_track(benchmark::State& state, const Track& t, float rho, float c) {
  QuietConsole quiet;
  zolka::ProgramState& s = zolka::state();
  const double tps = lens2_time(t);
  double seconds = 0;
  long long evals = 0;
  for (auto _ : state) {
    float sum = 0;
    const double t0 = cpu_seconds();
    for (int i = 0; i < npt; ++i) {
      float a = 0;
      if (zolka::fsbl(t.x[i], t.y[i], t.s, 0, t.q, rho, c, a) != zolka::FsStatus::ok)
        state.SkipWithError("finite-source magnification failed");
      sum += a;
    }
    seconds += cpu_seconds() - t0;
    evals += npt;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(evals);
  state.counters["ps_cost"] = seconds / evals / tps;
  state.counters["approx"] =
      s.nfscall > 0 ? static_cast<double>(s.nfsapprox) / static_cast<double>(s.nfscall) : 0;
  state.counters["fallback"] = static_cast<double>(s.nfsfallback);
  const auto full = static_cast<double>(s.nfscall - s.nfsapprox);
  state.counters["contours"] = full > 0 ? static_cast<double>(s.nfscontour) / full : 0;
  const auto profiles = static_cast<double>(s.nfsplane + s.nfsannuli);
  state.counters["plane"] = profiles > 0 ? static_cast<double>(s.nfsplane) / profiles : 0;
  state.counters["pmaps"] = profiles > 0 ? static_cast<double>(s.nfsplanemaps) / profiles : 0;
  state.counters["plines"] = profiles > 0 ? static_cast<double>(s.nfsplanelines) / profiles : 0;
  state.counters["nodes"] =
      s.nfscontour > 0 ? static_cast<double>(s.nfsnodes) / static_cast<double>(s.nfscontour) : 0;
}

void BM_fs_track(benchmark::State& state) {
  const Track t = make_track(static_cast<int>(state.range(0)));
  run_track(state, t, state.range(1) == 0 ? 1e-3f : 1e-2f, state.range(2) == 0 ? 0.0f : 0.5f);
}

void BM_fs_full(benchmark::State& state) {
  const Track t = caustic_track();
  run_track(state, t, 1e-3f, state.range(0) == 0 ? 0.0f : 0.5f);
}

void BM_fspl(benchmark::State& state) {
  const float rho = 0.01f;
  const float c = state.range(1) == 0 ? 0.0f : 0.5f;
  std::vector<float> u(npt);
  for (int i = 0; i < npt; ++i) {
    if (state.range(0) == 0) {
      u[i] = 5 * rho * i / (npt - 1);
    } else {
      const float tau = -2.0f + 4.0f * i / (npt - 1);
      u[i] = std::sqrt(tau * tau + 1e-6f);
    }
  }
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < npt; ++i) {
      float a = 0;
      if (zolka::fspl(u[i], rho, c, a) != zolka::FsStatus::ok) state.SkipWithError("fspl failed");
      sum += a;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * npt);
}

}  // namespace

BENCHMARK(BM_fs_track)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_fs_full)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_fspl)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
