// Captions of the fit reports.
#include "fit/captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fit_fixture.h"
#include "core/print.h"
#include "core/state.h"
#include "model/current_site.h"
#include "model/startup.h"
#include "support/support.h"

namespace zolka {
namespace {

// Each case resets the state, sets a few fields and runs one caption builder on a starting string;
// builders append to that string, adding a blank only when it is not empty, so "b after A0" gives
// "A0=12.3 b=1.23". "sky out of range" with ksky = 7 leaves "x" unchanged.
TEST(Captions, Table) {
  // what labels a failing case, set changes the state after the reset, build appends the caption,
  // start is the string it begins from and want is the whole expected result.
  const struct {
    const char* what;
    std::function<void()> set;
    std::function<void(std::string&)> build;
    const char* start;
    const char* want;
  } cases[] = {
      {"b empty", [] { state().b0 = 1.234f; }, title_b, "", "b=1.23"},
      {"b after A0", [] { state().b0 = 1.234f; }, title_b, "A0=12.3", "A0=12.3 b=1.23"},
      {"q 0.001", [] { state().qpl = 0.001f; }, title_q, "", "q=0.001"},
      {"q 5e-5", [] { state().qpl = 0.00005f; }, title_q, "", "q=5.0E-05"},
      {"q 250", [] { state().qpl = 250; }, title_q, "", "q=250"},
      {"q 10", [] { state().qpl = 10; }, title_q, "", "q=10."},
      {"y0 0.05", [] { state().y0 = 0.05f; }, title_y0, "", "y0=0.050"},
      {"y0 -0.5", [] { state().y0 = -0.5f; }, title_y0, "", "y0=-0.50"},
      {"a0 1.0012", [] { state().a0 = 1.0012f; }, title_a0, "", "A0=1.00120"},
      {"a0 12.34", [] { state().a0 = 12.34f; }, title_a0, "", "A0=12.3"},
      {"a0 1", [] { state().a0 = 1; }, title_a0, "", "A0=1.000000"},
      {"x", [] { state().xpl = 1.23456f; }, title_x, "", "x=1.235"},
      {"sig0 f", [] { state().sigmag0 = 0.051f; }, title_sig0, "", "sig0=0.05"},
      {"event path",
       [] {
         // With no event name the caption falls back to the data file's name without its
         // directory: "/data/run/OOB08123I.dat" gives "OOB08123I.dat".
         state().event.clear();
         state().datfile = "/data/run/OOB08123I.dat";
       },
       title_event, "", "OOB08123I.dat"},
      {"event alias",
       [] {
         state().event = "OB-08-123";
         state().alias = "MB-08-055";
       },
       title_event, "", "OB-08-123 MB-08-055"},
      {"chi2site",
       [] {
         // Site 1's chi2 and degrees of freedom give the printed ratio: 812.4/567 = 1.43.
         state().chi2_l(1) = 812.4f;
         state().ndf_l(1) = 567;
       },
       [](std::string& t) { title_chi2site(t, 1); }, "", "Chi2=(812.4/567)=1.43"},
      {"lens",
       [] {
         // t0 is printed as hjd0 - mjd0 = 4567.80, and A0 = 10.04 is cut to three significant
         // digits, 10.0.
         ProgramState& s = state();
         s.mjd0 = 2450000;
         s.hjd0 = 2454567.8;
         s.te = 25;
         s.y0 = 0.1f;
         s.a0 = 10.04f;
       },
       title_lens, "", "t0=4567.80 te=25.00 y0=0.100 A0=10.0"},
      {"a0pm",
       [] {
         state().a0 = 12.34f;
         state().siga0 = 0.456f;
       },
       title_a0pm, "", "A0=12.3 +/- 0.46"},
      {"apm keeps its blanks and escapes",
       [] {
         state().a0 = 12.34f;
         state().siga0 = 0.456f;
       },
       title_apm, "", "A\\d0\\u= 12.3 \\(2233) 0.46"},
      {"deg", [] { state().apl = 1.5707964f; }, title_deg, "", "\\ga=90\\uo\\d"},
      {"deg negative", [] { state().apl = -2.5f; }, title_deg, "", "\\ga=-143\\uo\\d"},
      {"mag", [] { state().smag0 = 17.236f; }, title_mag, "", "m0=17.24"},
      {"u from x, y",
       [] {
         // u is the distance from the origin: sqrt(3^2 + 4^2) = 5.000.
         state().xpl = 3;
         state().ypl = 4;
       },
       title_u, "", "u=5.000"},
      {"priors (start values)", [] {}, title_pr, "",
       "Prior: logf=+/-0.10 logte=1.33+/-0.41 <logA0>=0.78"},
      {"prior f with a mean",
       [] {
         // A nonzero mean puts it before the "+/-", unlike the start values, which print
         // "logf=+/-0.10".
         state().avglogf = 0.1f;
         state().siglogf = 0.05f;
       },
       title_pr_f, "", "logf=0.10+/-0.05"},
      {"see", [] { state().ksee = 2; }, title_see, "", "ksee=mag"},
      {"sky off", [] {}, title_sky, "x", "x ksky=no"},
      {"sky out of range", [] { state().ksky = 7; }, title_sky, "x", "x"},
      {"planet with a detection",
       [] {
         // The planet caption joins q, u, the angle in degrees (1.5707964 rad gives 90), x, y, t,
         // f and the fitted delta chi2, 123.46 rounded to 123.5.
         ProgramState& s = state();
         s.qpl = 0.001f;
         s.xpl = 1;
         s.ypl = 0;
         s.upl = 1;
         s.apl = 1.5707964f;
         s.tpl = 4567.8f;
         s.fpl = 1.25f;
         s.dchi2fit = 123.46f;
       },
       title_planet, "",
       "q=0.001 u=1.000 \\ga=90\\uo\\d x=1.000 y=0.0 t=4567.80 f=1.250 "
       "\\gD\\gx\\u2\\d=123.5"},
  };
  // The reset keeps fields set by one case from leaking into the next.
  for (const auto& c : cases) {
    reset_state();
    c.set();
    std::string t = c.start;
    c.build(t);
    EXPECT_EQ(t, c.want) << c.what;
  }
}

// title_best picks its digits from the size of the value: -250.4 gives -250, 12.345 gives 12.3 and
// 1.234 gives 1.23; title_delchi2 also prints its caption, which the captured console shows.
TEST(Captions, BestAndThresholdArePrintedToo) {
  reset_state();
  test::CapturedConsole con;
  const struct {
    float d;
    const char* want;
  } cases[] = {{-250.4f, "best \\gD\\gx\\u2\\d=-250"},
               {12.345f, "best \\gD\\gx\\u2\\d=12.3"},
               {1.234f, "best \\gD\\gx\\u2\\d=1.23"}};
  for (const auto& c : cases) {
    state().dchi2fit = c.d;
    std::string t;
    title_best(t);
    EXPECT_EQ(t, c.want) << c.d;
  }
  std::string t;
  title_delchi2(t);
  EXPECT_EQ(t, "\\gD\\gx\\u2\\d=100");
  EXPECT_NE(con.output().find(" \\gD\\gx\\u2\\d=100\n"), std::string::npos);
}

TEST(Captions, SiteCaptionShowsItsErrorModelAndKeepsTheCurrentSite) {
  reset_state();
  test::store_sites(
      {test::exact_site(2454567.8, 20, 0.2f, 1, 0.2f, 20, 2454547.8, 2454587.8, 0.01f),
       test::exact_site(2454567.8, 20, 0.2f, 0.5f, 0.1f, 20, 2454547.8, 2454587.8, 0.01f)});
  ProgramState& s = state();
  s.site_l(2) = "LaSilla";
  // fb = 0.1 against fs = 0.5 gives the blend ratio b=0.20, syserr 0.003 shows as 0.30% and erbscl
  // as e=1.50.
  s.fs_l(2) = 0.5f;  // half site 1's source flux: m - m0 = -2.5 log10(2)
  s.fb_l(2) = 0.1f;
  s.syserr_l(2) = 0.003f;
  s.erbscl_l(2) = 1.5f;
  s.siglogf_l(2) = 0.1f;
  // Site 1 is made current first, so the test can check that the caption for site 2 leaves loc at
  // 1.
  setsite(1);
  std::string t;
  title_site(t, 2);
  EXPECT_EQ(t, "2 m-m0=-0.75 b=0.20 sig0=0.00 e=1.50 0.30% c=0.00 (logf=+/-0.10 ) LaSilla");
  EXPECT_EQ(s.loc, 1);
  test::CapturedConsole con;
  // Only two sites are stored, so site 3 prints the invalid-site message and throws FatalStop.
  EXPECT_THROW(title_site(t, 3), FatalStop);
  EXPECT_NE(con.output().find("** INVALID SITE title_site( 3 )"), std::string::npos);
}

// Two simulated sites of 300 and 150 points give the 450 data of every chi2 caption, with a
// point-lens model placed at the simulated t0, te and u0.
class Chi2Ladder : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    sim::SimEvent ev;
    ev.t0 = 4567.8;
    ev.te = 25;
    ev.u0 = 0.1f;
    ev.seed = 5;
    ev.sites = {{'O', 300, 17.2f, 0.3f, 'I', 1.0f}, {'Z', 150, 17.0f, 0.1f, 'I', 1.3f}};
    sim::store_event(ev);
    ProgramState& s = state();
    s.qpl = 0;
    s.hjd0 = 2454567.8;
    // t0 is kept as a float offset from mjd0, so it is derived from hjd0 here.
    s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
    s.te = 25;
    s.y0 = 0.1f;
    s.npfit = 5;
  }
  test::CapturedConsole con;
};

