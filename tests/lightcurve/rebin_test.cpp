// Baseline rebinning of one site: the bin widths, the points that never
// merge, the weighted means, and a store and site table that stay consistent
// whatever sequence of sites is rebinned.
#include "lightcurve/rebin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/print.h"
#include "core/state.h"
#include "fit/fit_fixture.h"
#include "lightcurve/store.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::CapturedConsole;
using test::Pt;

constexpr double day0 = 2454000;  // HJD of day 0 of the fixtures

// n points one day apart from day `first`, flux 1 with error bar sig.
std::vector<Pt> daily(int first, int n, float sig = 0.01f) {
  std::vector<Pt> pts;
  for (int k = 0; k < n; ++k) pts.push_back({day0 + first + k, 1.0f, sig});
  return pts;
}

class Rebin : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_state();
    ProgramState& s = state();
    s.binday = 7;
    s.binyear = 0;
    s.binsigclip = 2;
    s.binte = 0;
    // A peak far from every fixture point.
    test::set_model(day0 + 5000, 20, 0.5f);
  }
  // Rebins site l, then normalises the times as the dialogue does.
  void rebin(int l) {
    lcrebin_l(l);
    timearray();
  }
  // The points of site l as (days after day0, flux).
  std::vector<std::pair<double, float>> site_points(int l) {
    const ProgramState& s = state();
    std::vector<std::pair<double, float>> p;
    for (int i = s.it1_l(l); i <= s.it2_l(l); ++i) p.push_back({s.hjd_t(i) - day0, s.datflx_t(i)});
    return p;
  }
  CapturedConsole con;
};

// The invariants of the store and the site table, and per site the sums that
// inverse-variance binning conserves: sum 1/sig^2 and sum f/sig^2.
struct Sums {
  double w = 0, wf = 0;
};
std::vector<Sums> check_consistent(const char* when) {
  SCOPED_TRACE(when);
  const ProgramState& s = state();
  std::vector<Sums> sums;
  EXPECT_EQ(s.it1_l(1), 1);
  EXPECT_EQ(s.it2_l(s.nloc), s.ndata);
  for (int l = 1; l <= s.nloc; ++l) {
    if (l > 1) {
      EXPECT_EQ(s.it1_l(l), s.it2_l(l - 1) + 1) << "site " << l;
    }
    EXPECT_EQ(s.ndat_l(l), s.it2_l(l) - s.it1_l(l) + 1) << "site " << l;
    Sums sum;
    for (int i = s.it1_l(l); i <= s.it2_l(l); ++i) {
      EXPECT_EQ(s.loc_t(i), l) << "point " << i;
      EXPECT_GT(s.sigflx_t(i), 0) << "point " << i;
      if (i > s.it1_l(l)) {
        EXPECT_LE(s.hjd_t(i - 1), s.hjd_t(i)) << "point " << i;
      }
      const double w = 1.0 / (double(s.sigflx_t(i)) * s.sigflx_t(i));
      sum.w += w;
      sum.wf += w * s.datflx_t(i);
    }
    sums.push_back(sum);
  }
  return sums;
}

TEST_F(Rebin, WithBinteZeroAgeAloneLimitsTheWidthAndTheLastPointStaysAlone) {
  test::store_sites({daily(0, 21)});
  rebin(1);
  // Bins start at days 0, 7 and 14 with the full width of 7 days (a
  // difference of exactly 7 is not inside); day 20, the newest, stays alone
  // although it lies within 7 days of day 14.
  const auto p = site_points(1);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_DOUBLE_EQ(p[0].first, 3);
  EXPECT_DOUBLE_EQ(p[1].first, 10);
  EXPECT_DOUBLE_EQ(p[2].first, 16.5);
  EXPECT_DOUBLE_EQ(p[3].first, 20);
  EXPECT_EQ(state().ndata, 4);
  // Seven equal error bars of 0.01 average to 0.01/sqrt(7).
  EXPECT_NEAR(state().sigflx_t(1), 0.01f / std::sqrt(7.0f), 1e-7);
}

