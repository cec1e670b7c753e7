// End-to-end: the U command on a simulated planetary event, a 2 x 2 grid of 4
// azimuths computed onto the null device, then its table, its dump (read
// back with a reader written from the file format) and its plots; the menu's
// result options, the refusals of bad settings and the end of input in the
// middle of the command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fit/planet_fixture.h"
#include "graphics/plot_checks.h"
#include "sim/simulate.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;
using test::occurrences;
using test::run_zolka;
using test::TempDir;

// A q = 0.005 planet at u = 1.2 on the azimuth of 45 degrees, near the major
// image as the source passes t0 + 0.15 tE; few points, so the fits are quick.
void write_event(const TempDir& dir) {
  sim::write_event(test::ring_event(0.005f, 1.2f, 45), dir.path().string(),
                   "zolka::sim::write_event(ring_event) in griduq_session_test");
}

// The grid's settings: columns at log10 u = log10 1.2 = 0.079 and 0.379, rows
// at log10 q = -3.301 and -2.301, azimuths 45, 135, 225, 315 degrees.
const std::string settings =
    "U\n-0.071 0.529\n0.6\n"
    "Q\n-3.801 -1.801\n2\n"
    "Z\n0 360\n120\n";

// The binary image dump: records framed by their byte count (4-byte
// little-endian integers before and after); 4-byte little-endian integers
// and IEEE reals.
struct Dump {
  int nx = 0, ny = 0, nimg = 0;
  std::vector<float> x, y;
  std::vector<std::vector<float>> images;
};

bool read_record(const std::string& bytes, std::size_t& at, std::string& rec) {
  auto word = [&](std::uint32_t& v) {
    if (at + 4 > bytes.size()) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    at += 4;
    return true;
  };
  std::uint32_t n1 = 0, n2 = 0;
  if (!word(n1) || at + n1 > bytes.size()) return false;
  rec = bytes.substr(at, n1);
  at += n1;
  return word(n2) && n1 == n2;
}

std::vector<float> reals(const std::string& rec) {
  std::vector<float> v(rec.size() / 4);
  for (std::size_t k = 0; k < v.size(); ++k) {
    const auto* b = reinterpret_cast<const unsigned char*>(rec.data() + 4 * k);
    const std::uint32_t w = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    std::memcpy(&v[k], &w, 4);
  }
  return v;
}

bool read_dump(const std::string& bytes, Dump& d) {
  std::size_t at = 0;
  std::string rec;
  if (!read_record(bytes, at, rec) || rec.size() != 12) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(rec.data());
  auto int_at = [&](int k) {
    return static_cast<int>(b[4 * k] | b[4 * k + 1] << 8 | b[4 * k + 2] << 16 | b[4 * k + 3] << 24);
  };
  d.nx = int_at(0);
  d.ny = int_at(1);
  d.nimg = int_at(2);
  if (!read_record(bytes, at, rec)) return false;
  d.x = reals(rec);
  if (!read_record(bytes, at, rec)) return false;
  d.y = reals(rec);
  while (read_record(bytes, at, rec)) d.images.push_back(reals(rec));
  return at == bytes.size();
}

// The values of the table line that starts with the row's log10 q.
std::vector<double> table_row(const std::string& out, const std::string& start) {
  std::vector<double> v;
  const std::size_t at = out.rfind("\n " + start + " |");
  if (at == std::string::npos) return v;
  const std::size_t from = at + start.size() + 4;
  std::istringstream line(out.substr(from, out.find('\n', from) - from));
  double x;
  while (line >> x) v.push_back(x);
  return v;
}

