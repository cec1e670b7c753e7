// Fits of a finite source: the radius freed on top of the other parameters
// (RF), its uncertainty from the covariance, the summary line's last column,
// the peak magnification and the per-site magnifications the plots show, and
// the real high-magnification event KB08310.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "fit/badness.h"
#include "fit/captions.h"
#include "fit/covariance.h"
#include "fit/fit_drivers.h"
#include "fit/fit_fixture.h"
#include "fit/guess.h"
#include "fit/packing.h"
#include "fit/prediction.h"
#include "lens/finite_point.h"
#include "lens/planet_geometry.h"
#include "lens/point_images.h"
#include "lens/point_lens.h"
#include "lightcurve/ingest.h"
#include "model/current_site.h"
#include "model/photometry.h"
#include "numeric/angles.h"
#include "support/support.h"

namespace zolka {
namespace {

// The lens passes over a source disk of radius 0.06 (u0 = 0.02), which a
// follow-up site samples densely across the 3.6 days of the crossing; the
// survey site holds the wings and the baseline.
sim::SimEvent crossing() {
  sim::SimEvent ev;
  ev.t0 = 4567.8;
  ev.te = 30;
  ev.u0 = 0.02f;
  ev.rho = 0.06f;
  ev.seed = 11;
  ev.sites = {{'O', 400, 17.2f, 0.2f, 'I', 1.0f}, {'Z', 600, 17.0f, 0.1f, 'I', 1.0f}};
  return ev;
}

// chi2/(n - k) of the points within `half` days of the peak, for the current
// model (k = npfit).
double peak_chi2_per_dof(double half) {
  ProgramState& s = state();
  newpredat();
  double sum = 0;
  int n = 0;
  for (int i = 1; i <= s.ndata; ++i) {
    if (std::fabs(s.hjd_t(i) - s.hjd0) > half) continue;
    const double e = etaflx_i(i);
    sum += e * e;
    ++n;
  }
  return sum / std::max(n - s.npfit, 1);
}

// What the plots draw for a disk: the model curve's magnification (diskcalc)
// and the star's magnification with its slope (star_slope). References: a
// uniform disk centred on the lens is magnified sqrt(rho^2 + 4)/rho exactly;
// far from the lens the disk is the point source to (rho/u)^2 (Paczynski's
// A and dA/du, in double precision here); a point source is left to lcalc.
TEST(FiniteFit, PlottedMagnificationsOfADisk) {
  test::CapturedConsole console;
  reset_state();
  ProgramState& s = state();
  s.qpl = 0;
  s.resize(4);
  s.rho = 0.01f;
  const float xs[] = {0, 0.5f};
  diskcalc(2, xs, 0);
  const double centre = std::sqrt(0.01 * 0.01 + 4) / 0.01;
  EXPECT_NEAR(s.a_t(1), centre, 1e-5 * centre);
  const double u = 0.5;
  const double apoint = (u * u + 2) / (u * std::sqrt(u * u + 4));
  const double dpoint = -8 / (u * u * std::pow(u * u + 4, 1.5));
  const double tol = 1e-3;  // the disk's (rho/u)^2 correction is 4e-4
  EXPECT_NEAR(s.a_t(2), apoint, tol * apoint);
  float a = 0, d = 0;
  star_slope(0.5f, 0, a, d);
  EXPECT_NEAR(a, apoint, tol * apoint);
  EXPECT_NEAR(d, dpoint, tol * std::fabs(dpoint));
  star_slope(-0.5f, 0, a, d);  // A is even in u, its slope odd
  EXPECT_NEAR(d, -dpoint, tol * std::fabs(dpoint));
  s.a_t(1) = 7;
  s.rho = 0;
  diskcalc(1, xs, 0);
  EXPECT_EQ(s.a_t(1), 7);
}

// The simulated crossing comes back from a 5-parameter fit with rho freed,
// started from the point-lens guess and a radius twice too small; the
// covariance lists rho with an uncertainty that covers the truth, and the
// summary line ends with it.
TEST(FiniteFit, RadiusImpactParameterAndTimescaleComeBack) {
  test::CapturedConsole console;
  test::TempDir dir(true);
  const sim::SimEvent ev = crossing();
  reset_state();
  sim::store_event(ev);
  ProgramState& s = state();
  s.qpl = 0;
  s.event = "OB-08-123";
  guesslens();
  s.rho = 0.03f;
  s.fitrho = true;
  fitloops(5, 2);
  EXPECT_EQ(s.rhoslot, 4);  // t0, te, A0 and then log rho
  chi2calc(s.chi2fit, s.ndfit);
  covcalc();
  // Gaussian noise with the reported error bars: chi2 per degree of freedom
  // near 1 (6 parameters and the other site's two fluxes).
  EXPECT_NEAR(s.chi2fit / (s.ndata - 8), 1.0, 0.15);
  ASSERT_EQ(s.ncovdim, 2 * s.nloc + 4);
  EXPECT_EQ(s.name_p(4), "rho");
  EXPECT_EQ(s.par_p(4), s.rho);
  EXPECT_GT(s.sigrho, 0);
  EXPECT_EQ(s.sigrho, s.sig_p(4));
  EXPECT_NEAR(s.rho, ev.rho, 4 * s.sigrho);
  EXPECT_NEAR(s.rho, ev.rho, 0.05 * ev.rho);
  EXPECT_NEAR(s.y0, ev.u0, 4 * s.sigy0);
  EXPECT_NEAR(s.te, ev.te, 4 * s.sigte);
  EXPECT_NEAR(s.hjd0, 2450000 + ev.t0, 4 * s.sigt0);
  // The fluxes follow rho in the covariance: site 1's are at 5 and 6.
  EXPECT_EQ(s.name_p(5), "fs(" + s.site_l(1) + ")");
  EXPECT_EQ(s.sigfs, s.sig_p(5));

  // The summary line: the point-source columns, then rho.
  const float rho = s.rho;
  s.npfit = 3;
  fitsummary(20);
  const std::vector<std::string> lines = test::lines_of(dir.read("fort.20"));
  ASSERT_EQ(lines.size(), 1u);
  std::vector<std::string> words;
  for (std::istringstream w(lines[0]); w >> words.emplace_back();) {
  }
  words.pop_back();
  ASSERT_EQ(words.size(), 7u) << lines[0];
  EXPECT_EQ(words[0], "OB-08-123");
  EXPECT_NEAR(std::stod(words[6]), rho, 5e-5 * rho) << lines[0];
  EXPECT_EQ(s.rho, rho);
}

// A held radius stays where it is: RF off packs no slot for it, and the
// covariance has no rho entry (but the disk's derivatives).
TEST(FiniteFit, HeldRadiusIsNotFitted) {
  test::CapturedConsole console;
  reset_state();
  sim::store_event(crossing());
  ProgramState& s = state();
  s.qpl = 0;
  guesslens();
  s.rho = 0.03f;
  fitloops(5, 1);
  EXPECT_EQ(s.rhoslot, 0);
  EXPECT_EQ(s.rho, 0.03f);
  covcalc();
  EXPECT_EQ(s.ncovdim, 2 * s.nloc + 3);
  EXPECT_EQ(s.sigrho, 0);
  EXPECT_GT(s.sigy0, 0);
}

// The mean of Paczynski's A over a source disk of radius rho with linear
// limb darkening c whose centre lies u < rho from the lens, by brute force:
// the midpoint rule in polar coordinates about the lens (area element
// r dr dphi, so the integrand A(r) r = (r^2 + 2)/sqrt(r^2 + 4) is smooth),
// each ray from the lens to the limb in n equal steps. The darkening's
// square root at the limb limits it to about n^-1.5 relative.
double brute_disk(double u, double rho, double c, int n = 2000) {
  double num = 0, den = 0;
  for (int k = 0; k < n; ++k) {
    const double phi = (k + 0.5) * 2 * std::numbers::pi / n;
    const double b = u * std::cos(phi);
    const double rlimb = b + std::sqrt(b * b + rho * rho - u * u);
    const double dr = rlimb / n;
    for (int j = 0; j < n; ++j) {
      const double r = (j + 0.5) * dr;
      const double d2 = r * r - 2 * r * b + u * u;  // squared distance to the disk's centre
      const double w = 1 - c * (1 - std::sqrt(std::max(0.0, 1 - d2 / (rho * rho))));
      num += w * (r * r + 2) / std::sqrt(r * r + 4) * dr;
      den += w * r * dr;
    }
  }
  return num / den;
}

// The crossing's model at the simulated truth, with limb darkening 0.6 at
// site 1 and none at site 2, its fluxes fitted and rho among the fitted
// parameters of the covariance.
void crossing_at_truth() {
  const sim::SimEvent ev = crossing();
  reset_state();
  sim::store_event(ev);
  ProgramState& s = state();
  s.qpl = 0;
  s.hjd0 = 2450000 + ev.t0;
  s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
  s.te = ev.te;
  s.y0 = ev.u0;
  s.rho = ev.rho;
  s.fitrho = true;
  s.ld_l(1) = 0.6f;
  s.ld_l(2) = 0;
  // The covariance's places of t0, tE and u0, as every fit leaves them.
  s.kpar(3) = 1;
  s.kpar(4) = 2;
  s.kpar(5) = 3;
  fitfsfb();
  setsite(1);
}

// The peak magnification of a source disk that the lens lies inside (u0 =
// 0.02, rho = 0.06) is the disk's at u0, well below the point source's (50),
// in the model, in the titles and in its uncertainty; the uncertainty comes
// from the covariance of u0 and rho through the slopes of the disk's
// magnification. Reference slopes: five-point differences of the disk
// routine at a step ten times the covariance's.
TEST(FiniteFit, PeakMagnificationOfADisk) {
  test::CapturedConsole console;
  crossing_at_truth();
  ProgramState& s = state();
  subsidiaries();
  const double rho = s.rho, u0 = s.y0, c1 = 0.6;
  const double tol = 1e-4;  // the brute-force mean's limb error, relative
  const double peak = brute_disk(u0, rho, c1);
  EXPECT_NEAR(s.a0, peak, tol * peak);
  EXPECT_LT(s.a0, 0.8f * atotl(s.y0));
  // The title shows three significant digits: within half the last.
  std::string t;
  title_a0(t);
  ASSERT_EQ(t.substr(0, 3), "A0=") << t;
  EXPECT_NEAR(std::stod(t.substr(3)), peak, 0.5 * std::pow(10, std::floor(std::log10(peak)) - 2))
      << t;

  chi2calc(s.chi2fit, s.ndfit);
  covcalc();
  ASSERT_EQ(s.name_p(3), "u0");
  ASSERT_EQ(s.name_p(4), "rho");
  ASSERT_GT(s.sigy0, 0);
  ASSERT_GT(s.sigrho, 0);
  const auto slope = [](auto f, double x, double h) {
    return (f(x - 2 * h) - 8 * f(x - h) + 8 * f(x + h) - f(x + 2 * h)) / (12 * h);
  };
  const double h = 1e-3 * rho;
  const double gu = slope([&](double u) { return fspl_disk(u, rho, c1); }, u0, h);
  const double gr = slope([&](double r) { return fspl_disk(u0, r, c1); }, rho, h);
  const double su = s.sig_p(3), sr = s.sig_p(4), r = s.cov_pp(3, 4);
  const double ref = std::sqrt(gu * gu * su * su + 2 * gu * gr * r * su * sr + gr * gr * sr * sr);
  EXPECT_NEAR(s.siga0, ref, 1e-3 * ref);
  const double point = std::fabs(dpspl(s.y0)) * s.sigy0;
  EXPECT_GT(std::fabs(s.siga0 - point), 0.2 * s.siga0) << point;
}

// Each data point's magnification, as the residuals, error bars and phase
// plot show it, is the disk's with the limb darkening of the point's own
// site: two points inside the crossing, one of each site, against the
// brute-force mean; the site-1 coefficient would be wrong by more than the
// tolerance for the site-2 point, and site 2's for the site-1 point.
TEST(FiniteFit, DataPointsUseTheirOwnSitesLimbDarkening) {
  test::CapturedConsole console;
  crossing_at_truth();
  ProgramState& s = state();
  newpredat();
  xcalc();
  diskcalc_data(s.ndata);
  const double tol = 1e-4;  // the brute-force mean's limb error, relative
  for (int l = 1; l <= 2; ++l) {
    // The site's point nearest the disk's centre, where the darkening
    // matters most.
    const auto u_of = [&](int k) {
      const double tau = (s.hjd_t(k) - s.hjd0) / s.te;
      return std::sqrt(tau * tau + double(s.y0) * s.y0);
    };
    int i = s.it1_l(l);
    for (int k = s.it1_l(l); k <= s.it2_l(l); ++k)
      if (u_of(k) < u_of(i)) i = k;
    ASSERT_LT(u_of(i), 0.5 * s.rho) << "site " << l;
    const double u = u_of(i);
    const double own = brute_disk(u, s.rho, s.ld_l(l));
    const double other = brute_disk(u, s.rho, s.ld_l(3 - l));
    SCOPED_TRACE("site " + std::to_string(l) + " u " + std::to_string(u));
    EXPECT_GT(std::fabs(own - other), 10 * tol * own);
    EXPECT_NEAR(preamp_i(i), own, tol * own);
    EXPECT_NEAR(s.a_t(i), own, tol * own);
    EXPECT_FLOAT_EQ(premag_i(i), s.smag0 + blendmag(preamp_i(i), s.b0));
    EXPECT_FLOAT_EQ(preflx_i(i), s.fs * preamp_i(i) + s.fb);
  }
}

// Loads KB08310's list from the real-data folder copied into dir; false when
// the folder is absent.
bool load_kb08310(const test::TempDir& dir) {
  const std::string real = test::real_data_dir();
  if (real.empty()) return false;
  for (const auto& e : std::filesystem::directory_iterator(real))
    if (e.path().filename().string().find("KB08310") != std::string::npos)
      std::filesystem::copy_file(e.path(), dir.path() / e.path().filename());
  reset_state();
  return loaddata("@KB08310");
}

// -2 ln L with every site's source and blend flux solved.
float badness_with_fluxes() {
  ProgramState& s = state();
  s.npfit = 5;
  float bof = 0;
  int nd = 0, np = 0;
  badness(bof, nd, np);
  return bof;
}

// KB08310 (MOA-2008-BLG-310; Janczak et al. 2010: tE = 11.14 d, u0 = 0.0030,
// rho = 0.00493, from a fit with its sub-Saturn planet, q = 3.3e-4 at
// s = 1.085, whose central caustic shapes the peak): the lens crosses the
// source's disk at the peak. The point source puts u0 far inside the disk
// (0.0002) and misses the peak's shape; with rho free the single lens takes
// u0 and rho to the published scale with the published ratio rho/u0 (the
// peak's shape fixes it), at a chi-square per degree of freedom near the
// peak well below the point source's. Without the planet both come out
// about 1.5 times the published values: these files hold no point within
// 0.06 d of the peak (the lens's passage over the disk), so u0 and rho are
// set by the wings, where the planet's caustic adds light that the disk
// takes up (the published lens without the planet is 270 worse in -2 ln L,
// with it better than this fit: the next test).
TEST(FiniteFit, RealEventKB08310) {
  test::CapturedConsole console;
  test::TempDir dir(true);
  if (test::real_data_dir().empty()) GTEST_SKIP() << "no real data";
  ASSERT_TRUE(load_kb08310(dir));
  ProgramState& s = state();
  s.qpl = 0;
  guesslens();
  fitloops(5, 3);
  const double window = 0.3;  // days either side of the peak, about 5 rho tE
  const double point = peak_chi2_per_dof(window);
  const float y0point = s.y0;

  s.rho = 0.01f;
  s.fitrho = true;
  fitloops(5, 3);
  const double disk = peak_chi2_per_dof(window);
  RecordProperty("u0_point", std::to_string(y0point));
  RecordProperty("te", std::to_string(s.te));
  RecordProperty("u0", std::to_string(s.y0));
  RecordProperty("rho", std::to_string(s.rho));
  RecordProperty("peak_chi2_point", std::to_string(point));
  RecordProperty("peak_chi2_disk", std::to_string(disk));
  EXPECT_LT(y0point, 0.1 * 0.0030);
  EXPECT_NEAR(s.rho / s.y0, 0.00493 / 0.0030, 0.25 * 0.00493 / 0.0030);
  EXPECT_NEAR(s.y0, 0.0030, 0.6 * 0.0030);
  EXPECT_NEAR(s.rho, 0.00493, 0.6 * 0.00493);
  EXPECT_NEAR(s.te, 11.14, 0.1 * 11.14);
  EXPECT_LT(disk, 0.5 * point) << "point " << point << " disk " << disk;
}

// KB08310's published lens (tE 11.14 d, u0 0.0030, rho 0.00493) is far
// worse on these files than the best single-lens disk without its planet,
// and far better with it: the planet of q = 3.3e-4 at the published
// separation 1.085 (or its close twin 1/1.085), at the best of 72 azimuths,
// takes that lens, with only t0 and the fluxes refitted, below the best
// single-lens disk (the files miss the peak itself, covered by sites not in
// them, so the single lens is free to trade u0 and rho against the wings).
// The lens plane, the units of rho and the time frame all enter: a fault in
// any of them leaves the published model far from the data.
TEST(FiniteFit, RealEventKB08310PublishedPlanetFitsThePeak) {
  test::CapturedConsole console;
  test::TempDir dir(true);
  if (test::real_data_dir().empty()) GTEST_SKIP() << "no real data";
  ASSERT_TRUE(load_kb08310(dir));
  ProgramState& s = state();
  s.qpl = 0;
  guesslens();
  fitloops(5, 3);
  s.rho = 0.01f;
  s.fitrho = true;
  fitloops(5, 3);
  const float disk = badness_with_fluxes();

  s.fitrho = false;
  s.y0 = 0.0030f;
  s.te = 11.14f;
  s.rho = 0.00493f;
  fitloops(2, 2);  // the baseline and t0
  const float published = badness_with_fluxes();
  // On these files the single lens prefers u0 and rho 1.5 times larger: the
  // published lens without its planet is 271 worse.
  EXPECT_GT(published - disk, 200) << "published " << published << " disk " << disk;

  s.qpl = 3.3e-4f;
  for (const float sep : {1.085f, 1 / 1.085f}) {
    float best = 0;
    for (int k = 0; k < 72; ++k) {
      setplua(sep, deg2rad(5.0f * static_cast<float>(k)));
      const float b = badness_with_fluxes();
      if (k == 0 || b < best) best = b;
    }
    // The planet gains 292 (wide) and 290 (close) over the same lens
    // without it and ends 21 (wide) and 18 (close) below the best disk.
    EXPECT_GT(published - best, 200) << "s " << sep;
    EXPECT_LT(best, disk) << "s " << sep << " planet " << best << " disk " << disk;
  }
}

}  // namespace
}  // namespace zolka