TEST_F(Rebin, WidthRisesOverTheFirstDayBeyondTheAgeLimit) {
  // Points every 0.1 day over 3 days, bins of up to 0.45 days, an age limit
  // of one day: a point of age 1 + f may start a bin of 0.45 f days.
  std::vector<Pt> pts;
  for (int k = 0; k <= 30; ++k) pts.push_back({day0 + 0.1 * k, 1.0f, 0.01f});
  test::store_sites({pts});
  ProgramState& s = state();
  s.binday = 0.45f;
  s.binyear = 1 / 365.25f;
  rebin(1);
  // Full width for ages of 2 and more; day 1.5 (age 1.5) spans 0.225 days,
  // three points; from day 1.8 (age 1.2, width 0.09) on every point is alone.
  std::vector<double> want = {0.2, 0.7, 1.2, 1.6};
  for (int k = 18; k <= 30; ++k) want.push_back(0.1 * k);
  const auto p = site_points(1);
  ASSERT_EQ(p.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(p[k].first, want[k], 1e-6) << k;
}

TEST_F(Rebin, PointsNearThePeakAndOutsideTheClipAreNeverBinned) {
  // tE = 3 days, shorter than the bin width: the bin starting at day 21
  // (|x| = 3) could reach day 27 (|x| = 1) if only its first point decided.
  std::vector<Pt> pts = daily(0, 41);
  pts[6].flux = 1.5f;  // 50 sigma above the baseline
  test::store_sites({pts});
  ProgramState& s = state();
  test::set_model(day0 + 30, 3, 0.5f);
  s.binte = 1;
  rebin(1);
  // Days 0-5 | 6 (outside the clip) | 7-13 | 14-20 | 21-26 | 27 .. 33 one by
  // one | 34-36 (|x| from 1.33: width 2.3 days) | 37-39 | 40, the newest.
  std::vector<double> want = {2.5, 6, 10, 17, 23.5};
  for (int d = 27; d <= 33; ++d) want.push_back(d);
  for (double d : {35.0, 38.0, 40.0}) want.push_back(d);
  const auto p = site_points(1);
  ASSERT_EQ(p.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(p[k].first, want[k], 1e-6) << k;
  EXPECT_FLOAT_EQ(p[1].second, 1.5f);
}

TEST_F(Rebin, SinglePointBinsKeepTheirValuesAndEqualTimesMergeOnlyWithWidth) {
  // Two pairs of equal times: the older pair is a day and more old, the
  // newer pair within the last day, where the width is 0.
  std::vector<Pt> pts = {{day0, 1.0f, 0.01f},
                         {day0, 1.2f, 0.02f},
                         {day0 + 10.5, 0.9f, 0.01f},
                         {day0 + 10.5, 0.95f, 0.03f},
                         {day0 + 11, 1.0f, 0.01f}};
  test::store_sites({pts});
  ProgramState& s = state();
  s.binsigclip = 100;
  s.binyear = 1 / 365.25f;
  rebin(1);
  ASSERT_EQ(s.ndata, 4);
  // The old pair merges: weights 1/0.01^2 and 1/0.02^2.
  EXPECT_DOUBLE_EQ(s.hjd_t(1), day0);
  EXPECT_NEAR(s.datflx_t(1), (1.0f * 4 + 1.2f) / 5, 1e-6);
  EXPECT_NEAR(s.sigflx_t(1), 0.02f / std::sqrt(5.0f), 1e-7);
  // Half a day old: width 0, so equal times stay apart, unchanged.
  EXPECT_DOUBLE_EQ(s.hjd_t(2), day0 + 10.5);
  EXPECT_FLOAT_EQ(s.datflx_t(2), 0.9f);
  EXPECT_FLOAT_EQ(s.sigflx_t(2), 0.01f);
  EXPECT_DOUBLE_EQ(s.hjd_t(3), day0 + 10.5);
  EXPECT_FLOAT_EQ(s.datflx_t(3), 0.95f);
  EXPECT_FLOAT_EQ(s.sigflx_t(3), 0.03f);
}

TEST_F(Rebin, WithoutADwellColumnABinOfMPointsGetsDwellMinusM) {
  test::store_sites({daily(0, 8)});
  ProgramState& s = state();
  for (int i = 1; i <= s.ndata; ++i) s.dwell_t(i) = -1;
  rebin(1);
  ASSERT_EQ(s.ndata, 2);
  EXPECT_FLOAT_EQ(s.dwell_t(1), -7);
  EXPECT_FLOAT_EQ(s.dwell_t(2), -1);
}

TEST_F(Rebin, RebinningSiteOneOfThreeMovesSitesTwoAndThree) {
  test::store_sites({daily(0, 30), daily(5, 10, 0.02f), daily(2, 12, 0.03f)});
  const auto site2 = site_points(2), site3 = site_points(3);
  con.clear();
  rebin(1);
  const ProgramState& s = state();
  EXPECT_EQ(s.ndat_l(1), 6);  // 0-6, 7-13, 14-20, 21-27, 28, 29
  EXPECT_EQ(site_points(2), site2);
  EXPECT_EQ(site_points(3), site3);
  const std::string out = con.output();
  EXPECT_NE(out.find(" Move Site 2 ( 31 40 )=>( 7 16 ) ndat 10 => 10 S2\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find(" Move Site 3 ( 41 52 )=>( 17 28 ) ndat 12 => 12 S3\n"), std::string::npos);
  EXPECT_NE(out.find(" Total data 52=> 28 scrunch 1.857143\n"), std::string::npos);
  check_consistent("after site 1");
  // The last site moves nothing.
  con.clear();
  rebin(3);
  EXPECT_EQ(con.output().find("Move Site"), std::string::npos);
}

TEST_F(Rebin, AnySequenceOfRebinningKeepsStoreAndSiteTableConsistent) {
  std::vector<Pt> a = daily(0, 60), b = daily(3, 45, 0.02f), c = daily(1, 50, 0.015f);
  // Unequal error bars and fluxes, so that the weighted sums say something.
  for (std::size_t k = 0; k < a.size(); ++k) {
    a[k].sig = 0.01f + 0.001f * (k % 5);
    a[k].flux = 1 + 0.002f * (k % 3);
  }
  test::store_sites({a, b, c});
  const std::vector<Sums> before = check_consistent("loaded");
  ProgramState& s = state();
  const int order[] = {2, 1, 3, 1, 2, 2, 3};
  const float width[] = {3, 7, 2, 20, 9, 40, 1};
  for (int k = 0; k < 7; ++k) {
    s.binday = width[k];
    rebin(order[k]);
    const std::vector<Sums> now = check_consistent("in the sequence");
    for (int l = 0; l < 3; ++l) {
      EXPECT_NEAR(now[l].w, before[l].w, 2e-5 * before[l].w) << "step " << k << " site " << l + 1;
      EXPECT_NEAR(now[l].wf, before[l].wf, 2e-5 * before[l].wf) << "step " << k;
    }
  }
  EXPECT_LT(s.ndata, 60 + 45 + 50);
}

TEST_F(Rebin, RefusedSitesAndWidthsChangeNothing) {
  test::store_sites({daily(0, 20), daily(0, 20)});
  ProgramState& s = state();
  const auto site1 = site_points(1);
  con.clear();
  lcrebin_l(3);
  EXPECT_NE(con.output().find(" ** ERROR in lcrebin.  Site  3 outside 1 - 2\n"), std::string::npos)
      << con.output();
  lcrebin_l(0);
  s.binday = 0;
  lcrebin_l(1);
  EXPECT_NE(con.output().find(" ** WARNING: binday must be positive.\n"), std::string::npos);
  EXPECT_EQ(s.ndata, 40);
  EXPECT_EQ(site_points(1), site1);
}

}  // namespace
}  // namespace zolka
