// Honing binary-lens fits and the detection probability on u,a maps of
// simulated events: with a q = 0.005 planet on the major image, and the same
// event without it. A computed map costs seconds, so only the tests that
// need the map's detection zones or the planet's anomaly compute one (once
// per process); the others hone a hand-made map of the same grid.
#include "detect/hone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/format.h"
#include "core/state.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "detect/map_cache.h"
#include "detect/orbits.h"
#include "fit/badness.h"
#include "fit/fit_drivers.h"
#include "fit/guess.h"
#include "fit/planet_fixture.h"
#include "lens/planet_geometry.h"
#include "lightcurve/ingest.h"
#include "model/current_site.h"
#include "model/stacks.h"
#include "numeric/angles.h"
#include "output/map_file.h"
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

// The error-bar scales the simulator gives each site: the true errors over
// the reported ones.
using Scales = std::vector<float>;
sim::SimEvent small_event(bool with_planet, const Scales& scales) {
  sim::SimEvent ev = small_event(with_planet);
  for (std::size_t l = 0; l < scales.size(); ++l) ev.sites[l].errscale = scales[l];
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

// The no-planet fit honing starts from, and its chi-square, as hone makes
// them: five parameters fitted without the planet, the user's planet put back.
float noplanet_chi2() {
  saveplanet();
  noplanet();
  int nits = 0;
  float bof = 0;
  fit1(nits, 5, bof);
  float chi2 = 0;
  int nd = 0;
  chi2calc(chi2, nd);
  restoreplanet();
  return chi2;
}

// -2 ln L with nine parameters of the model with site 1's error-bar scale f
// and baseline noise sig0, the other sites' scales settled at theirs.
float badness_with(float f, float sig0) {
  ProgramState& s = state();
  s.erbscl_l(1) = f;
  s.sigmag0_l(1) = sig0;
  setsite(1);
  s.npfit = 9;
  float bof = 0;
  int nd = 0, np = 0;
  for (int k = 0; k < 3; ++k) badness(bof, nd, np);
  return bof;
}

// The u,a pixel nearest the true planet.
std::pair<int, int> true_pixel() {
  const ProgramState& s = state();
  float ut = 0, at = 0;
  xy2ua(xtrue, ytrue, ut, at);
  int i = 1, j = 1;
  for (int k = 2; k <= s.nup; ++k)
    if (std::fabs(s.ulog_u(k) - std::log10(ut)) < std::fabs(s.ulog_u(i) - std::log10(ut))) i = k;
  for (int k = 2; k <= s.nap; ++k)
    if (std::fabs(s.ap_a(k) - rad2deg(at)) < std::fabs(s.ap_a(j) - rad2deg(at))) j = k;
  return {i, j};
}

// The event loaded and fitted as in mapped_state, with a hand-made u,a map
// in the cache on the grid hone builds: every pixel at the no-planet
// chi-square plus 10 (no candidate) but, when asked, the pixel nearest the
// true planet, a local minimum 50 thresholds below. Costs no map. The
// event's sites may have their own simulated error-bar scales, and the
// model its own (the user's) error-bar scale at every site.
void handmapped_state(bool with_planet, bool candidate, const Scales& simulated = {},
                      float user_scale = 1) {
  test::load_planet_event(small_event(with_planet, simulated), qtrue, 25.0f, 25.0f, "XY");
  ProgramState& s = state();
  for (int l = 1; l <= s.nloc; ++l) s.erbscl_l(l) = user_scale;
  s.erbscl = user_scale;
  test::CapturedConsole console;
  const float chi2 = noplanet_chi2();
  ASSERT_TRUE(gridbox("UA"));
  for (int p = 1; p <= s.n_1 * s.n_2; ++p) s.chi2_12(p) = chi2 + 10;
  if (candidate) {
    const auto [i, j] = true_pixel();
    s.chi2_12((j - 1) * s.n_1 + i) = chi2 - 50 * s.delchi2;
  }
  s.qmap = s.qpl;
  s.mapfit = 5;
  s.maptweak = 0;
  s.ntweak = 0;
  s.chi2ref = chi2;
  stowgrid("UA");
}

// Each computed map is made on first use: ctest runs every test in a
// process of its own.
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
  // Hones the state with the given replies (the map's tweak prompt, which
  // reuses the cache, then hone's); returns the output.
  static std::string hone_now(const std::string& tweak, HoneOrder order = HoneOrder::map) {
    test::CapturedConsole console("0\n" + tweak + "\n");
    hone(order);
    return console.output();
  }
  static std::string run_hone(bool with_planet, const std::string& tweak,
                              HoneOrder order = HoneOrder::map) {
    state() = mapped(with_planet);
    return hone_now(tweak, order);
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

// True when the fit record's planet lies within one grid step of the true
// planet or of its close/wide mirror (u -> 1/u, same azimuth).
::testing::AssertionResult near_the_planet() {
  const ProgramState& s = state();
  float ub = 0, ab = 0;
  xy2ua(s.xplfit, s.yplfit, ub, ab);
  float ut = 0, at = 0;
  xy2ua(xtrue, ytrue, ut, at);
  const float lub = std::log10(ub), lut = std::log10(ut);
  const float du = std::min(ucells(lub, lut), ucells(lub, -lut));
  const float da = acells(rad2deg(ab), rad2deg(at));
  if (du <= 1 && da <= 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "u " << ub << " alpha " << rad2deg(ab) << " (true " << ut << ", " << rad2deg(at) << ")";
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
  EXPECT_TRUE(near_the_planet());
  EXPECT_GT(s.dchi2fit, 10 * s.delchi2);
  EXPECT_FLOAT_EQ(s.qplfit, qtrue);
  // The model is the best candidate's fit, with its planet; npfit is back,
  // the summary has the map line.
  EXPECT_EQ(s.xpl, s.xplfit);
  EXPECT_EQ(s.ypl, s.yplfit);
  EXPECT_EQ(s.te, s.tefit);
  EXPECT_FLOAT_EQ(s.qpl, qtrue);
  EXPECT_EQ(s.npfit, 5);
  EXPECT_TRUE(has_text(out, "Prob(det|r)="));
  EXPECT_TRUE(has_text(out, "Prob(det|a)="));
  EXPECT_TRUE(has_text(dir.read("fort.20"), " dChi2:"));
  // The honed values are no map: the u,a cache is gone and WUA says so.
  EXPECT_FALSE(hasmap("UA"));
  test::CapturedConsole console("\n");
  writemap("UA");
  EXPECT_TRUE(has_text(console.output(), "** NO Chi2 MAP TO WRITE."));
}

// With the default nine tweaks the error model is refitted too: the best
// candidate is still the planet, with error-bar scales near the simulated
// ones (all 1), not the candidate whose fit inflated its error bars most.
// Every candidate starts from the same no-planet state, so honing them in
// the reverse order finds the same.
TEST_F(Honing, NineTweaksFindThePlanetWithItsErrorScalesInEitherOrder) {
  test::TempDir dir(true);
  const std::string out = run_hone(true, "");
  ProgramState& s = state();
  EXPECT_TRUE(has_text(out, "WITH planet, parameters: 9")) << out;
  EXPECT_TRUE(near_the_planet());
  EXPECT_GT(s.dchi2fit, s.delchi2);
  constexpr float scale_tol = 0.2f;  // relative, as the simulated scales are met
  for (int l = 1; l <= s.nloc; ++l) EXPECT_NEAR(s.erbscl_l(l), 1.0f, scale_tol) << "site " << l;
  EXPECT_EQ(s.xpl, s.xplfit);

  struct Found {
    std::vector<float> values;
    std::vector<std::string> lines;
  };
  const auto found = [](const std::string& text) {
    const ProgramState& r = state();
    Found f;
    f.values = {r.dchi2fit, r.xplfit, r.yplfit, r.tefit, r.y0fit, r.smag0fit,
                r.xpl,      r.ypl,    r.te,     r.y0,    r.smag0, r.erbscl};
    for (int l = 1; l <= r.nloc; ++l) f.values.push_back(r.erbscl_l(l));
    for (int k = 1; k <= r.nup; ++k) f.values.push_back(r.pdet_u(k));
    // The candidates' lines but their running number, in whatever order
    // they came.
    for (const std::string& line : test::lines_of(text))
      if (has_text(line, " DChi2")) f.lines.push_back(line.substr(line.find(' ', 2)));
    std::sort(f.lines.begin(), f.lines.end());
    return f;
  };
  const Found forward = found(out);
  const Found backward = found(run_hone(true, "", HoneOrder::reversed));
  EXPECT_EQ(forward.values, backward.values);
  EXPECT_EQ(forward.lines, backward.lines);
  EXPECT_GE(forward.lines.size(), 4u);
}

// Error bars reported too small at site 1 and too large at site 3: with
// nine tweaks the one candidate, at the planet, is refitted to every site's
// simulated error-bar scale. The noise and the scale of site 1 share the
// error bars between them; its scale must still come out near the truth.
TEST_F(Honing, NineTweaksRecoverTheSimulatedErrorScales) {
  test::TempDir dir(true);
  const Scales simulated = {1.3f, 1.0f, 0.8f};
  handmapped_state(true, true, simulated);
  const std::string out = hone_now("");
  ProgramState& s = state();
  EXPECT_TRUE(has_text(out, "WITH planet, parameters: 9")) << out;
  EXPECT_TRUE(near_the_planet());
  constexpr float scale_tol = 0.2f;  // relative
  for (int l = 1; l <= s.nloc; ++l) {
    const float f = simulated[static_cast<std::size_t>(l - 1)];
    EXPECT_NEAR(s.erbscl_l(l), f, scale_tol * f) << "site " << l;
  }
  // The honed error model is at its minimum for the honed lens and planet:
  // a scan of site 1's scale, each with its best baseline noise (golden
  // sections in log10 of the noise, and none), finds nothing better.
  const ProgramState honed = s;
  const float f1 = s.erbscl_l(1);
  const float lnl = badness_with(f1, s.sigmag0_l(1));
  float lowest = lnl, fbest = f1;
  for (float f = 0.8f * f1; f <= 1.3f * f1; f += 0.02f * f1) {
    float lo = -4, hi = -1;
    constexpr float g = 0.618034f;
    float a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    float fa = badness_with(f, std::pow(10.0f, a)), fb = badness_with(f, std::pow(10.0f, b));
    for (int it = 0; it < 20; ++it)
      if (fa < fb) {
        hi = b, b = a, fb = fa, a = hi - g * (hi - lo);
        fa = badness_with(f, std::pow(10.0f, a));
      } else {
        lo = a, a = b, fa = fb, b = lo + g * (hi - lo);
        fb = badness_with(f, std::pow(10.0f, b));
      }
    for (const float v : {fa, fb, badness_with(f, 0)})
      if (v < lowest) lowest = v, fbest = f;
    s = honed;
  }
  constexpr float lnl_tol = 0.05f;  // above the scan's own resolution in -2 ln L
  EXPECT_GT(lowest, lnl - lnl_tol) << "scale " << fbest << " against " << f1;
}

// Candidates are ranked by -2 ln L, in which larger error bars cost their
// logarithm, never by chi-square, which they always lower. The user's error
// bars are three times too large; the candidate at the planet is refitted
// with its error model freed, while a second one, far out where its planet
// changes nothing, is not refitted: measured on the start's inflated scales
// its chi-square is far below the first's, and it comes out at the no-planet
// reference's -2 ln L, far above the planet's. H picks the planet.
TEST_F(Honing, CandidatesAreRankedByMinusTwoLnLNotChiSquare) {
  test::TempDir dir(true);
  handmapped_state(true, true, {}, 3.0f);
  ProgramState& s = state();
  const auto [itrue, jtrue] = true_pixel();
  const int ifar = s.nup - 1, jfar = 2;
  s.chi2_12((jfar - 1) * s.n_1 + ifar) = s.chi2_12((jtrue - 1) * s.n_1 + itrue);
  stowgrid("UA");
  // The far candidate's model as it is honed: the no-planet fit with the
  // user's error bars, and its planet.
  float chi2_far = 0;
  {
    const ProgramState keep = s;
    test::CapturedConsole console;
    noplanet_chi2();
    setplua(std::pow(10.0f, s.ulog_u(ifar)), deg2rad(s.ap_a(jfar)));
    int nd = 0;
    chi2calc(chi2_far, nd);
    s = keep;
  }
  const std::string out = hone_now("");
  EXPECT_EQ(test::occurrences(out, "----------------------------------------"), 2) << out;
  // The far planet changes nothing, so that candidate is not refitted.
  EXPECT_LT(std::fabs(chi2_far - s.chi2fit), 0.02f * s.delchi2);
  // Each candidate's refitted line: its -2 ln L after "-2lnL".
  float lnl_true = 0, lnl_far = 0;
  int refitted = 0;
  for (const std::string& line : test::lines_of(out)) {
    if (!has_text(line, " DChi2") || ++refitted % 2 == 1) continue;
    std::istringstream in(line);
    int k = 0, i = 0, j = 0;
    in >> k >> i >> j;
    const float v = std::stof(line.substr(line.find("-2lnL") + 5));
    (i == ifar && j == jfar ? lnl_far : lnl_true) = v;
  }
  EXPECT_EQ(refitted, 4);
  EXPECT_LT(lnl_true + s.delchi2, lnl_far);
  // Chi-square would have picked the far candidate; H picks the planet,
  // refitted to about one per point.
  EXPECT_TRUE(near_the_planet());
  EXPECT_GT(s.dchi2fit, s.delchi2);
  float chi2_best = 0;
  int nd = 0;
  chi2calc(chi2_best, nd);
  EXPECT_LT(chi2_far, 0.5f * chi2_best);
}

// A candidate whose planet changes next to nothing is not refitted; with the
// user's error bars three times too large it must still come out at the
// no-planet reference's -2 ln L (the reference fits the error model, so the
// start's inflated bars would cost some 2 n ln 3 more), and so not count as
// a position where a planet would have been seen. The event has no planet;
// the one candidate lies far out (hand-made map), every other pixel 10 above
// the no-planet fit.
TEST_F(Honing, UnrefittedCandidateComesOutAtTheReferenceWhateverTheUsersErrorModel) {
  test::TempDir dir(true);
  handmapped_state(false, false, {}, 3.0f);
  ProgramState& s = state();
  const int ifar = s.nup - 1, jfar = 2;
  s.chi2_12((jfar - 1) * s.n_1 + ifar) = s.chi2ref - 50 * s.delchi2;
  stowgrid("UA");
  const std::string out = hone_now("");
  ASSERT_EQ(test::occurrences(out, "----------------------------------------"), 1) << out;
  // The candidate's two lines; the second has its -2 ln L and its gain over
  // the reference after "DChi2".
  std::vector<std::string> cand;
  for (const std::string& line : test::lines_of(out))
    if (has_text(line, " DChi2")) cand.push_back(line);
  ASSERT_EQ(cand.size(), 2u) << out;
  std::istringstream in(cand[1].substr(cand[1].find("DChi2") + 5));
  float gain = 0;
  in >> gain;
  RecordProperty("gain", std::to_string(gain));
  // The far planet moves the start's chi-square by under 2 % of delchi2; on
  // the reference's error bars, about 3 times smaller, by at most 9 times
  // that.
  EXPECT_LT(std::fabs(gain), 9 * 0.02f * s.delchi2) << cand[1];
  // No position counts as one where the planet would have been seen.
  for (int k = 1; k <= s.nup; ++k) EXPECT_EQ(s.pdet_u(k), 0) << "u pixel " << k;
}

// OB03235's published planet (q = 0.0039, u = 1.12, alpha = -43 degrees) as
// the one candidate of a hand-made map: honed with nine parameters, it ends
// at least as low in -2 ln L as plain fits of the nine from the same start
// (the error model freed at once) reach.
TEST_F(Honing, TheRealPlanetIsRefittedToItsMinimum) {
  const std::string real = test::real_data_dir();
  if (real.empty()) GTEST_SKIP() << "no real data";
  test::TempDir dir(true);
  for (const char* f : {"OB03235.lis", "OOB03235I.dat", "KOB03235R.dat"})
    std::filesystem::copy_file(std::filesystem::path(real) / f, dir.path() / f);
  ProgramState& s = state();
  float chi2 = 0, plain = 0;
  {
    test::CapturedConsole console;
    reset_state();
    ASSERT_TRUE(loaddata("@OB03235"));
    afterload();
    ASSERT_TRUE(fitrun(5, 3));
    s.qpl = 0.0039f;
    chi2 = noplanet_chi2();
    ASSERT_TRUE(gridbox("UA"));
  }
  int ic = 1, jc = 1;
  for (int i = 2; i <= s.nup; ++i)
    if (std::fabs(s.ulog_u(i) - std::log10(1.12f)) < std::fabs(s.ulog_u(ic) - std::log10(1.12f)))
      ic = i;
  for (int j = 2; j <= s.nap; ++j)
    if (std::fabs(s.ap_a(j) + 43) < std::fabs(s.ap_a(jc) + 43)) jc = j;
  for (int p = 1; p <= s.n_1 * s.n_2; ++p) s.chi2_12(p) = chi2 + 10;
  s.chi2_12((jc - 1) * s.n_1 + ic) = chi2 - 50 * s.delchi2;
  s.qmap = s.qpl;
  s.mapfit = 5;
  s.maptweak = 0;
  s.ntweak = 0;
  s.chi2ref = chi2;
  {
    test::CapturedConsole console;
    stowgrid("UA");
    const ProgramState keep = s;
    saveplanet();
    noplanet();
    int nits = 0;
    float bof = 0;
    fit1(nits, 5, bof);
    restoreplanet();
    setplua(std::pow(10.0f, s.ulog_u(ic)), deg2rad(s.ap_a(jc)));
    for (int k = 0; k < 3; ++k) fit1(nits, 9, bof);
    plain = badness_with(s.erbscl_l(1), s.sigmag0_l(1));
    s = keep;
  }
  const std::string out = hone_now("");
  float honed = 0;
  int lines = 0;
  for (const std::string& line : test::lines_of(out))
    if (has_text(line, " DChi2") && ++lines == 2)
      honed = std::stof(line.substr(line.find("-2lnL") + 5));
  ASSERT_EQ(lines, 2) << out;
  constexpr float lnl_tol = 0.5f;
  EXPECT_LT(honed, plain + lnl_tol);
  float u = 0, a = 0;
  xy2ua(s.xplfit, s.yplfit, u, a);
  EXPECT_LE(ucells(std::log10(u), std::log10(1.12f)), 1) << u;
}

// With no candidate nothing is refitted: best and worst stay at pixel 1 and
// the model is the no-planet fit with the user's planet.
TEST_F(Honing, WithoutACandidateNothingIsRefitted) {
  test::TempDir dir(true);
  handmapped_state(false, false);
  const std::string out = hone_now("");
  const ProgramState& s = state();
  EXPECT_TRUE(has_text(out, "Using previous Chi^2( UA )")) << out;
  EXPECT_FALSE(has_text(out, "----------------------------------------")) << out;
  EXPECT_TRUE(has_text(out, "WITH planet, parameters: 9"));
  const std::string first = " best ua: " + free_format(std::pow(10.0f, s.ulog_u(1))) + " " +
                            free_format(s.ap_a(1)) + " DelChi2:";
  EXPECT_TRUE(has_text(out, first)) << out;
  EXPECT_TRUE(has_text(
      out, "worst ua: " + free_format(s.ulog_u(1)) + " " + free_format(s.ap_a(1)) + " DelChi2:"));
  // The hand map's pixels lie 10 above the no-planet chi-square.
  EXPECT_NEAR(s.dchi2fit, -10, 0.01f);
  EXPECT_FLOAT_EQ(s.xpl, 25.0f);
  EXPECT_FLOAT_EQ(s.ypl, 25.0f);
  EXPECT_EQ(s.npfit, 5);
}

// The reply is taken into 0 .. 9; the closing line counts the planet's two
// coordinates once, fitted or chosen by the map: min(tweaks + 2, 9). Tweaking
// none, the candidates are not refitted: after the reference fits no fit runs.
TEST_F(Honing, TheTweakReplyIsTakenIntoZeroToNine) {
  struct Case {
    const char* reply;
    const char* closing;
    bool fits;
  };
  const Case cases[] = {{"12", "WITH planet, parameters: 9", true},
                        {"5", "WITH planet, parameters: 7", true},
                        {"-3", "WITH planet, parameters: 2", false}};
  for (const Case& c : cases) {
    test::TempDir dir(true);
    handmapped_state(false, true);
    state().mutefit0 = 0;  // the fits announce themselves
    const std::string out = hone_now(c.reply);
    EXPECT_TRUE(has_text(out, c.closing)) << c.reply;
    EXPECT_TRUE(has_text(out, "----------------------------------------")) << c.reply;
    const std::size_t from = out.rfind("Parameters to tweak");
    const std::string honing = out.substr(from, out.find("WITH planet, parameters:") - from);
    EXPECT_EQ(has_text(honing, "fit0("), c.fits) << c.reply;
  }
}

// Without the planet, what P(det | a) finds comes from excluded positions
// alone: counting only chi2 > chi2fit + T, every other pixel made neutral,
// gives the same curves at every threshold.
TEST_F(Honing, WithoutAPlanetTheProbabilityComesFromExcludedZonesAlone) {
  state() = mapped(false);
  ProgramState& s = state();
  pthresholds();
  pdeta();
  const int nr = static_cast<int>(s.orblog.size());
  const std::vector<float> prob(s.prob_a.data(), s.prob_a.data() + nr);
  std::vector<float> mean;
  for (int k = 1; k <= s.nthresh; ++k) mean.push_back(s.pmean_k(k));
  EXPECT_GT(mean[0], 0.0f);
  int excluded = 0;
  for (int p = 0; p < s.nup * s.nap; ++p) {
    float& c = s.c_ua.data()[p];
    if (c > s.chi2fit + s.thresh(s.nthresh))
      ++excluded;
    else
      c = s.chi2fit;
  }
  EXPECT_GT(excluded, 0);
  pdeta();
  EXPECT_EQ(std::vector<float>(s.prob_a.data(), s.prob_a.data() + nr), prob);
  for (int k = 1; k <= s.nthresh; ++k)
    EXPECT_EQ(s.pmean_k(k), mean[static_cast<std::size_t>(k - 1)]);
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