TEST_F(Chi2Ladder, FitsTheRungsOnceAndLeavesTheModelAndTheStack) {
  ProgramState& s = state();
  const int is = s.is;
  const double hjd0 = s.hjd0;
  const float te = s.te, y0 = s.y0;
  std::string t;
  title_chi2(t);
  // Two rungs for npfit = 5: the fits with 4 and 5 parameters.
  ASSERT_EQ(t.rfind("\\gx\\u2\\d/(450-5)=", 0), 0u) << t;
  // The two rung values are joined by a single '>', and the caption holds no blanks.
  EXPECT_EQ(std::count(t.begin(), t.end(), '>'), 1) << t;
  EXPECT_EQ(t.find(' '), std::string::npos) << t;
  EXPECT_NE(con.output().find(" STOW CHI2/( 450 -  4 ) ="), std::string::npos);
  EXPECT_NE(con.output().find(" FINAL CHI2/("), std::string::npos);
  EXPECT_EQ(s.is, is);
  EXPECT_EQ(s.hjd0, hjd0);
  EXPECT_EQ(s.te, te);
  EXPECT_EQ(s.y0, y0);
  EXPECT_EQ(s.npfit, 5);
  // The rung results are kept in the state for reuse by the next call.
  EXPECT_GT(s.chi2_4, 0);
  EXPECT_GT(s.chi2_5, 0);

  // Nothing changed: nothing is printed and the same caption comes back.
  con.clear();
  std::string again;
  title_chi2(again);
  EXPECT_EQ(again, t);
  EXPECT_EQ(con.output(), "");

  // A change of te beyond its threshold (0.0003 te) gives the reason and
  // recalculates.
  s.te = 26;
  std::string third;
  title_chi2(third);
  EXPECT_NE(con.output().find(" --------- RE-CALCULATE Chi^2 BECAUSE:"), std::string::npos);
  EXPECT_NE(con.output().find("   te 25.0 => 26.0 (-1.0/0.0078=-128)"), std::string::npos)
      << con.output();
}

// npfit = 1 is below the first rung: one chi2 over 450 - 1 and no STOW fits.
TEST_F(Chi2Ladder, FewParametersGiveOneValueWithoutFits) {
  state().npfit = 1;
  // Starting from "x" shows the caption appended after a blank.
  std::string t = "x";
  title_chi2(t);
  EXPECT_EQ(t.rfind("x \\gx\\u2\\d/(450-1)=", 0), 0u) << t;
  EXPECT_EQ(t.find("=>"), std::string::npos);
  EXPECT_EQ(con.output().find("STOW CHI2/( 450 -  4"), std::string::npos);
}

}  // namespace
}  // namespace zolka
