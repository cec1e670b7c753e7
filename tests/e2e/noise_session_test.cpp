// End-to-end: the error-scale grid (S) and the blend grid (BB) on a
// simulated two-site event, driven by scripted replies and plotted to the
// null device; both refused without data.
#include <gtest/gtest.h>

#include <string>

#include "sim/simulate.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::count_text;
using test::has_text;
using test::run_zolka;
using test::TempDir;

// A blended event with error bars 1.3 times too small and a baseline noise
// of 0.01 mag at site 1.
void write_noise_event(const TempDir& dir) {
  sim::SimEvent ev;
  ev.event = "OB08321";
  ev.t0 = 4600.3;
  ev.te = 22;
  ev.u0 = 0.1f;
  ev.seed = 4;
  ev.sites = {{'O', 250, 17.2f, 0.4f, 'I', 1.3f, 0.01f}, {'Z', 80, 17.0f, 0.1f, 'I', 1.0f, 0}};
  sim::write_event(ev, dir.path().string(), "zolka::sim::write_event in noise_session_test");
}

TEST(NoiseSession, SigmaGridWithBadRepliesThenATinyGridToTheNullDevice) {
  TempDir dir;
  write_noise_event(dir);
  // Load, fit; S: a negative mode, a range beyond 1e15, an unknown option, then
  // a 3 x 2 log-log grid drawn on the null device; quit S and the program.
  const auto r = run_zolka(
      "D\n@OB08321\nF\n5 1\nS\nL\n-1\nX\n0.5 -20\nW\nN\n3 2\nG\nN\n\nQ\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, " gridsigma ************ 330\n"));
  EXPECT_EQ(count_text(out, "** INVALID REPLY. :(((."), 2);
  EXPECT_EQ(count_text(out, "** Huh? Please try again. :(((."), 1);
  EXPECT_TRUE(has_text(out, "  LogLog Grid Nx Ny 3 2\n"));
  EXPECT_TRUE(has_text(out, " 2-D grid cpu"));
  EXPECT_TRUE(has_text(out, "PGBEGIN( 0, \"/NU\" 1 2 )"));
  EXPECT_TRUE(has_text(out, " prob contour: 0.3166368\n"));
  EXPECT_TRUE(has_text(out, " prob contour: 0.04573003\n"));
  EXPECT_TRUE(has_text(out, " prob contour: 0.002739445\n"));
  // The error-scale prior is on from start-up: its mean and width.
  EXPECT_TRUE(has_text(out, " log(f)= 0.0 +/- 0.1\n"));
  EXPECT_TRUE(has_text(out, "ZOLKA retired."));
  // The fit summaries: the fit's, then S's entry, final fits and exit.
  const std::string fort20 = dir.read("fort.20");
  EXPECT_EQ(count_text(fort20, "OB-08-321"), 4) << fort20;
}

TEST(NoiseSession, BlendGridPlotsAndPlotsAgain) {
  TempDir dir;
  write_noise_event(dir);
  const auto r = run_zolka("D\n@OB08321\nF\n5 1\nBB\nN\n4\nG\nN\n\nA\nN\n\nQ\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, " gridblend **************** 330\n"));
  EXPECT_TRUE(has_text(out, " Option L range -2.0 2.0\n"));
  // The first grid value is fitted twice, the first time as a warm start.
  EXPECT_EQ(count_text(out, " 1 / 4 its"), 2);
  EXPECT_EQ(count_text(out, " 4 / 4 its"), 1);
  EXPECT_TRUE(has_text(out, "     b(1- 2 ):"));
  EXPECT_TRUE(has_text(out, " adopt new split-gaussian blend prior: 0.0 0.01 100.0\n"));
  EXPECT_TRUE(has_text(out, " 1-sigma range of b=fb/fs:"));
  EXPECT_EQ(count_text(out, "PGBEGIN( 0, \"/NU\" 2 4 )"), 2);
  EXPECT_EQ(count_text(out, "  A ... plot Again\n"), 2);
  EXPECT_TRUE(has_text(out, " ** gridblend fini. 0 7\n"));
  EXPECT_TRUE(has_text(out, "ZOLKA retired."));
}

TEST(NoiseSession, NeitherGridRunsWithoutData) {
  TempDir dir;
  const auto r = run_zolka("S\nBB\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(has_text(r.output, "gridsigma"));
  EXPECT_FALSE(has_text(r.output, "gridblend"));
  EXPECT_TRUE(has_text(r.output, "ZOLKA retired."));
}

}  // namespace
}  // namespace zolka
