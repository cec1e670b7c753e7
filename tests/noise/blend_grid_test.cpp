// The Bayesian blend grid: grid values and variables, the cumulative levels,
// the option menu (plot-again flag, refusals), and the recovery of a
// simulated blend.
#include "noise/blend_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/state.h"
#include "noise/noise_fixture.h"
#include "support/support.h"

namespace zolka {
namespace {

constexpr float ftol = 4e-6f;  // a few float epsilons on values of order 1

TEST(BlendGrid, GridValuesOfTheDefaultLogGrid) {
  test::fresh_state();
  BlendGrid& g = state().blendgrid;
  EXPECT_EQ(g.n_1, 51);
  EXPECT_EQ(g.var, 'L');
  blendaxes();
  ASSERT_EQ(g.n, 51);
  for (int j = 1; j <= 51; ++j) EXPECT_NEAR(g.par_1(j), -2 + 4 * (j - 0.5) / 51, ftol) << j;
}

TEST(BlendGrid, BlendRatioAndItsDerivativeForEachVariable) {
  struct Case {
    char var;
    float x, b, dbdx;
  };
  const Case cases[] = {
      {'B', 0.3f, 0.3f, 1},
      {'B', -0.5f, -0.5f, 1},
      {'L', -1, 0.1f, 0.1f * std::log(10.0f)},
      {'L', 0.5f, std::sqrt(10.0f), std::sqrt(10.0f) * std::log(10.0f)},
      {'F', 0.2f, 0.25f, 1 / 0.64f},
      {'F', 0.5f, 1, 4},
  };
  for (const Case& c : cases) {
    float dbdx = 0;
    EXPECT_NEAR(blendratio(c.var, c.x, dbdx), c.b, ftol * 4) << c.var << " " << c.x;
    EXPECT_NEAR(dbdx, c.dbdx, ftol * 4 * c.dbdx) << c.var << " " << c.x;
  }
}

// A posterior built by hand: four equal values over 0 .. 4 stand for the
// uniform distribution there, whose 16, 50 and 84 % points are 0.64, 2 and
// 3.36 (each value's cell holds a quarter; the cumulative at the values is
// 1/8, 3/8, 5/8, 7/8). One value far off keeps the weight e^-50.
TEST(BlendGrid, LevelsOfTheCumulativePosterior) {
  test::fresh_state();
  test::CapturedConsole console;
  ProgramState& s = state();
  BlendGrid& g = s.blendgrid;
  g.var = 'B';
  g.bx1 = 0;
  g.bx2 = 4;
  g.n_1 = 4;
  blendaxes();  // x = 0.5, 1.5, 2.5, 3.5
  g.best = 100;
  g.ibest = 2;
  for (int j = 1; j <= 4; ++j) {
    g.bof_1(j) = 100;
    g.prior_1(j) = 0.5f * static_cast<float>(j);
  }
  s.b0 = 2;
  blendposterior();
  EXPECT_NEAR(g.xlevel(1), 0.64f, ftol);
  EXPECT_NEAR(g.xlevel(2), 2.0f, ftol);
  EXPECT_NEAR(g.xlevel(3), 3.36f, ftol);
  EXPECT_NEAR(g.blo, 0.64f, ftol);
  EXPECT_NEAR(g.bhi, 3.36f, ftol);
  EXPECT_FLOAT_EQ(g.cum_1(4), 0.875f);
  EXPECT_FLOAT_EQ(g.prior_1(2), 1);  // rescaled to 1 at the best value
  EXPECT_FLOAT_EQ(g.prior_1(4), 2);
  const std::string out = console.output();
  EXPECT_TRUE(test::has_line(out, " Rescale by prior( 2 )= 1.0"));
  EXPECT_TRUE(test::has_line(out, " 1-sigma range of b=fb/fs: 0.64 3.36"));
  EXPECT_FALSE(test::has_text(out, "outside 1-sigma range"));

  // Far from the best: the floor, not less.
  g.bof_1(4) = 400;
  s.b0 = 3.2f;
  console.clear();
  blendposterior();
  EXPECT_FLOAT_EQ(g.post_1(4), std::exp(-50.0f));
  EXPECT_TRUE(test::has_text(console.output(), "** WARNING: b0 3.2 outside 1-sigma range"));

  // A single grid value: every level at it.
  g.n_1 = 1;
  blendaxes();
  g.bof_1(1) = 100;
  g.ibest = 1;
  blendposterior();
  for (int m = 1; m <= 3; ++m) EXPECT_FLOAT_EQ(g.xlevel(m), 2) << m;

  // The same uniform posterior on a range given from high to low: the
  // cumulative runs down in b, the range in b is the same and b0 inside it.
  g.bx1 = 4;
  g.bx2 = 0;
  g.n_1 = 4;
  blendaxes();  // x = 3.5, 2.5, 1.5, 0.5
  for (int j = 1; j <= 4; ++j) g.bof_1(j) = 100;
  g.ibest = 2;
  s.b0 = 2;
  console.clear();
  blendposterior();
  EXPECT_NEAR(g.blo, 0.64f, ftol);
  EXPECT_NEAR(g.bhi, 3.36f, ftol);
  EXPECT_TRUE(test::has_text(console.output(), " 1-sigma range of b=fb/fs: 0.64"))
      << console.output();
  EXPECT_FALSE(test::has_text(console.output(), "outside 1-sigma range"));
}

// The option menu: refusals that change nothing, A only after a grid, and
// the plot-again flag (kept when only the B range changes).
TEST(BlendGrid, MenuOptionsAndThePlotAgainFlag) {
  test::TempDir dir(true);
  const std::string script =
      "A\n"                // before any grid: the menu again
      "N\n0\nN\n-5\n"      // counts below 1 are not taken
      "N\nabc\n3000\n"     // letters ask again; beyond the capacity
      "F\n0 1.5\n"         // an infinite blend: refused
      "B\n-2 1\n"          // no baseline flux left: refused
      "L\n5 -20\n"         // 10^-20: refused
      "P\n0.1 0 1\n"       // widths must be positive
      "B\n0 2\nN\n2\nG\n"  // a B grid of 2 values
      "A\n"                // plotted again
      "B\n0 3\n"           // the B range only: the flag stays
      "L\n-1 0\n"          // another variable: the flag goes
      "A\nQ\n";            // refused again
  test::CapturedConsole console(script);
  test::load_noise_event(test::noise_event(150, 0, 0.2f, 1.0f, 0.0f, 2));
  ProgramState& s = state();
  s.npfit = 5;
  int plots = 0;
  s.blendplot = [&plots] { ++plots; };
  gridblend();
  const std::string out = console.output();
  EXPECT_TRUE(test::has_line(out, " gridblend **************** 150"));
  EXPECT_TRUE(test::has_line(out, "  5 parameters saved."));
  EXPECT_EQ(plots, 2);
  EXPECT_TRUE(test::has_text(out, "** ERROR: F=fb/(fb+fs) 0.0 1.5 must lie within 0 and 1"));
  EXPECT_TRUE(test::has_text(out, "** ERROR: B=fb/fs -2.0 1.0 must not fall below -1"));
  EXPECT_TRUE(test::has_text(out, "** ERROR: log(fb/fs) 5.0 -20.0 must lie within"));
  EXPECT_TRUE(test::has_text(out, "** ERROR: Sig-= 0.0 Sig+= 1.0 must be positive :((((."));
  EXPECT_TRUE(test::has_text(out, "** GRID TOO LARGE"));
  EXPECT_TRUE(test::has_line(out, "  F ... F=fb/(fb+fs) 0.0 1.0"));
  EXPECT_TRUE(test::has_line(out, "  P ... Prior(fb/fs) avg 0.0 sig(-/+) 0.01 100.0"));
  EXPECT_TRUE(test::has_text(out, " Option B range 0.0 2.0\n"));
  EXPECT_TRUE(test::has_line(out, "  G ... GO with B = fb/fs 0.0 3.0 2"));
  // The flag: shown after the grid and after the B range, gone after L.
  EXPECT_EQ(test::count_text(out, " A ... plot Again"), 3);
  EXPECT_TRUE(test::has_text(out, " ** gridblend fini. 0 7\n"));
  // The grid's prior became the blend prior; the model is the final fits'.
  EXPECT_FLOAT_EQ(s.sigbneg, 0.01f);
  EXPECT_EQ(s.npfit, 5);
  EXPECT_EQ(s.blendgrid.n, 2);
  EXPECT_FLOAT_EQ(s.blendgrid.par_1(2), 1.5f);
}

// A moderately blended event (u0 = 0.3, site 1 at 18.5 mag) simulated with
// b = 0.5 and with b = 0, gridded in log b over -1.5 .. 0.5.
sim::SimEvent blend_event(float b) {
  sim::SimEvent ev = test::noise_event(1000, 200, b, 1.0f, 0.0f, 1);
  ev.u0 = 0.3f;
  ev.sites[0].basemag = 18.5f;
  return ev;
}

TEST(BlendGrid, RecoversASimulatedBlendAndAnUnblendedSource) {
  test::TempDir dir(true);
  const std::string script = "N\n41\nL\n-1.5 0.5\nG\nQ\n";
  {
    test::CapturedConsole console(script);
    test::load_noise_event(blend_event(0.5f));
    state().npfit = 5;
    gridblend();
    const BlendGrid& g = state().blendgrid;
    float dbdx = 0;
    const float median = blendratio('L', g.xlevel(2), dbdx);
    EXPECT_LT(g.blo, 0.5f);
    EXPECT_GT(g.bhi, 0.5f);
    EXPECT_GT(median, g.blo);
    EXPECT_LT(median, g.bhi);
  }
  {
    // Without blend the 1-sigma range reaches down into the lowest tenth
    // of the grid and stays far below 0.5.
    test::CapturedConsole console(script);
    test::load_noise_event(blend_event(0));
    state().npfit = 5;
    gridblend();
    const BlendGrid& g = state().blendgrid;
    EXPECT_LT((g.xlevel(1) + 1.5f) / 2, 0.1f);
    EXPECT_LT(g.bhi, 0.1f);
  }
}

}  // namespace
}  // namespace zolka
