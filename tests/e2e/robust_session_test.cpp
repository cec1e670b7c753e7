// Scripted sessions on the faults a script or a slip of the keyboard used to
// meet: empty fields in replies, a failed load, absurd time zones and
// parameters, list names, commands not built yet, the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::count_text;
using test::has_text;
using test::run_zolka;
using test::TempDir;

// The simulated example event OB-08-123 (three sites) copied into dir.
void copy_example(const TempDir& dir) {
  const fs::path from = fs::path(ZOLKA_SOURCE_DIR) / "examples" / "ob08123";
  for (const auto& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
}

// The part of the output after the last occurrence of text (empty when absent).
std::string after_last(const std::string& out, const std::string& text) {
  const std::size_t at = out.rfind(text);
  return at == std::string::npos ? std::string() : out.substr(at + text.size());
}

// tbeg and tend of the last menu's " T ... Time range:" line.
std::pair<double, double> time_range(const std::string& out) {
  std::istringstream w(after_last(out, " T ... Time range:"));
  double tbeg = 0, tend = 0;
  w >> tbeg >> tend;
  return {tbeg, tend};
}

TEST(RobustSession, LoadFitAndReplies) {
  TempDir dir;
  copy_example(dir);
  // "@./OB08123": the dot of the directory is no extension, so the list is
  // found as OB08123.lis. ",2" keeps the parameter count (5) and sets 2 loops.
  const auto r = run_zolka("D\n@./OB08123\nF\n5 3\nF\n,2\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, " sites 3 total data points: 850")) << out.substr(0, 3000);
  // The initial guess shows the parameters it ends with.
  const std::string guess = after_last(out, " guesslens final parameters:\n");
  EXPECT_EQ(guess.rfind("   t0=", 0), 0u) << guess.substr(0, 200);
  EXPECT_LT(guess.find(" *********************************"), guess.find(" reference mjd0"));
  EXPECT_TRUE(has_text(out, " Fit parameters 5 loops 3"));
  EXPECT_TRUE(has_text(out, " Fit parameters 5 loops 2"));
  // Restarts of a converged fit give the same -2lnL to its last digits:
  // the peak time does not move by the rounding of a 32-bit t0.
  EXPECT_FALSE(has_text(out, "THIS IS NOT THE BEST FIT")) << out;
}

TEST(RobustSession, AFailedLoadKeepsTheOldData) {
  TempDir dir;
  copy_example(dir);
  const auto r = run_zolka("D\n@OB08123\nD\nOB08132\n\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, " ** WARNING -- No data.  :((("));
  EXPECT_TRUE(has_text(out, " ** Keeping the old data: 850 points from @OB08123"));
  const std::string menu = after_last(out, "ZOLKA menu:");
  EXPECT_TRUE(has_text(menu, " D ... Data: 850 @OB08123 OB-08-123")) << menu;
  EXPECT_TRUE(has_text(menu, " C ... Chi2(x,y|q)"));
}

TEST(RobustSession, TimeWindowAndMenuCaption) {
  TempDir dir;
  copy_example(dir);
  // A blank reply in T still turns the start-up window -5, 0 (in units of
  // twin about t0) into days; a later fit then leaves it where it is.
  const auto r = run_zolka("D\n@OB08123\nT\n\n\nF\n5 1\n\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  const std::size_t t = out.find("HJD0-MJD0 =");
  ASSERT_NE(t, std::string::npos);
  const auto [tbeg1, tend1] = time_range(out.substr(0, out.find(" Fit parameters 5 loops 1")));
  EXPECT_GT(tbeg1, 4000);
  EXPECT_EQ(tend1, 0);
  const auto [tbeg2, tend2] = time_range(out);
  EXPECT_EQ(tbeg2, tbeg1);
  // The fit changed the model: the next menu says so once, not twice.
  const std::string last = after_last(out, " Fit parameters 5 loops 1");
  EXPECT_EQ(count_text(last, "RE-CALCULATE Chi^2 BECAUSE:"), 1) << last;
}

TEST(RobustSession, AbsurdValuesAreRefused) {
  TempDir dir;
  copy_example(dir);
  // A time zone of 3000000 hours; a te of 1e-30 (every chi-square NaN); a
  // y0 of 1e-30 (an infinite A0); a site offset m-m0 of -100 (an infinite
  // blend ratio). Each is refused and the session goes on.
  const auto r = run_zolka("D\n@OB08123\nTZ\n3000000\n\nE\nTE\n1e-30\nY0\n1e-30\n2\nM\n-100\n\n\n",
                           dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, " ** INVALID time zone 3000000 : the offset must lie in -24 .. 24"));
  EXPECT_FALSE(has_text(out, "Year out of range"));
  EXPECT_EQ(count_text(out, " ** INVALID: that value makes the model non-finite."), 3) << out;
  for (const char* bad : {"NaN", "Infinity", "-9223372036854775808", "FATAL"})
    EXPECT_FALSE(has_text(out, bad)) << bad;
  EXPECT_TRUE(has_text(out, "End of input"));
}

TEST(RobustSession, AFailedDeviceOffersTheNullDeviceNext) {
  // A device that cannot open: the next default is N, so the script's blank
  // line opens the null device instead of asking the same question forever.
  TempDir dir;
  const auto r = run_zolka("M\nB\n/NOSUCH\n\n\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, "** FAILED TO OPEN PLOT."));
  EXPECT_TRUE(has_text(out, " PGSTART device type (H=help) [N] "));
  EXPECT_TRUE(has_text(out, "PGBEGIN( 0, \"/NU\""));
  EXPECT_TRUE(has_text(out, "End of input"));
}

TEST(RobustSession, CommandLine) {
  TempDir dir;
  const auto help = run_zolka("", dir.path(), "", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: zolka", 0), 0u) << help.output;
  EXPECT_TRUE(has_text(help.output, "README.md"));
  EXPECT_FALSE(has_text(help.output, "ZOLKA menu"));
  const auto version = run_zolka("", dir.path(), "", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "zolka 2011-Jun-22\n");
  const auto bad = run_zolka("", dir.path(), "", "--frobnicate");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(test::lines_of(bad.output).size(), 1u) << bad.output;
  EXPECT_TRUE(has_text(bad.output, "--frobnicate"));
}

}  // namespace
}  // namespace zolka
