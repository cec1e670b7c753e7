// A planet in the model: the prediction, the badness of fit and the fits with
// 8 to 10 parameters, on a simulated event with a planetary anomaly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "fit/badness.h"
#include "fit/fit_drivers.h"
#include "fit/planet_fixture.h"
#include "fit/prediction.h"
#include "lens/planet_geometry.h"
#include "lens/point_lens.h"
#include "core/state.h"
#include "model/startup.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::load_planet_event;
using test::planet_event;
using test::sharp_event;

// The start of the fits: the planet half its Einstein radius off, q 30 % low.
void load_offset(const sim::SimEvent& ev, const std::string& plpos) {
  load_planet_event(ev, 0.7f * ev.q, ev.xp + 0.04f, ev.yp - 0.03f, plpos);
}

float current_bof() {
  float bof = 0;
  int nd = 0, np = 0;
  badness(bof, nd, np);
  return bof;
}

TEST(PlanetInTheModel, ChangesThePredictionOnlyWhereItIs) {
  test::CapturedConsole console;
  const sim::SimEvent ev = planet_event(0.95f);
  load_planet_event(ev, ev.q, ev.xp, ev.yp, "XY");
  ProgramState& s = state();
  const auto point_lens = [&](double hjd) {
    const float tau = static_cast<float>((hjd - s.hjd0) / s.te);
    return atotl(std::sqrt(tau * tau + s.y0 * s.y0));
  };
  // The major image passes the planet about 0.2 te after the peak.
  float most = 0;
  for (int k = 0; k <= 40; ++k) {
    const double hjd = s.hjd0 + (0.1 + 0.005 * k) * s.te;
    most = std::max(most, std::fabs(preamp(hjd) / point_lens(hjd) - 1));
  }
  EXPECT_GT(most, 0.01f);
  // The same planet far away perturbs nothing; without a planet the
  // prediction is the point lens itself.
  const double peak = s.hjd0 + 0.2 * s.te;
  setplxy(1000, 1000);
  EXPECT_EQ(preamp(peak), point_lens(peak));
  s.qpl = 0;
  EXPECT_EQ(preamp(peak), point_lens(peak));
}

TEST(PlanetInTheModel, TheTruePlanetFitsTheDataFarBetterThanNone) {
  test::CapturedConsole console;
  const sim::SimEvent ev = planet_event(0.95f);
  load_planet_event(ev, ev.q, ev.xp, ev.yp, "XY");
  const float with = current_bof();
  float chi2 = 0;
  int nd = 0;
  chi2calc(chi2, nd);
  // Simulated with the reported error bars: about one per point at the truth.
  EXPECT_NEAR(chi2 / static_cast<float>(nd), 1.0f, 0.15f);
  state().qpl = 0;
  const float without = current_bof();
  EXPECT_GT(without - with, 1000);
}

// Distance of the model's planet from the true one, in Einstein radii.
float planet_miss(const sim::SimEvent& ev) {
  const ProgramState& s = state();
  return std::hypot(s.xpl - ev.xp, s.ypl - ev.yp);
}

