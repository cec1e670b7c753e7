// Packing the model into the fit's parameter vector and back.
#include "fit/packing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <utility>
#include <vector>

#include "core/state.h"
#include "fit/fit_drivers.h"
#include "fit/planet_fixture.h"
#include "lens/point_lens.h"
#include "model/startup.h"
#include "support/support.h"

namespace zolka {
namespace {

TEST(Packing, VectorLength) {
  const struct {
    int n, len;
  } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 5}, {10, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(nonlinear_count(c.n), c.len) << "N=" << c.n;
    test::CapturedConsole console;
    reset_state();
    ProgramState& s = state();
    s.npfit = c.n;
    s.te = 10;
    s.y0 = 0.2f;
    s.qpl = 0.01f;
    std::array<float, maxslots> p{}, dp{};
    safe(p.data(), dp.data());
    EXPECT_EQ(s.nonlinpar, c.len) << "N=" << c.n;
  }
}

// The peak-time slot is the offset from the nearest whole day taken from the
// 64-bit hjd0: a round trip keeps hjd0 to the resolution of a 32-bit
// fraction of a day (a few milliseconds), far inside the 0.0005 d spacing of
// a 32-bit t0 near 4500, so repeated fits do not move the peak.
TEST(Packing, PeakTimeKeepsItsDoublePrecision) {
  test::CapturedConsole console;
  reset_state();
  ProgramState& s = state();
  s.mjd0 = 2450000;
  s.npfit = 5;
  s.te = 20;
  for (const double hjd0 : {2454567.80012345, 2454567.49987654, 2454500.1234567}) {
    s.hjd0 = hjd0;
    std::array<float, maxslots> p{}, dp{};
    safe(p.data(), dp.data());
    desafe(p.data());
    EXPECT_LT(std::fabs(s.hjd0 - hjd0), 1e-6) << std::setprecision(15) << hjd0;
  }
}

TEST(Packing, RoundTrip) {
  // Packing then unpacking without a step: each quantity comes back to the
  // rounding of its slot. t0: half a float spacing of the packed offset from
  // the whole day, plus a double spacing of hjd0. te: a float spacing of
  // log10 te, times ln 10 te. y0: the slot holds v = log10(A0 - 1); a float
  // spacing of v moves A0 by ln 10 (A0 - 1) dv and y0 (dy0/dA0 from the point
  // lens, in double) with it, plus a few float spacings of the conversions.
  struct Case {
    double hjd0;
    float te, y0;
  };
  const Case cases[] = {{2454567.8123, 23.4f, 0.0123f},
                        {2459001.4999, 1.5f, 0.9f},
                        {2450001.25, 300.0f, 0.001f},
                        {2456789.0001, 80.0f, 0.3f}};
  const auto apoint = [](double u) { return (u * u + 2) / (u * std::sqrt(u * u + 4)); };
  const auto spacing = [](float v) {
    return std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
  };
  for (const Case& c : cases) {
    test::CapturedConsole console;
    reset_state();
    ProgramState& s = state();
    s.mjd0 = 2450000;
    s.hjd0 = c.hjd0;
    s.te = c.te;
    s.y0 = c.y0;
    s.sigmag0 = 0.03f;
    s.erbscl = 1.7f;
    s.npfit = 7;
    std::array<float, maxslots> p{}, dp{};
    safe(p.data(), dp.data());
    const long long k = std::llround(c.hjd0 - 2450000);
    EXPECT_EQ(s.safety(3), k) << c.hjd0;  // K, the nearest whole day
    EXPECT_EQ(s.kpar(3), 1);
    EXPECT_EQ(s.kpar(5), 3);
    s.hjd0 = 0;
    s.te = 1;
    s.y0 = 1;
    desafe(p.data());
    const double t0tol = 0.5 * spacing(p[0]) + 2 * std::nextafter(c.hjd0, INFINITY) - 2 * c.hjd0;
    EXPECT_NEAR(s.hjd0, c.hjd0, t0tol) << std::setprecision(15) << c.hjd0;
    const double tetol = 2 * std::log(10.0) * c.te * spacing(p[1]) + 2 * spacing(c.te);
    EXPECT_NEAR(s.te, c.te, tetol) << c.hjd0;
    const double a0 = apoint(c.y0);
    const double dydA = 1e-6 * c.y0 / (apoint(c.y0 * (1 - 1e-6)) - a0);  // < 0
    const double y0tol =
        std::fabs(dydA) * std::log(10.0) * (a0 - 1) * 2 * spacing(p[2]) + 8 * spacing(c.y0);
    EXPECT_NEAR(s.y0, c.y0, y0tol) << c.hjd0;
    EXPECT_EQ(s.a0, atotl(s.y0));
    // sig0 and f: log10 in slots 4 and 5, as te.
    EXPECT_NEAR(s.sigmag0, 0.03f, 2 * std::log(10.0) * 0.03 * spacing(p[3]) + 2 * spacing(0.03f));
    EXPECT_EQ(s.sigmag0_l(1), s.sigmag0);
    EXPECT_NEAR(s.erbscl, 1.7f, 2 * std::log(10.0) * 1.7 * spacing(p[4]) + 2 * spacing(1.7f));
  }
}

TEST(Packing, ImpactParameterStaysFiniteAndAboveItsFloor) {
  test::CapturedConsole console;
  reset_state();
  ProgramState& s = state();
  s.npfit = 4;
  const float cases[] = {30.0f, 10.0f, -10.0f, -40.0f};  // log10(A0 - 1)
  for (float v : cases) {
    std::array<float, maxslots> p{0, 1, v};
    desafe(p.data());
    EXPECT_TRUE(std::isfinite(s.y0)) << v;
    EXPECT_GE(s.y0, 1e-5f) << v;
    EXPECT_TRUE(std::isfinite(s.a0)) << v;
  }
}

TEST(Packing, PlanetInTimeAndRatioKeepsItsSide) {
  test::CapturedConsole console;
  reset_state();
  ProgramState& s = state();
  s.npfit = 10;
  s.te = 20;
  s.y0 = 0.1f;
  s.qpl = 0.001f;
  s.plpos = "TF";
  s.tpl = 5;
  s.fpl = -0.8f;  // minor-image side
  std::array<float, maxslots> p{}, dp{};
  safe(p.data(), dp.data());
  EXPECT_TRUE(std::isfinite(p[6]));
  EXPECT_GT(dp[6], 0);
  desafe(p.data());
  EXPECT_NEAR(s.fpl, -0.8f, 1e-5);
  EXPECT_NEAR(s.qpl, 0.001f, 1e-8);
}

// While the errors are held a seven-parameter fit moves the lens but keeps
// every site's error model; released, the same fit refits them.
TEST(Packing, HeldErrorsKeepEverySitesErrorModel) {
  test::TempDir here(true);  // the fits write their summary to fort.20 there
  test::CapturedConsole console;
  const auto fitted = [](bool hold) {
    test::load_planet_event(test::ring_event(0, 1, 0), 0, 0, 0, "XY");
    ProgramState& s = state();
    for (int l = 1; l <= s.nloc; ++l) {
      s.erbscl_l(l) = 1.5f + 0.5f * static_cast<float>(l);
      s.sigmag0_l(l) = 0.02f;
    }
    s.erbscl = s.erbscl_l(1);
    s.sigmag0 = s.sigmag0_l(1);
    int nits = 0;
    float bof = 0;
    if (hold) {
      const HeldErrors held;
      fit1(nits, 7, bof);
    } else {
      fit1(nits, 7, bof);
    }
    EXPECT_FALSE(errors_held());
    return std::make_pair(s.te, std::vector<float>{s.erbscl_l(1), s.erbscl_l(2), s.erbscl_l(3),
                                                   s.sigmag0_l(1), s.sigmag0_l(2), s.sigmag0_l(3)});
  };
  const std::vector<float> start = {2, 2.5f, 3, 0.02f, 0.02f, 0.02f};
  const auto [te_held, held] = fitted(true);
  EXPECT_EQ(held, start);
  EXPECT_NE(te_held, 25.0f);
  const auto [te_free, free] = fitted(false);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_LT(free[k], 0.8f * start[k]) << "site " << k + 1;
}

}  // namespace
}  // namespace zolka
