// The error-scale and baseline-noise grid: grid coordinates, range rules and
// mode switches, probabilities, the option menu on bad replies, and the
// recovery of a simulated error model.
#include "noise/sigma_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/state.h"
#include "fit/fit_drivers.h"
#include "model/current_site.h"
#include "noise/noise_fixture.h"
#include "noise/probability.h"
#include "support/support.h"

namespace zolka {
namespace {

constexpr float ftol = 4e-6f;  // a few float epsilons on values of order 1

void set_ranges(int loglog, float x1, float x2, float y1, float y2) {
  SigmaGrid& g = state().sigmagrid;
  g.loglog = loglog;
  g.x1 = x1;
  g.x2 = x2;
  g.y1 = y1;
  g.y2 = y2;
}

TEST(SigmaGrid, CellCentresOfTheDefaultLogLogGrid) {
  test::fresh_state();
  ProgramState& s = state();
  EXPECT_EQ(s.sigmagrid.nx, 21);
  EXPECT_EQ(s.sigmagrid.ny, 21);
  EXPECT_EQ(s.sigmagrid.loglog, 1);
  set_ranges(1, -1.5f, 0.5f, -3, -1);
  sigmaaxes();
  ASSERT_EQ(s.nx, 21);
  ASSERT_EQ(s.ny, 21);
  EXPECT_EQ(s.pic1.size(), 441);
  for (int i = 1; i <= 21; ++i) {
    EXPECT_NEAR(s.plotx(i), -1.5 + 2 * (i - 0.5) / 21, ftol) << "i " << i;
    EXPECT_NEAR(s.ploty(i), -3 + 2 * (i - 0.5) / 21, ftol) << "j " << i;
  }
}

TEST(SigmaGrid, ModeSwitchTurnsTheRangesBothWays) {
  test::fresh_state();
  test::CapturedConsole console;
  const SigmaGrid& g = state().sigmagrid;
  set_ranges(1, -1, 0.5f, -2, -1);
  sigmamode(1);  // the same mode: nothing
  EXPECT_FLOAT_EQ(g.x1, -1);
  sigmamode(0);
  EXPECT_EQ(g.loglog, 0);
  EXPECT_NEAR(g.x1, 0.1, ftol);
  EXPECT_NEAR(g.x2, 3.1622777, 4 * ftol);
  EXPECT_NEAR(g.y1, 0.01, ftol);
  EXPECT_NEAR(g.y2, 0.1, ftol);
  sigmamode(3);  // any count of 1 or more is log-log
  EXPECT_EQ(g.loglog, 1);
  EXPECT_NEAR(g.x2, 0.5, ftol);
  EXPECT_NEAR(g.x1, 0.5 - 0.60206, ftol);
  EXPECT_NEAR(g.y2, -1, ftol);
  EXPECT_NEAR(g.y1, -1.60206, ftol);
  // A linear range below f = 2 becomes the factor 4 below 2.
  set_ranges(0, 0, 1.5f, 0, 0.2f);
  sigmamode(1);
  EXPECT_NEAR(g.x2, std::log10(2.0), ftol);
  EXPECT_NEAR(g.x1, std::log10(0.5), ftol);
}

TEST(SigmaGrid, RangeRepliesFollowTheRulesOfTheMode) {
  struct Case {
    int loglog;
    float a, b;    // the reply
    bool taken;    // the range changed
    float lo, hi;  // the range afterwards (from 0..3 linear, -1..0.5 log)
  };
  const Case cases[] = {
      {0, -1, 2, true, 0, 2},             // a negative minimum becomes 0
      {0, 0.5f, 0.2f, true, 0.5f, 3},     // a maximum not above the minimum is ignored
      {0, 5, 1, true, 5, 3},              // so a minimum above the old maximum reverses it
      {0, 3, 1, false, 0, 3},             // one value, no cells apart: refused
      {0, 0, 1e12f, true, 0, 1e12f},      // far out, still a finite -2lnL
      {0, 0, 1e20f, false, 0, 3},         // its square leaves a 32-bit real: refused
      {1, 0.2f, 0.2f, true, 0.2f, 0.7f},  // equal log values: half a decade
      {1, -2, 1, true, -2, 1},
      {1, 1, -1, true, 1, -1},       // reversed: taken as given
      {1, -12, 12, true, -12, 12},   // beyond 10 decades
      {1, -20, 0, false, -1, 0.5f},  // 1e-20: refused
  };
  for (const Case& c : cases) {
    test::fresh_state();
    test::CapturedConsole console;
    if (c.loglog)
      set_ranges(1, -1, 0.5f, -1, 0.5f);
    else
      set_ranges(0, 0, 3, 0, 3);
    for (char axis : {'X', 'Y'}) {
      EXPECT_EQ(sigmarange(axis, c.a, c.b), c.taken) << axis << " " << c.a << " " << c.b;
      const SigmaGrid& g = state().sigmagrid;
      EXPECT_FLOAT_EQ(axis == 'X' ? g.x1 : g.y1, c.lo) << axis << " " << c.a << " " << c.b;
      EXPECT_FLOAT_EQ(axis == 'X' ? g.x2 : g.y2, c.hi) << axis << " " << c.a << " " << c.b;
    }
    EXPECT_EQ(test::has_text(console.output(), "** INVALID REPLY. :(((."), !c.taken);
  }
}

TEST(SigmaGrid, AutomaticRangesFromTheEntryFits) {
  test::fresh_state();
  test::CapturedConsole console;
  SigmaGrid& g = state().sigmagrid;
  g.f7 = 1.4f;
  g.sig06 = 0.02f;
  g.sig07 = 0.008f;
  sigmaautorange();
  EXPECT_FLOAT_EQ(g.linx2, 2.8f);
  EXPECT_FLOAT_EQ(g.liny2, 0.1f);  // 2 max(0.05, 0.02, 0.008)
  // log10 1 = 0 and log10 1.4 = 0.146 both round to 0 thirds of a decade;
  // log10 0.008 = -2.097 to -6 thirds; log10 0.02 = -1.699 to -5 thirds.
  EXPECT_NEAR(g.logx1, -0.5, ftol);
  EXPECT_NEAR(g.logx2, 0.5, ftol);
  EXPECT_NEAR(g.logy1, -2.5, ftol);
  EXPECT_NEAR(g.logy2, -5.0 / 3 + 0.5, ftol);
  EXPECT_TRUE(test::has_line(console.output(), " Log-Log grid auto-range:"));
  EXPECT_NEAR(round3(-0.5f), -2.0f / 3, ftol);  // nint(-1.5) = -2: halves away from 0
  EXPECT_NEAR(round3(0.5f), 2.0f / 3, ftol);
}

TEST(SigmaGrid, ProbabilitiesAreFlooredAtEToTheMinus50) {
  EXPECT_FLOAT_EQ(relprob(1000, 1000), 1);
  EXPECT_NEAR(relprob(1000, 1002.5f), std::exp(-1.25), 1e-6);
  EXPECT_FLOAT_EQ(relprob(1000, 1100), std::exp(-50.0f));
  EXPECT_FLOAT_EQ(relprob(1000, 1e30f), std::exp(-50.0f));
}

// The whole command on a small event: bad replies change nothing, then a 3 x 2
// grid (the work arrays, probabilities, the model left at the best fit).
TEST(SigmaGrid, MenuRefusesBadRepliesThenRunsATinyGrid) {
  test::TempDir dir(true);
  const std::string script =
      "Z\n"               // not an option
      "L\n-1\n"           // negative mode
      "N\n0 -3\n"         // no positive count
      "N\nx y\n4000 2\n"  // letters ask again; beyond the capacity
      "X\n-20 1\n"        // 1e-20: beyond any error bar a fit can take
      "N\n3 2\nX\n-0.3 0.5\nY\n-2 -1\nG\nQ\n";
  test::CapturedConsole console(script);
  test::load_noise_event(test::noise_event(150, 0, 0.2f, 1.3f, 0.02f, 11));
  ProgramState& s = state();
  s.npfit = 5;
  gridsigma();
  const std::string out = console.output();
  EXPECT_TRUE(test::has_line(out, " gridsigma ************ 150")) << out;
  EXPECT_TRUE(test::has_line(out, "  5 parameters saved."));
  EXPECT_EQ(test::count_text(out, "** Huh? Please try again. :(((."), 1);
  EXPECT_EQ(test::count_text(out, "** INVALID REPLY. :(((."), 2);
  EXPECT_EQ(test::count_text(out, "** GRID TOO LARGE"), 1);
  EXPECT_TRUE(test::has_line(out, "  N ... Nx Ny 21 21"));
  EXPECT_TRUE(test::has_line(out, "  N ... Nx Ny 3 2"));
  EXPECT_TRUE(test::has_line(out, "  L ... Log-Log grid"));
  EXPECT_TRUE(test::has_text(out, "  X ... X -0.3 0.5 Log( f = error bar scale )"));
  EXPECT_TRUE(test::has_line(out, "  LogLog Grid Nx Ny 3 2"));
  EXPECT_TRUE(test::has_text(out, " 2-D grid cpu"));
  EXPECT_EQ(test::count_text(out, " fit7 best"), 3);

  ASSERT_EQ(s.nx, 3);
  ASSERT_EQ(s.ny, 2);
  const SigmaGrid& g = s.sigmagrid;
  EXPECT_NEAR(s.plotx(2), 0.1, ftol);
  EXPECT_NEAR(s.ploty(1), -1.75, ftol);
  float pmax = 0;
  for (int k = 1; k <= 6; ++k) {
    EXPECT_GE(s.pic1(k), std::exp(-50.0f));
    EXPECT_LE(s.pic1(k), 1);
    pmax = std::max(pmax, s.pic1(k));
  }
  EXPECT_FLOAT_EQ(s.pic1((g.jbest - 1) * 3 + g.ibest), pmax);
  for (int i = 1; i <= 3; ++i) EXPECT_LE(s.plot(4)(i), 1);
  // The model is the best fit found; its error model is site 1's.
  EXPECT_EQ(s.npfit, 7);
  EXPECT_GT(g.cpufac, 0);
  EXPECT_TRUE(std::isfinite(g.cpufac));
  EXPECT_FLOAT_EQ(s.erbscl_l(1), s.erbscl);
  float bof = 0;
  int nits = 0;
  fit1(nits, 7, bof);
  EXPECT_GE(bof, g.best - 0.05f);
}

// Events with error bars 1.4 times too small and a baseline noise of 0.01
// mag at site 1, one realisation per seed. The grid's best -2 ln L includes
// its closing 7-parameter fits, so a coarse grid does: the truth lies inside
// the 1-sigma region of the best fit (Delta(-2 ln L) < 2.3 for two
// parameters) for 68 % of realisations, so of 6 at least 2 (a correct
// coverage gives fewer with probability 0.015, binomial) and not all 6 (all
// with probability 0.1: a region so wide that it always holds the truth
// would pass every seed).
TEST(SigmaGrid, RecoversTheSimulatedErrorScaleAndBaselineNoise) {
  constexpr float ftrue = 1.4f, sig0true = 0.01f;
  constexpr int nseeds = 6, mincovered = 2;
  int covered = 0;
  for (std::uint64_t seed = 1; seed <= nseeds; ++seed) {
    test::TempDir dir(true);
    // A 2 x 2 log-log grid a factor 1.4 in f and 3 in sig0 either side of the truth.
    test::CapturedConsole console("N\n2 2\nX\n0 0.3\nY\n-2.5 -1.5\nG\nQ\n");
    test::load_noise_event(test::noise_event(400, 0, 0.2f, ftrue, sig0true, seed), false);
    ProgramState& s = state();
    s.npfit = 5;
    gridsigma();
    const SigmaGrid& g = s.sigmagrid;
    const float best = g.best;
    s.erbscl = ftrue;
    s.sigmag0 = sig0true;
    stowsite(1);
    float bof = 0;
    int nits = 0;
    fit1(nits, 5, bof);
    if (bof - best < 2.3f) ++covered;
  }
  EXPECT_GE(covered, mincovered);
  EXPECT_LE(covered, nseeds - 1) << "the 1-sigma region is too wide to mean anything";
}

}  // namespace
}  // namespace zolka
