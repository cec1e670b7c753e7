// Honing binary-lens fits and the detection probability on computed u,a maps
// of simulated events: with a q = 0.005 planet on the major image, and the
// same event without it. Each map is computed once for the suite and the
// state restored from it for every test.
#include "detect/hone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>

#include "core/format.h"
#include "core/state.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "detect/orbits.h"
#include "fit/fit_drivers.h"
#include "fit/planet_fixture.h"
#include "lens/planet_geometry.h"
#include "model/stacks.h"
#include "numeric/angles.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;

// The planet fixture's event with a q = 0.005 planet at (1, 0.95), beside
// the major image's track: a bump the no-planet fit does not absorb, but
// one that leaves the point lens close to the truth. Few points, so that a
// map takes seconds.
constexpr float qtrue = 0.005f, xtrue = 1.0f, ytrue = 0.95f;

sim::SimEvent small_event(bool with_planet) {
  sim::SimEvent ev = test::planet_event(ytrue);
  ev.q = with_planet ? qtrue : 0;
  ev.xp = xtrue;
  ev.sites[0].npts = 150;
  ev.sites[1].npts = 120;
  ev.sites[2].npts = 100;
  return ev;
}

// The state after loading the event (the user's planet of the true mass
// ratio parked far from every image), fitting the point lens as F does and
// computing the u,a map untweaked: the state from which the program would
// go on.
std::unique_ptr<ProgramState> mapped_state(bool with_planet) {
  test::TempDir dir(true);
  test::load_planet_event(small_event(with_planet), qtrue, 25.0f, 25.0f, "XY");
  test::CapturedConsole console("0\n");
  int nits = 0;
  float bof = 0;
  fit1(nits, 5, bof);
  EXPECT_TRUE(gridbox("UA"));
  chi2map("UA");
  return std::make_unique<ProgramState>(state());
}

// Each map is made on first use: ctest runs every test in a process of its own.
class Honing : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    delete planet_;
    delete flat_;
    planet_ = flat_ = nullptr;
  }
  static const ProgramState& mapped(bool with_planet) {
    ProgramState*& m = with_planet ? planet_ : flat_;
    if (m == nullptr) m = mapped_state(with_planet).release();
    return *m;
  }
  // Hones the planet or flat event with the given replies (the map's tweak
  // prompt, which reuses the cache, then hone's); returns the output.
  static std::string run_hone(bool with_planet, const std::string& tweak) {
    state() = mapped(with_planet);
    test::CapturedConsole console("0\n" + tweak + "\n");
    hone();
    return console.output();
  }
  static ProgramState* planet_;
  static ProgramState* flat_;
};
ProgramState* Honing::planet_ = nullptr;
ProgramState* Honing::flat_ = nullptr;

// Grid cells between log10 u values, and between azimuths in degrees (one turn apart is none).
float ucells(float lu1, float lu2) {
  const ProgramState& s = state();
  return std::fabs(lu1 - lu2) / (s.ulog_u(2) - s.ulog_u(1));
}
float acells(float a1, float a2) {
  const ProgramState& s = state();
  float d = std::fmod(std::fabs(a1 - a2), 360.0f);
  d = std::min(d, 360 - d);
  return d / (s.ap_a(2) - s.ap_a(1));
}

