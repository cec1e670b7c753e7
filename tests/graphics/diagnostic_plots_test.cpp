// The residual and diagnostic panels and the simplex progress plot: their
// windows, the Gaussian test's staircase, the seeing range, the residual
// summary line, panels without data or without a sky column, and the
// progress plot's decades, label entry and single logarithm.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/state.h"
#include "fit/fit_fixture.h"
#include "fit/simplex.h"
#include "graphics/amoeba_plot.h"
#include "graphics/correlation_plots.h"
#include "graphics/device.h"
#include "graphics/pgplot.h"
#include "graphics/residual_plots.h"
#include "graphics/site_style.h"
#include "model/current_site.h"
#include "plot_checks.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::CapturedConsole;
using test::has_line;
using test::TempDir;

constexpr double hjd0 = 2454567.8;  // peak of the fixture event

// One site of 40 exact point-lens fluxes (tE 25 d, u0 0.3) with error bars
// 0.01, the model set to the same event; the plots' colours installed.
void exact_event() {
  test::store_sites({test::exact_site(hjd0, 25, 0.3f, 1, 0, 40, hjd0 - 50, hjd0 + 50, 0.01f)});
  test::set_model(hjd0, 25, 0.3f);
  test::no_priors();
  subsidiaries();
  siteicons();
}

// A panel of the plot menu on the null device.
class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_state();
    ASSERT_EQ(pgbegin(0, "/NULL", 1, 1), 1);
    pgkolors();
    state().csize = 1.5f;
  }
  void TearDown() override { pgclos(); }
  TempDir dir{true};  // eplot writes fort.21 into the working directory
  CapturedConsole con;
};

TEST(GaussianTest, FourResidualsGiveAStaircaseOfQuarters) {
  const float r[] = {-1.5f, -0.2f, 0.3f, 2.0f};
  std::vector<float> x, y;
  residual_staircase(4, r, 4, x, y);
  const std::vector<float> wantx = {-10, -1.5f, -1.5f, -0.2f, -0.2f, 0.3f, 0.3f, 2, 2, 10};
  const std::vector<float> wanty = {0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1};
  EXPECT_EQ(x, wantx);
  EXPECT_EQ(y, wanty);
}

TEST_F(Panel, NormalisedResidualsWithinTwoSigmaKeepMinusFiveToFive) {
  exact_event();
  ProgramState& s = state();
  s.datflx_t(7) += 0.015f;  // 1.5 sigma: still inside
  s.datfile = "exact.dat";
  s.ndfit = 40;
  s.npfit = 5;
  s.chi2fit = 2.25f;
  con.clear();
  eplot();
  const std::string out = con.output();
  EXPECT_NE(out.find(" y: -5.0 5.0\n"), std::string::npos) << out;
  // The summary line, read by its layout: the file, then I5, I3, F10.4,
  // F10.5, F8.2 and two F8.1.
  std::ifstream f("fort.21");
  std::string line;
  ASSERT_TRUE(std::getline(f, line));
  ASSERT_EQ(line.size(), 1 + 9 + 5 + 3 + 10 + 10 + 8 + 8 + 8) << line;
  EXPECT_EQ(line.substr(0, 10), " exact.dat");
  EXPECT_EQ(std::stoi(line.substr(10, 5)), 40);
  EXPECT_EQ(std::stoi(line.substr(15, 3)), 5);
  EXPECT_EQ(line.substr(18, 10), "    0.0000");
  EXPECT_EQ(line.substr(28, 10), "   1.00000");
  EXPECT_EQ(line.substr(38, 8), "    0.06");    // 2.25 / 35
  EXPECT_EQ(std::stod(line.substr(46, 8)), 0);  // the exact points: 0, or -0.0
  EXPECT_EQ(line.substr(54, 8), "     1.5");
}

TEST_F(Panel, AnOutlierWidensTheNormalisedResidualsWithAPad) {
  exact_event();
  state().datflx_t(20) -= 0.08f;  // -8 sigma; pad max(0.5, 0.05 x 8)
  con.clear();
  eplot();
  const std::string out = con.output();
  const std::size_t at = out.find(" y: ");
  ASSERT_NE(at, std::string::npos) << out;
  float ymn = 0, ymx = 0;
  std::istringstream(out.substr(at + 4)) >> ymn >> ymx;
  EXPECT_NEAR(ymn, -8.5f, 1e-4f);
  EXPECT_EQ(ymx, 5.0f);
}

TEST_F(Panel, SeeingAtTheTopOfTheRangeCountsAsAbove) {
  exact_event();
  ProgramState& s = state();
  s.seebot = 0.5f;
  s.seetop = 2.0f;
  for (int i = 1; i <= s.ndata; ++i) s.see_t(i) = i <= 10 ? 2.0f : (i <= 12 ? 0.5f : 1.2f);
  con.clear();
  seeplot();
  const std::string out = con.output();
  EXPECT_NE(out.find(" 28 70 % in valid seeing range  0.5 2.0\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 10 25 % above 2.0\n"), std::string::npos);
  EXPECT_NE(out.find(" 2 5 % below 0.5\n"), std::string::npos);
  EXPECT_EQ(s.ksee, 0);  // raised to 1 for the plot only
}

