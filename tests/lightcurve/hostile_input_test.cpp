// Hostile light-curve files: absurd values, far times, mixed time conventions,
// a full store, and files that would flood the terminal when listed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/state.h"
#include "lightcurve/ingest.h"
#include "lightcurve/validation.h"
#include "support/support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::CapturedConsole;
using test::occurrences;
using test::TempDir;

bool has(const std::string& out, const std::string& text) {
  return occurrences(out, text) > 0;
}

std::string loadone(const std::string& file) {
  CapturedConsole con;
  loadsite(file);
  return con.output();
}

// n lines "time mag err" with times t0, t0 + dt, ...
std::string curve(int n, double t0, double dt) {
  std::string text = "# made in the test: a flat curve\n";
  for (int i = 0; i < n; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%.5f 17.%02d 0.01\n", t0 + dt * i, i % 100);
    text += line;
  }
  return text;
}

// Each absurd value drops its point with the message of its column; the
// finite, sensible points stay.
TEST(HostileInput, AbsurdValuesAreRefusedWhenLoading) {
  TempDir dir(true);
  test::fresh_state();
  dir.write("absurd.dat",
            "# made in the test: one sound row, then an absurd value in each column\n"
            "2454501.0 17.1 0.01\n"
            "1e300 17.2 0.02\n"
            "2454503.0 3e38 0.03\n"
            "2454504.0 17.4 3e38\n"
            "2454505.0 -60 0.05\n"
            "2454506.0 17.6 0.06\n");
  const std::string out = loadone("absurd.dat");
  const ProgramState& s = state();
  ASSERT_EQ(s.ndata, 2);
  EXPECT_EQ(s.hjd_t(1), 2454501.0);
  EXPECT_EQ(s.hjd_t(2), 2454506.0);
  EXPECT_EQ(occurrences(out, " ** INVALID HJD       :((((.\n"), 1) << out;
  EXPECT_EQ(occurrences(out, " ** INVALID MAGNITUDE :((((.\n"), 2) << out;
  EXPECT_EQ(occurrences(out, " ** INVALID ERROR BAR :((((.\n"), 1) << out;
  EXPECT_TRUE(has(out, " ** Invalid error bars: 1 Invalid HJD: 1 Invalid mag: 2\n")) << out;
  EXPECT_TRUE(has(out, " ** Rejected data: 4 Ndat= 6=> 2\n")) << out;
}

// HJD - 2450000 and full HJD with overlapping dates: the short times are
// brought to full HJD before the ordering, so the site ends up in time order.
TEST(HostileInput, MixedTimeConventionsEndInTimeOrder) {
  TempDir dir(true);
  test::fresh_state();
  dir.write("mixed.dat",
            "# made in the test: short and full HJD interleaved\n"
            "4501.5 17.1 0.01\n"
            "2454501.0 17.2 0.01\n"
            "4502.5 17.3 0.01\n"
            "2454502.0 17.4 0.01\n");
  loadone("mixed.dat");
  const ProgramState& s = state();
  ASSERT_EQ(s.ndata, 4);
  const double want[] = {2454501.0, 2454501.5, 2454502.0, 2454502.5};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.hjd_t(i), want[i - 1]) << i;
  EXPECT_EQ(s.datmag_t(1), 17.2f);
  EXPECT_EQ(s.datmag_t(2), 17.1f);
}

TEST(HostileInput, FarTimeIsReported) {
  TempDir dir(true);
  test::fresh_state();
  std::string text = curve(200, 4500.1, 0.5);
  text += "450990 17.5 0.01\n";  // 4509.90 typed without its point
  dir.write("typo.dat", text);
  const std::string out = loadone("typo.dat");
  EXPECT_EQ(state().ndata, 201);
  EXPECT_TRUE(has(out, " ** WARNING: HJD( 1 ) =")) << out;
  EXPECT_TRUE(has(out, " far from the other times of its site :(\n")) << out;
  EXPECT_EQ(occurrences(out, " far from the other times"), 1) << out;

  double lo = 0, hi = 0;
  const double t[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1e6};
  bulkrange(11, t, lo, hi);
  EXPECT_LT(hi, 1e6);
  EXPECT_LE(lo, 10);
  EXPECT_GE(hi, 19);
}

// A file arriving at a full store gets one line, not one per layout trial.
TEST(HostileInput, FullStoreIsOneLine) {
  TempDir dir(true);
  test::fresh_state();
  dir.write("one.dat", "2454501.0 17.1 0.01\n");
  ProgramState& s = state();
  s.resize(maxdata);
  s.ndata = maxdata;
  const std::string out = loadone("one.dat");
  EXPECT_EQ(occurrences(out, "INVALID DIMENSIONS"), 0) << out;
  EXPECT_TRUE(has(out, " ** WARNING: data store full: 100000 points. File not read: one.dat\n"))
      << out;
  EXPECT_EQ(s.nloc, 0);
}

// A file of one endless line and a binary file are listed in a few hundred
// bytes, without control characters.
TEST(HostileInput, ListingNeverFloodsTheTerminal) {
  TempDir dir(true);
  test::fresh_state();
  dir.write("endless.dat", std::string(1 << 20, '7'));
  std::string binary(4096, '\0');
  for (std::size_t k = 0; k < binary.size(); ++k) binary[k] = static_cast<char>(k * 37);
  dir.write("binary.dat", binary);
  dir.write("escape.dat", "2454501.0 17.1 0.01 \x1b[2J\n2454502.0 17.2 0.01\n");
  for (const char* f : {"endless.dat", "binary.dat", "escape.dat"}) {
    SCOPED_TRACE(f);
    CapturedConsole con;
    listfile(1, f);
    const std::string out = con.output();
    EXPECT_LT(out.size(), 1500u) << out.size();
    for (const char c : out) {
      const unsigned char u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 || c == '\n' || c == '\t') << static_cast<int>(u);
      if (!(u >= 0x20 || c == '\n' || c == '\t')) break;
    }
  }
  CapturedConsole con;
  listfile(1, "binary.dat");
  EXPECT_TRUE(has(con.output(), " ** NOT A TEXT FILE: binary.dat\n")) << con.output();
}

}  // namespace
}  // namespace zolka