TEST_F(Honing, TheBestHonedPixelIsThePlanetOrItsCloseWideMirror) {
  test::TempDir dir(true);
  const std::string out = run_hone(true, "5");
  const ProgramState& s = state();
  EXPECT_TRUE(has_text(out, "Using previous Chi^2( UA )")) << out;
  EXPECT_TRUE(has_text(out, "HONE THE 2-LENS FIT FOR Q= 0.005"));
  EXPECT_TRUE(has_text(out, "WITH NO planet, parameters: 5 bof:"));
  EXPECT_TRUE(has_text(out, "----------------------------------------"));
  EXPECT_TRUE(has_text(out, "WITH planet, parameters: 7"));
  // The best pixel: the fit record holds its planet.
  float ub = 0, ab = 0;
  xy2ua(s.xplfit, s.yplfit, ub, ab);
  float ut = 0, at = 0;
  xy2ua(xtrue, ytrue, ut, at);
  const float lub = std::log10(ub), lut = std::log10(ut);
  const float du = std::min(ucells(lub, lut), ucells(lub, -lut));
  EXPECT_LE(du, 1.0f) << "u " << ub << " true " << ut;
  EXPECT_LE(acells(rad2deg(ab), rad2deg(at)), 1.0f) << "alpha " << rad2deg(ab);
  EXPECT_GT(s.dchi2fit, 10 * s.delchi2);
  EXPECT_FLOAT_EQ(s.qplfit, qtrue);
  // The user's planet and npfit are back; the summary has the map line.
  EXPECT_FLOAT_EQ(s.xpl, 25.0f);
  EXPECT_FLOAT_EQ(s.ypl, 25.0f);
  EXPECT_EQ(s.npfit, 5);
  EXPECT_TRUE(has_text(out, "Prob(det|r)="));
  EXPECT_TRUE(has_text(out, "Prob(det|a)="));
  EXPECT_TRUE(has_text(dir.read("fort.20"), " dChi2:"));
}

TEST_F(Honing, WithoutAPlanetNothingBeatsTheThresholdAndNothingIsRefitted) {
  test::TempDir dir(true);
  const std::string out = run_hone(false, "");
  const ProgramState& s = state();
  EXPECT_FALSE(has_text(out, "----------------------------------------")) << out;
  // The default of 9 parameters: 9 + 2 in the closing line.
  EXPECT_TRUE(has_text(out, "WITH planet, parameters: 11"));
  // Best and worst stay at pixel 1.
  const std::string first = " best ua: " + free_format(std::pow(10.0f, s.ulog_u(1))) + " " +
                            free_format(s.ap_a(1)) + " DelChi2:";
  EXPECT_TRUE(has_text(out, first)) << out;
  EXPECT_TRUE(has_text(
      out, "worst ua: " + free_format(s.ulog_u(1)) + " " + free_format(s.ap_a(1)) + " DelChi2:"));
  EXPECT_FLOAT_EQ(s.dchi2fit, s.chi2fit - s.c_ua(1, 1));
}

TEST_F(Honing, TheTweakReplyIsTakenIntoZeroToNine) {
  struct Case {
    const char* reply;
    const char* closing;
  };
  // The closing line shows max(npfit before, npfit honed) + 2, npfit before being 5.
  const Case cases[] = {{"12", "WITH planet, parameters: 11"},
                        {"-3", "WITH planet, parameters: 7"}};
  for (const Case& c : cases) {
    test::TempDir dir(true);
    const std::string out = run_hone(false, c.reply);
    EXPECT_TRUE(has_text(out, c.closing)) << c.reply;
  }
  // Tweaking none, the planet event's candidates are not refitted: each
  // takes the chi-square of the no-planet reference model with the planet
  // at the pixel, which hone leaves in place; every other pixel keeps its map
  // value. Every map pixel starts from that same reference model, so the
  // candidates get their map values back, to the bit.
  test::TempDir dir(true);
  const Mat1<float> map = mapped(true).c_ua;
  const std::string out = run_hone(true, "0");
  EXPECT_TRUE(has_text(out, "----------------------------------------"));
  ProgramState& s = state();
  int changed = 0;
  for (int j = 1; j <= s.nap; ++j)
    for (int i = 1; i <= s.nup; ++i) {
      if (s.c_ua(i, j) == map(i, j)) continue;
      ++changed;
      ASSERT_LT(map(i, j), s.chi2fit - s.delchi2) << i << " " << j;
      saveplanet();
      setplua(std::pow(10.0f, s.ulog_u(i)), deg2rad(s.ap_a(j)));
      float chi2 = 0;
      int nd = 0;
      chi2calc(chi2, nd);
      restoreplanet();
      EXPECT_FLOAT_EQ(s.c_ua(i, j), chi2) << i << " " << j;
    }
  EXPECT_EQ(changed, 0);
}

