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
  test::CapturedConsole console;
  reset_state();
  ProgramState& s = state();
  s.mjd0 = 2450000;
  s.hjd0 = 2454567.8123;
  s.te = 23.4f;
  s.y0 = 0.0123f;
  s.sigmag0 = 0.03f;
  s.erbscl = 1.7f;
  s.npfit = 7;
  std::array<float, maxslots> p{}, dp{};
  safe(p.data(), dp.data());
  EXPECT_EQ(s.safety(3), 4568);  // K, the nearest whole day
  EXPECT_NEAR(p[0], 4567.8123 - 4568, 1e-3);
  EXPECT_EQ(s.kpar(3), 1);
  EXPECT_EQ(s.kpar(5), 3);
  const double hjd0 = s.hjd0;
  const float te = s.te, y0 = s.y0;
  s.hjd0 = 0;
  s.te = 1;
  s.y0 = 1;
  desafe(p.data());
  EXPECT_LT(std::fabs(s.hjd0 - hjd0) * 86400, 50);
  EXPECT_NEAR(s.te, te, 4 * te * 1.2e-7);
  EXPECT_NEAR(s.y0, y0, 1e-3 * y0);
  EXPECT_EQ(s.a0, atotl(s.y0));
  EXPECT_NEAR(s.sigmag0, 0.03f, 1e-6);
  EXPECT_EQ(s.sigmag0_l(1), s.sigmag0);
  EXPECT_NEAR(s.erbscl, 1.7f, 1e-6);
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