TEST(GriduqSession, TinyGridTableDumpAndPlots) {
  TempDir dir;
  write_event(dir);
  const std::string script = "D\n@OB08456\nF\n5 1\nU\n" + settings +
                             "T\n"              // no results yet: the menu again
                             "C\nN\n"           // calculate onto the null device
                             "Z\n0 360\n120\n"  // an azimuth change keeps the results
                             "T\n"
                             "D\nuq.dump\n"
                             "D\n\n"               // a blank name writes nothing
                             "2\n\n\n"             // map plot on the null device, not again
                             "1\nC\nuq.ps\nL\n\n"  // both panels into a PostScript file
                             "U\n\n\n"             // the same u grid again: results hidden
                             "T\n"
                             "A\nQ\nY\n";
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;

  EXPECT_TRUE(has_text(out, " U ... U-q grid")) << out;
  EXPECT_TRUE(has_text(out, " griduq ************ 330\n"));
  EXPECT_TRUE(has_text(out, " 5 parameters saved.\n"));
  EXPECT_TRUE(has_text(out, "\n U ... logU -1.0 1.0 0.2 11\n"));
  EXPECT_TRUE(has_text(out, "\n Q ... logQ -4.0 -1.0 0.25 13\n"));
  EXPECT_TRUE(has_text(out, "\n Z ... aZimuth 0.0 360.0 6.0 61\n"));
  EXPECT_TRUE(has_text(out, "\n U ... logU -0.071 0.529 0.6 2\n"));
  EXPECT_TRUE(has_text(out, "\n Z ... aZimuth 0.0 360.0 120.0 4\n"));
  // The result options appear after the calculation and go after the U change.
  EXPECT_EQ(occurrences(out, " T ... Table"), 7) << out;
  EXPECT_EQ(occurrences(out, " D ... Dump to disk"), 7);
  EXPECT_EQ(occurrences(out, "u-q grid done."), 1);
  EXPECT_EQ(occurrences(out, " az grid done."), 4);
  EXPECT_EQ(occurrences(out, "  logu="), 1);

  // The planet's cell, column 1 of row 2, is the best; the table shows it.
  const std::vector<double> row1 = table_row(out, "-3.30"), row2 = table_row(out, "-2.30");
  ASSERT_EQ(row1.size(), 2u) << out;
  ASSERT_EQ(row2.size(), 2u);
  EXPECT_LT(row2[0] + 100, std::min({row1[0], row1[1], row2[1]}));
  EXPECT_TRUE(has_text(out, "  logu= 0.08 0.38\n"));

  // The dump: axes, then -2 ln L and the best azimuth's planet x, y per cell.
  Dump d;
  ASSERT_TRUE(read_dump(test::file_bytes(dir.file("uq.dump")), d));
  EXPECT_EQ(d.nx, 2);
  EXPECT_EQ(d.ny, 2);
  EXPECT_EQ(d.nimg, 3);
  ASSERT_EQ(d.x.size(), 2u);
  ASSERT_EQ(d.y.size(), 2u);
  EXPECT_NEAR(d.x[0], std::log10(1.2f), 1e-3);
  EXPECT_NEAR(d.y[1], std::log10(0.005f), 1e-3);
  ASSERT_EQ(d.images.size(), 3u);
  for (const auto& img : d.images) ASSERT_EQ(img.size(), 4u);
  EXPECT_NEAR(d.images[0][0], row1[0], 0.006);
  EXPECT_NEAR(d.images[0][1], row1[1], 0.006);
  EXPECT_NEAR(d.images[0][2], row2[0], 0.006);
  EXPECT_NEAR(d.images[0][3], row2[1], 0.006);
  // The best cell's planet at its u = 10^0.079 on the planet's azimuth of 45
  // degrees or the opposite one (see the detect tests).
  EXPECT_NEAR(std::fabs(d.images[1][2]), std::pow(10.0, 0.079) * std::sin(M_PI / 4), 1e-4);
  EXPECT_NEAR(d.images[2][2], d.images[1][2], 1e-4);
  EXPECT_EQ(occurrences(out, "write to 2d disk file:"), 2);

  // The plots: the map twice (2 and 1), the profile once.
  EXPECT_EQ(occurrences(out, "2D grid:"), 2);
  EXPECT_EQ(occurrences(out, "1D grid:"), 1);
  EXPECT_EQ(occurrences(out, "prob contour: 0.01"), 2);
  const std::string ps = test::file_bytes(dir.file("uq.ps"));
  EXPECT_TRUE(test::complete_postscript(ps));
  EXPECT_GT(ps.size(), 10000u);
  EXPECT_TRUE(has_text(out, "ZOLKA retired."));
}

TEST(GriduqSession, BadRepliesAreRefusedAndEndOfInputEndsInOrder) {
  TempDir dir;
  write_event(dir);
  // Letters are asked again; a zero step and a grid beyond the map arrays
  // are refused; then the input ends at the device prompt of a calculation.
  // The CPU limit is raised first: the grid's forecast is measured from
  // sample fits, and under the sanitizers it reached 3628 s, above the
  // default limit of 3600 s, which refused the grid before its prompt.
  const std::string script =
      "D\n@OB08456\nE\nCPU\n1e9\n\nU\n"
      "U\nabc\n-1 1\nxyz\n0\n"
      "Q\n-4 -1\n-0.5\n"
      "U\n-1 1\n1e-5\n"
      "Z\n0 360\n0\n"
      "x\n"
      "C\n";
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_EQ(occurrences(out, "** INVALID STEP"), 3) << out;
  EXPECT_EQ(occurrences(out, "** TOO MANY COLUMNS"), 1);
  // Nothing changed: the menu still shows the first settings.
  EXPECT_EQ(occurrences(out, " U ... logU -1.0 1.0 0.2 11\n"), 6) << out;
  EXPECT_EQ(occurrences(out, " Q ... logQ -4.0 -1.0 0.25 13\n"), 6);
  EXPECT_EQ(occurrences(out, " Z ... aZimuth 0.0 360.0 6.0 61\n"), 6);
  EXPECT_TRUE(has_text(out, "PGSTART device type"));
  EXPECT_TRUE(has_text(out, "** End of input.  ZOLKA retired."));
  EXPECT_FALSE(has_text(out, "u-q grid done."));
}

}  // namespace
}  // namespace zolka
