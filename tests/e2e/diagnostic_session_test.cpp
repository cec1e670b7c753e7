// Scripted sessions with the residual and diagnostic panels, the simplex
// progress plot after an unmuted fit, and the baseline rebinning dialogue.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "graphics/plot_checks.h"
#include "sim/simulate.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::count_text;
using test::has_text;
using test::run_zolka;
using test::TempDir;

// Three sites with seeing, sky and dwell columns.
sim::SimEvent three_sites() {
  sim::SimEvent ev;
  ev.event = "OB08777";
  ev.t0 = 4600.2;
  ev.te = 25;
  ev.u0 = 0.12f;
  ev.seed = 5;
  ev.columns = 6;
  ev.sites = {{'O', 300, 17.4f, 0.2f, 'I', 1.0f},
              {'Z', 150, 17.1f, 0.1f, 'I', 1.0f},
              {'K', 150, 17.6f, 0.3f, 'R', 1.3f}};
  return ev;
}

const char* const load = "D\n@OB08777\nF\n5 1\n";

TEST(DiagnosticSession, PanelsIntoPostScriptGifAndPngFiles) {
  TempDir dir;
  sim::write_event(three_sites(), dir.path().string(), "diagnostic_session_test");
  const auto r = run_zolka(
      std::string(load) + "MRN\nP\nmrn.ps\n\n\nGYZBA\nG\ngyzba.gif\n\n\nA\nB\naa.png/PNG\n\n",
      dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  for (const char* head : {" rplot **************** nloc 3 ndata 600", " eplot ****************",
                           " gplot ****************", " skyplot **************** 0",
                           " seeplot ****** 0", " fsfbplot **********"})
    EXPECT_EQ(count_text(out, head), 1) << head;
  EXPECT_EQ(count_text(out, " aaplot ****************"), 2);
  EXPECT_TRUE(has_text(out, "\"mrn.ps\"/PS 1 3 )"));
  EXPECT_TRUE(has_text(out, "\"gyzba.gif\"/GIF 1 5 )"));
  EXPECT_FALSE(has_text(out, "giza"));
  const std::string ps = test::file_bytes(dir.file("mrn.ps"));
  EXPECT_TRUE(test::complete_postscript(ps));
  EXPECT_GT(ps.size(), 200000u);
  EXPECT_TRUE(test::complete_gif(test::file_bytes(dir.file("gyzba.gif"))));
  // Every one of the five panels carries ink.
  const test::Picture p(dir.file("gyzba.gif"), true);
  ASSERT_EQ(p.height, 600);
  for (int k = 0; k < 5; ++k)
    EXPECT_GT(p.count(test::inked, 0, 120 * k, p.width - 1, 120 * k + 119), 2000) << "panel " << k;
  // The phase plot alone in a PNG file: the frame, the track and the points.
  const test::Picture aa(dir.file("aa.png"), false);
  EXPECT_EQ(aa.width, 800);
  EXPECT_GT(aa.count(test::inked), 20000);
  // The normalised-residual panel wrote its summary line.
  EXPECT_EQ(test::lines_of(dir.read("fort.21")).size(), 1u);
}

TEST(DiagnosticSession, UnmutedFitDrawsItsProgress) {
  TempDir dir;
  sim::write_event(three_sites(), dir.path().string(), "diagnostic_session_test");
  // Unmute the plot; every progress plot goes to the null device (asked the
  // first time, then the default) and is not drawn again. Spare blank lines
  // only show the menu.
  std::string script = "D\n@OB08777\nMUTE\nP\n\nF\n5 1\nN\n\n";
  for (int k = 0; k < 20; ++k) script += "\n\n";
  const auto r = run_zolka(script + "Q\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const int plots = count_text(r.output, " ** amoebaplot ********** ");
  EXPECT_GE(plots, 1);
  EXPECT_EQ(count_text(r.output, "PGBEGIN( 0, \"/NU\" 1 1 )"), plots);
  EXPECT_EQ(count_text(r.output, " Plot again ? [N] "), plots);
  EXPECT_TRUE(has_text(r.output, "P ... mute amoebaPlot 0"));
}

TEST(DiagnosticSession, RebinThenPlotLightCurveOverResiduals) {
  TempDir dir;
  sim::SimEvent ev = three_sites();
  ev.span = 1500;  // four years of survey baseline
  sim::write_event(ev, dir.path().string(), "diagnostic_session_test");
  const auto r = run_zolka(std::string(load) + "X\nB\nP\nN\n\nQ\nF\n5 1\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, " BASELINE REBINNING  Sites 3 Data 600\n"));
  EXPECT_TRUE(has_text(out, " S ... Sites to rebin 1 3 of 3\n"));
  EXPECT_TRUE(has_text(out, " B ... Bin < 7.0 d. Age > 0.0 yr. Outside 1.0 t_E\n"));
  EXPECT_EQ(count_text(out, " ** lcrebin( "), 3);
  EXPECT_EQ(count_text(out, " Move Site 2 "), 1);
  EXPECT_EQ(count_text(out, " Move Site 3 "), 2);
  // The report after rebinning has fewer points; MR on the null device; the fit.
  EXPECT_TRUE(has_text(out, " Total data 600=> "));
  EXPECT_FALSE(has_text(out, " Total data 600=> 600 "));
  EXPECT_TRUE(has_text(out, "PGBEGIN( 0, \"/NU\" 1 2 )"));
  EXPECT_EQ(count_text(out, " magplot ****************"), 1);
  EXPECT_EQ(count_text(out, " rplot ****************"), 1);
  EXPECT_EQ(count_text(out, " ** Fit 5.1 "), 2);
  EXPECT_FALSE(has_text(out, "FATAL"));
}

TEST(DiagnosticSession, RebinningRefusesBadSettingsAndRanges) {
  TempDir dir;
  sim::write_event(three_sites(), dir.path().string(), "diagnostic_session_test");
  // Without data: the report and menu only, and B changes nothing.
  auto r = run_zolka("X\nB\nQ\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_text(r.output, " BASELINE REBINNING  Sites 0 Data 0\n"));
  EXPECT_FALSE(has_text(r.output, "lcrebin"));
  // Letters ask again; zero and negative values are refused; a first site
  // outside 1..3 leaves the range; a last beyond 3 becomes 3.
  r = run_zolka(std::string(load) +
                    "X\nD\nabc\n0\nD\n-2\nA\n-1\nC\n-1\nO\nx\n-1\nS\n0 2\nS\n4 4\nS\n2 9\nZZ\nQ\n",
                dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  const std::size_t last = out.rfind(" BASELINE REBINNING");
  ASSERT_NE(last, std::string::npos);
  const std::string menu = out.substr(last);
  // The nine option lines, each with two leading blanks as in the S and BB menus.
  EXPECT_TRUE(has_text(menu,
                       "\n  S ... Sites to rebin 2 3 of 3\n  D ... Days/bin 7.0\n"
                       "  C ... CLIP 2.0 sigma\n  A ... AGE > 0.0 yr\n  O ... Outside 1.0 t_E ="));
  EXPECT_TRUE(has_text(menu, " days\n  P ... Plot lightcurve\n  T ... Time range on plot "));
  EXPECT_TRUE(
      has_text(menu, "\n  B ... Bin < 7.0 d. Age > 0.0 yr. Outside 1.0 t_E\n  Q ... Quit\n"));
  EXPECT_TRUE(has_text(out, "\n  S ... Sites to rebin 1 3 of 3\n"));
  EXPECT_FALSE(has_text(out, "lcrebin"));
}

TEST(DiagnosticSession, RebinnedSurveyFitsTheSameEvent) {
  const std::string real = test::real_data_dir();
  if (real.empty()) GTEST_SKIP() << "no real data";
  TempDir dir;
  std::filesystem::copy_file(real + "/OOB05086I.dat", dir.path() / "OOB05086I.dat");
  const auto r = run_zolka("D\nOOB05086I.dat\nF\n5 3\nX\nB\nQ\nF\n5 3\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  const std::size_t first = out.find(" Parameters:"), second = out.rfind(" Parameters:");
  ASSERT_NE(first, second);
  const auto before = test::parameter_listing(out, first),
             after = test::parameter_listing(out, second);
  for (const char* name : {"t0", "tE", "u0"}) {
    ASSERT_TRUE(before.count(name) && after.count(name)) << name;
    EXPECT_NEAR(after.at(name).first, before.at(name).first, before.at(name).second) << name;
  }
  // Fewer points: about half of the eight-year baseline merges.
  EXPECT_TRUE(has_text(out, " Total data 640=> "));
  EXPECT_FALSE(has_text(out, " Total data 640=> 640 "));
}

}  // namespace
}  // namespace zolka
