// Fits of a planet with a source disk: the simplex's starting steps scaled to
// the disk, and the covariance taken from the whole model, on a simulated
// crossing of a planetary caustic.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/state.h"
#include "fit/badness.h"
#include "fit/covariance.h"
#include "fit/fit_drivers.h"
#include "fit/packing.h"
#include "fit/planet_fixture.h"
#include "lens/planet_geometry.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::load_planet_event;

// A q = 0.004 planet at separation 1.37 whose planetary caustic (its centre
// s - 1/s = 0.64 from the star, about 0.2 across) lies on the source's track
// at (0.4, 0.5), 4 days after the peak: the disk of radius 0.02 enters and
// leaves it across two folds, 0.05 tE each, in which a follow-up site puts
// about ten points. A survey site holds the baseline.
sim::SimEvent caustic_crossing() {
  sim::SimEvent ev;
  ev.event = "OB08235";
  ev.t0 = 4567.8;
  ev.te = 10;
  ev.u0 = 0.5f;
  ev.q = 0.004f;
  // The planet on the line through the caustic's centre (0.4, 0.5):
  // s - 1/s = 0.64.
  const double d = std::hypot(0.4, 0.5);
  const double sep = (d + std::sqrt(d * d + 4)) / 2;
  ev.xp = static_cast<float>(0.4 * sep / d);
  ev.yp = static_cast<float>(0.5 * sep / d);
  ev.rho = 0.02f;
  ev.seed = 7;
  ev.sites = {{'O', 150, 17.5f, 0.1f, 'I', 1.0f}, {'Z', 450, 17.3f, 0.0f, 'I', 1.0f}};
  return ev;
}

float badness_now() {
  float bof = 0;
  int nd = 0, np = 0;
  badness(bof, nd, np);
  return bof;
}

// -2 ln L of the simulated truth with the current error model; the model is
// left as it was.
float truth_badness(const sim::SimEvent& ev) {
  ProgramState& s = state();
  const ProgramState keep = s;
  s.hjd0 = 2450000 + ev.t0;
  s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
  s.te = ev.te;
  s.y0 = ev.u0;
  s.qpl = ev.q;
  setplxy(ev.xp, ev.yp);
  s.rho = ev.rho;
  const float bof = badness_now();
  s = keep;
  return bof;
}

// With a source disk the planet's starting steps stay within a few rho in
// the lens plane (each coordinate in its own units) and log10 q's moves the
// caustic's edge (about 2 sqrt(q) from its centre) by no more than a few rho;
// at rho = 0 they are the quarter Einstein radius and half a dex they were.
TEST(FinitePlanetFit, StartingStepsFollowTheDisk) {
  test::CapturedConsole console;
  const sim::SimEvent ev = caustic_crossing();
  const float few = 3;  // "a few" radii
  for (const char* plpos : {"XY", "UA", "TF"}) {
    SCOPED_TRACE(plpos);
    load_planet_event(ev, ev.q, ev.xp, ev.yp, plpos);
    ProgramState& s = state();
    s.npfit = 10;
    const float r = std::sqrt(ev.q);
    // Lens-plane shift per unit of the slot's coordinate.
    const std::string p = plpos;
    const float per6 = p == "XY" ? 1 : p == "UA" ? s.upl : 1 / s.te;
    const float per7 = p == "XY" ? 1 : s.upl;  // ln u and ln |f| scale with the distance
    for (const float rho : {0.0f, ev.rho, 0.001f}) {
      SCOPED_TRACE(rho);
      s.rho = rho;
      std::array<float, maxslots> v{}, dp{};
      safe(v.data(), dp.data());
      const float step6 = dp[5] * per6, step7 = dp[6] * per7;
      const float edge = 2 * r * std::log(10.0f) / 2 * dp[7];  // d(2 sqrt q) for dp[7] dex
      if (rho == 0) {
        EXPECT_NEAR(step6, 0.25f * r, 1e-5f * r);
        EXPECT_EQ(dp[7], 0.5f);
      } else {
        EXPECT_LE(step6, few * rho);
        EXPECT_LE(step7, few * rho);
        EXPECT_GE(step6, 0.5f * rho);  // still a step the data can feel
        EXPECT_LE(edge, few * rho);
        EXPECT_GE(edge, 0.5f * rho);
      }
    }
  }
}

// F 10 with RF on, started with the planet a quarter of rho off in each
// coordinate, q 10 % high and rho 15 % high, improves -2 ln L and returns
// q and rho near the truth; the covariance, from the whole model, gives rho
// a finite uncertainty that covers the truth.
TEST(FinitePlanetFit, CausticCrossingComesBack) {
  test::CapturedConsole console;
  const sim::SimEvent ev = caustic_crossing();
  load_planet_event(ev, 1.1f * ev.q, ev.xp + 0.005f, ev.yp - 0.005f, "XY");
  ProgramState& s = state();
  s.rho = 1.15f * ev.rho;
  s.fitrho = true;
  s.npfit = 5;
  fitfsfb();
  const float start = badness_now();
  fitloops(10, 2);
  const float end = badness_now();
  RecordProperty("bof_start", std::to_string(start));
  RecordProperty("bof_end", std::to_string(end));
  RecordProperty("q", std::to_string(s.qpl));
  RecordProperty("rho", std::to_string(s.rho));
  EXPECT_EQ(s.rhoslot, 9);
  // The start is 117 above the end, the truth (with the fitted error model)
  // 9 above it: the fit reaches the noise's own minimum.
  EXPECT_LT(end, start - 50) << "start " << start << " end " << end;
  EXPECT_LE(end, truth_badness(ev));
  // With this noise the minimum lies 6 % low in q, 0.6 % high in rho and
  // 0.1 rho from the planet's true position.
  EXPECT_NEAR(s.qpl, ev.q, 0.1 * ev.q);
  EXPECT_NEAR(s.rho, ev.rho, 0.03 * ev.rho);
  EXPECT_LT(std::hypot(s.xpl - ev.xp, s.ypl - ev.yp), 0.25 * ev.rho);

  chi2calc(s.chi2fit, s.ndfit);
  covcalc();
  ASSERT_EQ(s.name_p(4), "rho");
  EXPECT_GT(s.sigrho, 0);
  EXPECT_TRUE(std::isfinite(s.sigrho));
  EXPECT_LT(s.sigrho, 0.1f * s.rho);
  EXPECT_NEAR(s.rho, ev.rho, 4 * s.sigrho);
  EXPECT_GT(s.sigy0, 0);
}

}  // namespace
}  // namespace zolka
