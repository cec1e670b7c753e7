// The initial lens guess.
#include "fit/guess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/state.h"
#include "fit/fit_fixture.h"
#include "lens/point_lens.h"
#include "lightcurve/ingest.h"
#include "lightcurve/store.h"
#include "support/support.h"

namespace zolka {
namespace {

// Site 1: a Gaussian brightening of amplitude amp (mag) and width tsig (days)
// centred at 2454000.3 on a baseline of base (mag), every 0.25 days.
std::vector<test::Pt> gaussian_bump(float amp, float tsig, float base) {
  std::vector<test::Pt> pts;
  for (int k = 0; k <= 400; ++k) {
    const double t = 2453950.0 + 0.25 * k;
    const float x = static_cast<float>((t - 2454000.3) / tsig);
    const float mag = base - amp * std::exp(-0.5f * x * x);
    pts.push_back({t, std::pow(10.0f, 0.4f * (16.4f - mag)), 0.01f});
  }
  return pts;
}

TEST(Guess, GaussianBumpGivesItsCentreAndWidth) {
  test::CapturedConsole console;
  reset_state();
  test::store_sites({gaussian_bump(1.0f, 5.0f, 17.0f)});
  ProgramState& s = state();
  s.siglogte = 0;
  guesslens();
  const std::string out = console.output();
  // Centre within one centre step (0.1 of the width), width within one grid
  // step (a factor 10^(1.6666666/19)).
  EXPECT_NEAR(s.hjd0, 2454000.3, 0.1 * 5 * 1.23);
  const std::size_t at = out.rfind("GLOBAL BEST");
  ASSERT_NE(at, std::string::npos);
  const std::size_t ts = out.find("tsig", at);
  const float tsig = std::stof(out.substr(ts + 5));
  EXPECT_NEAR(std::log10(tsig), std::log10(5.0f), 1.6666666f / 19);
  // The final source flux fit (a point-lens shape against the Gaussian)
  // keeps the baseline near the flat data.
  EXPECT_NEAR(s.smag0, 17.0f, 0.05f);
  EXPECT_EQ(s.npfit, 1);
  EXPECT_EQ(s.b0, 0);
  EXPECT_GT(s.te, 0);
  EXPECT_GT(s.y0, 0);
}

TEST(Guess, NoBrighteningKeepsAUsableModel) {
  // One point; and a site whose points all share one time.
  const std::vector<std::vector<test::Pt>> cases[] = {
      {{{2454000.5, 1.2f, 0.01f}}},
      {{{2454001.0, 1.1f, 0.01f}, {2454001.0, 1.2f, 0.01f}, {2454001.0, 1.15f, 0.02f}}}};
  for (const auto& sites : cases) {
    test::CapturedConsole console;
    reset_state();
    test::store_sites(sites);
    guesslens();
    const ProgramState& s = state();
    EXPECT_NE(console.output().find("t0 grid: 2"), std::string::npos);
    EXPECT_TRUE(std::isfinite(s.te) && s.te > 0);
    EXPECT_TRUE(std::isfinite(s.y0) && s.y0 > 0);
    EXPECT_TRUE(std::isfinite(s.smag0));
    EXPECT_GT(s.fs_l(1), 0);
  }
}

TEST(Guess, NothingWithoutData) {
  test::CapturedConsole console;
  reset_state();
  const float te = state().te;
  guesslens();
  EXPECT_EQ(state().te, te);
  EXPECT_NE(console.output().find("guesslens *********** nloc 0 ndata 0"), std::string::npos);
}

}  // namespace
}  // namespace zolka

namespace zolka {
namespace {

// The centre grid is bounded by the span and by the number of points; tighter
// bounds given by the caller hold in the same way.
TEST(Guess, CentreGridIsBounded) {
  struct Case {
    float span, tsig;
    int n, want;
    GuessBounds bounds;
  };
  const GuessBounds tight{50, 1000};
  const Case cases[] = {
      {100, 2.1544347f, 200, 464, {}},      // a season: one centre per tenth of the width
      {0.01f, 100, 200, 2, {}},             // at least two
      {6.5e6f, 2.1544347f, 200, 5000, {}},  // a far time: at most 5000 centres
      {3000, 2.1544347f, 100000, 40, {}},   // many points: at most 4e6 evaluations
      {INFINITY, 10, 10, 5000, {}},
      {100, 2.1544347f, 10, 50, tight},   // at most 50 centres
      {100, 2.1544347f, 200, 5, tight},   // at most 1000 evaluations
      {100, 2.1544347f, 1000, 2, tight},  // and still two
      {10, 10, 10, 10, tight},            // a grid within the bounds is as it was
  };
  for (const Case& c : cases)
    EXPECT_EQ(guesscentres(c.span, c.tsig, c.n, c.bounds), c.want)
        << c.span << " " << c.tsig << " " << c.n << " bounds " << c.bounds.maxcentres << " "
        << c.bounds.maxtemplates;
}

// One mistyped time (4509.90 typed as 450990) among 200 points of a season:
// the guess scans the season only, and its grids stay small.
TEST(Guess, FarTimeDoesNotStretchTheGrid) {
  test::TempDir dir(true);
  test::fresh_state();
  std::string text = "# made in the test: a flat season and one mistyped time\n";
  for (int i = 0; i < 200; ++i)
    text +=
        std::to_string(4500.1 + 0.5 * i) + " " + std::to_string(17.0 + 0.01 * (i % 7)) + " 0.01\n";
  text += "450990 17.02 0.01\n";
  dir.write("OOB08123I.dat", text);
  test::CapturedConsole con;
  ASSERT_TRUE(loadsite("OOB08123I.dat"));
  timearray();
  dat_mag_to_flx();
  guesslens();
  const std::string out = con.output();
  int grids = 0, largest = 0;
  for (std::size_t at = out.find(" t0 grid:"); at != std::string::npos;
       at = out.find(" t0 grid:", at + 1)) {
    ++grids;
    largest = std::max(largest, std::atoi(out.c_str() + at + 9));
  }
  EXPECT_EQ(grids, 20);
  // 100 days of data at a tenth of the smallest width (2.15 days): about 465.
  EXPECT_GT(largest, 400);
  EXPECT_LE(largest, 470);
  EXPECT_TRUE(std::isfinite(state().te));
  EXPECT_GT(state().hjd0, 2454500.0);
  EXPECT_LT(state().hjd0, 2454600.0);
}

}  // namespace
}  // namespace zolka