// A 10-parameter fit started near the true planet, with the planet held in
// each representation, finds q and the position, on both sides of the lens.
TEST(PlanetInTheModel, TenParameterFitsFindThePlanetInEveryRepresentation) {
  // The minor-image side (f < 0) matters to the t,f representation only.
  const struct {
    float y;
    const char* plpos;
  } cases[] = {{0.95f, "XY"}, {0.95f, "UA"}, {0.95f, "TF"}, {-0.3f, "TF"}};
  for (const auto& c : cases) {
    const sim::SimEvent ev = planet_event(c.y);
    const std::string what = std::string(c.plpos) + " y=" + std::to_string(c.y);
    test::CapturedConsole console;
    load_planet_event(ev, ev.q, ev.xp, ev.yp, c.plpos);
    const float truth = current_bof();
    load_offset(ev, c.plpos);
    const float bof0 = current_bof();
    const float miss0 = planet_miss(ev);
    int nits = 0;
    float bof = 0;
    fit1(nits, 10, bof);
    const ProgramState& s = state();
    EXPECT_EQ(s.plpos, c.plpos);
    EXPECT_LT(bof, bof0 - 1000) << what;
    // Within the noise of the truth: the fit may do slightly better.
    EXPECT_LT(bof, truth + 10) << what;
    EXPECT_LT(planet_miss(ev), 0.2f * miss0) << what;
    EXPECT_LT(std::fabs(std::log10(s.qpl / ev.q)), 0.04f) << what;  // started 0.15 dex low
    // The representations stay consistent.
    float u = 0, a = 0;
    xy2ua(s.xpl, s.ypl, u, a);
    EXPECT_NEAR(s.upl, u, 1e-5f) << what;
    EXPECT_NEAR(s.apl, a, 1e-5f) << what;
    EXPECT_EQ(s.fpl < 0, c.y < 0) << what;
  }
}

// Fits of 8 and 9 parameters free only the first, then both coordinates of
// the representation named by plpos; q joins at 10.
TEST(PlanetInTheModel, EightAndNineParametersFreeThePlanetCoordinatesInOrder) {
  const sim::SimEvent ev = planet_event(0.95f);
  struct Case {
    const char* plpos;
    int n;
  };
  const Case cases[] = {{"XY", 8}, {"XY", 9}, {"UA", 8}, {"UA", 9}, {"TF", 8}, {"TF", 9}};
  for (const Case& c : cases) {
    test::CapturedConsole console;
    load_offset(ev, c.plpos);
    ProgramState& s = state();
    const std::string p = c.plpos;
    // The pair of the representation, read from the state.
    const auto pair = [&] {
      if (p == "XY") return std::make_pair(s.xpl, s.ypl);
      if (p == "UA") return std::make_pair(s.apl, s.upl);
      return std::make_pair(s.tpl, s.fpl);
    };
    const auto before = pair();
    const float q = s.qpl;
    // A short fit shows which coordinates the simplex moves.
    int niter = 30;
    float bof = 0;
    fit0(niter, 1e-6f, 1, c.n, bof);
    const auto after = pair();
    const std::string what = p + " " + std::to_string(c.n);
    EXPECT_NE(after.first, before.first) << what;
    if (c.n == 8)
      EXPECT_NEAR(after.second, before.second, 1e-5f * std::fabs(before.second)) << what;
    else
      EXPECT_NE(after.second, before.second) << what;
    EXPECT_EQ(s.qpl, q) << what;
  }
}

// Around a sharp anomaly every vertex of the starting simplex (steps of a
// good part of a day in t0 and of 12 % in te) misplaces it badly, and the
// simplex used to settle among them, thousands worse than the model it
// started from. A fit keeps its start when it cannot improve on it.
TEST(PlanetInTheModel, AFitNeverEndsWorseThanItBegan) {
  const sim::SimEvent ev = sharp_event();
  for (int n : {5, 10}) {
    test::CapturedConsole console;
    load_planet_event(ev, ev.q, ev.xp, ev.yp, "XY");
    ProgramState& s = state();
    // The fit packs the baseline noise from at least 0.01 mag.
    s.sigmag0 = 0.01f;
    s.sigmag0_l(1) = s.sigmag0;
    s.npfit = n;
    const float start = current_bof();
    int niter = 100;
    float bof = 0;
    fit0(niter, 1e-6f, 1, n, bof);
    // Packing rounds the start by a little, and with 7 parameters or more
    // the badness of fit also moves the other sites' error-bar scales.
    EXPECT_LE(bof, start + 0.5f) << n;
    EXPECT_NEAR(current_bof(), bof, 2.0f) << n;
  }
}

}  // namespace
}  // namespace zolka