TEST_F(Panel, WithoutASkyColumnTheFrameIsDrawnAndTheReasonGiven) {
  exact_event();
  pgclos();
  const std::string png = dir.file("sky.png");
  ASSERT_EQ(pgbegin(0, "\"" + png + "\"/PNG", 1, 1), 1);
  pgkolors();
  con.clear();
  skyplot();
  pgend();
  EXPECT_TRUE(has_line(con.output(), " ** WARNING: no sky values in the data.")) << con.output();
  EXPECT_TRUE(has_line(con.output(), " window -1.0 1.0 -1.0 1.0")) << con.output();
  EXPECT_GT(test::Picture(png, false).count(test::inked), 5000);
}

TEST_F(Panel, ResidualsWithoutDataDrawTheDefaultWindow) {
  state().te = 20;
  con.clear();
  rplot();
  eplot();
  gplot();
  const std::string out = con.output();
  EXPECT_NE(out.find(" y: -0.05 0.05\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" y: -5.0 5.0\n"), std::string::npos);
  // The normalised-residual panel writes its summary line without data too,
  // read by its layout: I5, I3, F10.4, F10.5, F8.2 and two F8.1 after the
  // (blank) file name, with no residual to bound.
  std::ifstream f("fort.21");
  std::string line;
  ASSERT_TRUE(std::getline(f, line));
  ASSERT_EQ(line.size(), 1 + 5 + 3 + 10 + 10 + 8 + 8 + 8) << line;
  EXPECT_EQ(std::stoi(line.substr(1, 5)), state().ndfit);
  EXPECT_EQ(std::stoi(line.substr(6, 3)), state().npfit);
  EXPECT_EQ(line.substr(37, 16), "     0.0     0.0");
  EXPECT_FALSE(std::getline(f, line));
}

TEST(ProgressPlot, WindowIsEvenDecades) {
  struct Case {
    float lo, hi, ymn, ymx;
  };
  for (const Case& c : {Case{-2.3f, 1.0f, -4, 2}, Case{-0.5f, 0.5f, -2, 2}, Case{-4, 4, -6, 6},
                        Case{3.1f, 7.9f, 2, 8}}) {
    float ymn = 0, ymx = 0;
    progress_window(c.lo, c.hi, ymn, ymx);
    EXPECT_EQ(ymn, c.ymn) << c.lo;
    EXPECT_EQ(ymx, c.ymx) << c.hi;
  }
}

TEST(ProgressPlot, LabelsSitBeforeTheExtraIterationsOrAtTheFirstEntry) {
  EXPECT_EQ(progress_label_entry(30, 4), 24);
  EXPECT_EQ(progress_label_entry(5, 3), 1);
  EXPECT_EQ(progress_label_entry(2, 3), 1);
}

// A minimiser run on a quadratic bowl, for its history.
void bowl_run() {
  Mat1<float> p(3, 2);
  Vec1<float> y(3);
  const Objective f = [](const float* q) { return 100 + q[0] * q[0] + 4 * q[1] * q[1]; };
  const float start[3][2] = {{1, 1}, {1.5f, 1}, {1, 1.5f}};
  for (int v = 1; v <= 3; ++v) {
    p(v, 1) = start[v - 1][0];
    p(v, 2) = start[v - 1][1];
    y(v) = f(&start[v - 1][0]);
  }
  int iter = 200;
  amoeba(p, y, 3, 2, 2, 1e-5f, f, iter);
}

TEST(ProgressPlot, PlottingAgainReusesTheLogarithms) {
  test::fresh_state();
  ProgramState& s = state();
  s.muteamoeba = 1;
  bowl_run();
  const float hi1 = s.amohist(1, 2), rtol1 = s.amohist(1, 5);
  // Null device, plot again, the remembered device, no more.
  CapturedConsole con("N\nY\n\nN\n");
  amoebaplot();
  pgclos();
  EXPECT_EQ(test::count_text(con.output(), "PGBEGIN( 0, \"/NU\" 1 1 )"), 2) << con.output();
  EXPECT_FLOAT_EQ(s.amohist(1, 2), std::log10(hi1));
  EXPECT_FLOAT_EQ(s.amohist(1, 5), std::log10(rtol1));
  EXPECT_EQ(s.amokount, 1);
  EXPECT_FALSE(s.amolog);
  // A new run needs its logarithms again and counts as the second.
  bowl_run();
  CapturedConsole again("\nN\n");
  amoebaplot("Bowl");
  pgclos();
  EXPECT_EQ(s.amokount, 2);
}

TEST(ProgressPlot, CurveLabelsStandApartOnThePage) {
  // The labels of the four curves beyond the frame's right edge, one above
  // the other where the curves end close together, and the longest on the page.
  test::fresh_state();
  state().muteamoeba = 1;
  bowl_run();
  TempDir dir;
  const std::string file = dir.file("progress.png");
  CapturedConsole con("B\n\"" + file + "\"/PNG\n\n");
  amoebaplot();
  pgclos();
  const test::Picture p(file, false);
  ASSERT_EQ(p.width, 800);
  const int edge = test::right_edge(p, 200);
  ASSERT_GT(edge, p.width / 2);
  // Lines of text, apart by a blank row at least.
  EXPECT_EQ(test::text_runs(p, edge + 3, p.width - 1, 0, p.height - 1, 1).count, 4);
  EXPECT_EQ(test::page_ink(p, 3, 0.2f).edge, 0);
}

TEST(ProgressPlot, NothingWhileAnotherPlotIsOpen) {
  test::fresh_state();
  state().muteamoeba = 1;
  bowl_run();
  ASSERT_EQ(pgbegin(0, "/NULL", 1, 1), 1);
  CapturedConsole con("");
  amoebaplot();
  EXPECT_TRUE(pgqopen());
  EXPECT_TRUE(state().amolog);
  pgclos();
}

}  // namespace
}  // namespace zolka