// Without the planet, what P(det | a) finds comes from excluded positions
// alone: counting only chi2 > chi2fit + T gives the same curve.
TEST_F(Honing, WithoutAPlanetTheProbabilityComesFromExcludedZonesAlone) {
  state() = mapped(false);
  ProgramState& s = state();
  pthresholds();
  pdeta();
  int favoured = 0;
  for (int p = 0; p < s.nup * s.nap; ++p)
    if (s.c_ua.data()[p] < s.chi2fit - s.thresh(s.nthresh)) ++favoured;
  EXPECT_EQ(favoured, 0);
  EXPECT_GT(s.pmean_k(1), 0.0f);
}

// An independent check of P(det | a): random circular orbits (isotropic
// normal, uniform phase) projected onto the sky and looked up in the map
// agree with pdeta within the sampling error, plus one azimuth pixel's share
// for the grid's doubled end azimuth (-90 and 270 are both pixels).
TEST_F(Honing, MonteCarloOrbitsAgreeWithTheDetectionProbability) {
  state() = mapped(true);
  ProgramState& s = state();
  pthresholds();
  pdeta();
  const int nu = s.nup, na = s.nap;
  const float du = s.ulog_u(2) - s.ulog_u(1), da = s.ap_a(2) - s.ap_a(1);
  std::mt19937_64 rng(20261212);
  std::uniform_real_distribution<double> uni(0, 1);
  const int nsample = 100000;
  int checked = 0;
  for (int i : {40, 68, 80, 100, 120}) {
    const double a = std::pow(10.0, double(s.orblog(i)));
    int hits = 0;
    for (int n = 0; n < nsample; ++n) {
      // Orbit normal uniform on the sphere, phase uniform; two unit vectors
      // spanning the orbit plane.
      const double cz = 2 * uni(rng) - 1, phi = 2 * std::numbers::pi * uni(rng);
      const double sz = std::sqrt(1 - cz * cz);
      const double nx = sz * std::cos(phi), ny = sz * std::sin(phi), nz = cz;
      double e1x = -ny, e1y = nx, e1z = 0;
      double e1 = std::hypot(e1x, e1y);
      if (e1 < 1e-12) {
        e1x = 1;
        e1y = 0;
        e1 = 1;
      }
      e1x /= e1;
      e1y /= e1;
      const double e2x = ny * e1z - nz * e1y, e2y = nz * e1x - nx * e1z;
      const double psi = 2 * std::numbers::pi * uni(rng);
      const double x = a * (std::cos(psi) * e1x + std::sin(psi) * e2x);
      const double y = a * (std::cos(psi) * e1y + std::sin(psi) * e2y);
      const double lu = std::log10(std::hypot(x, y));
      const int k = static_cast<int>(std::lround((lu - s.ulog_u(1)) / du)) + 1;
      if (k < 1 || k > nu) continue;
      double alpha = std::atan2(x, y) * 180 / std::numbers::pi;
      if (alpha < -90) alpha += 360;
      const int j = static_cast<int>(std::lround((alpha + 90) / da)) + 1;
      if (std::fabs(s.c_ua(k, std::min(j, na)) - s.chi2fit) > s.thresh(1)) ++hits;
    }
    const double pmc = double(hits) / nsample;
    const double p = s.prob_a(i);
    const double sigma = std::sqrt(std::max(p * (1 - p), 1e-6) / nsample);
    EXPECT_NEAR(pmc, p, 4 * sigma + 1.0 / na) << "log a = " << s.orblog(i);
    if (p > 0.01) ++checked;
  }
  // The map has a real detection zone: several radii have a fair chance.
  EXPECT_GE(checked, 3);
}

}  // namespace
}  // namespace zolka
