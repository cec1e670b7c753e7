// End-to-end: detection probability and honing on a simulated planetary
// event. Load, fit, set q, P into a PostScript file (the probability file
// refused by its directory), H, then P again: the map is recomputed after H
// and the probability file written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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
using test::run_zolka;
using test::TempDir;

// The planet fixture's event with a q = 0.005 planet at (1, 0.95), beside
// the major image's track, and fewer points.
void write_event(const TempDir& dir, bool with_planet = true) {
  sim::SimEvent ev = test::planet_event(0.95f);
  ev.q = with_planet ? 0.005f : 0;
  ev.sites[0].npts = 150;
  ev.sites[1].npts = 120;
  ev.sites[2].npts = 100;
  sim::write_event(ev, dir.path().string(), "zolka::sim::write_event in orbit_session_test");
}

// The numbers of a line of blank-separated columns.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double x = 0;
  while (in >> x) v.push_back(x);
  return v;
}

TEST(OrbitSession, ProbabilityCurvesAndHoningOnAPlanetaryEvent) {
  TempDir dir;
  write_event(dir);
  const std::string script =
      "D\n@OB08456\nF\n5 3\nE\nQ\n0.005\n\n"
      // P into prob.ps (landscape); the probability file's folder does not
      // exist, and the name asked again is left blank; the map untweaked.
      "P\nP\nprob.ps\n\nnodir/curve.plog\n0\n\n\n"
      // H: the map from the cache, five parameters honed.
      "H\n\n5\n"
      // P again to the null device with the default file name.
      "P\nN\n\n\n\n"
      "Q\nY\n";
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_EQ(test::occurrences(out, "pplot ****************"), 2);
  EXPECT_TRUE(has_text(out, "Probability output file [@OB08456_q230.plog]"));
  EXPECT_EQ(test::occurrences(out, "Loop 3 Threshold ="), 2);
  EXPECT_FALSE(has_text(out, "Loop 4"));
  // The refused file: a message and a second question, nothing written.
  EXPECT_TRUE(has_text(out, "**DUMP1D: error opening file nodir/curve.plog")) << out;
  // H reuses the map P made; P after H must compute it again.
  EXPECT_TRUE(has_text(out, "hone( UA ) ****************"));
  EXPECT_EQ(test::occurrences(out, "Must recompute Chi^2( UA )"), 2);
  EXPECT_EQ(test::occurrences(out, "Using previous Chi^2( UA )"), 1);
  EXPECT_TRUE(has_text(out, "----------------------------------------"));
  EXPECT_TRUE(has_text(out, "Prob(det|a)="));
  // The honed best pixel: the planet's azimuth, 46.5 degrees, and its
  // separation 1.379 or the close mirror 0.725.
  const std::size_t best = out.find(" best ua:");
  ASSERT_NE(best, std::string::npos);
  const std::vector<double> b = numbers(out.substr(best + 9, out.find('\n', best) - best - 9));
  ASSERT_GE(b.size(), 2u);
  EXPECT_NEAR(b[1], 46.5, 2.5) << out.substr(best, 80);
  EXPECT_TRUE(std::abs(b[0] - 1.379) < 0.06 || std::abs(b[0] - 0.725) < 0.03) << b[0];

  // fort.22: one line per threshold and P, in the layout
  // (1X, A, I4, F10.5, F10.6, F10.6, F10.3).
  const std::vector<std::string> f22 = test::lines_of(dir.read("fort.22"));
  ASSERT_EQ(f22.size(), 6u);
  const int want[] = {100, 50, 25};
  for (int k = 0; k < 6; ++k) {
    const std::string& l = f22[k];
    ASSERT_EQ(l.substr(0, 9), " @OB08456") << l;
    EXPECT_EQ(std::stoi(l.substr(9, 4)), want[k % 3]) << l;
    EXPECT_DOUBLE_EQ(std::stod(l.substr(13, 10)), 0.005) << l;
    const double pre = std::stod(l.substr(23, 10)), mean = std::stod(l.substr(33, 10));
    EXPECT_GT(pre, 0.3) << l;  // a planet at a = R_E would mostly have been seen
    EXPECT_GT(mean, 0.05) << l;
    EXPECT_NEAR(std::stod(l.substr(43, 10)), std::log10(mean), 2e-3) << l;
  }

  // The probability file: log10 a from -1 to 2 and one log10 P column per
  // threshold, 200 rows; a smaller threshold never detects less.
  EXPECT_FALSE(std::filesystem::exists(dir.file("nodir")));
  const std::vector<std::string> rows = test::lines_of(dir.read("@OB08456_q230.plog"));
  ASSERT_EQ(rows.size(), 200u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<double> v = numbers(rows[i]);
    ASSERT_EQ(v.size(), 4u) << rows[i];
    EXPECT_NEAR(v[0], -1 + 3.0 * double(i) / 199, 1e-5);
    EXPECT_LE(v[1], v[2] + 1e-6) << rows[i];
    EXPECT_LE(v[2], v[3] + 1e-6) << rows[i];
    EXPECT_GE(v[1], -10.0);
    EXPECT_LE(v[3], 0.0);
  }
  const std::string ps = test::file_bytes(dir.file("prob.ps"));
  EXPECT_TRUE(test::complete_postscript(ps));
}

TEST(OrbitSession, RefusalsWithoutDataOrPlanet) {
  TempDir dir;
  write_event(dir, false);
  // P and O before loading; then with q = 0: P, O and H.
  const auto r =
      run_zolka("P\nN\n\nD\n@OB08456\nE\nQ\n0\n\nP\nN\n\n\nO\nN\n\nH\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, "** WARNING pplot: no data, no detection probability."));
  EXPECT_TRUE(has_text(out, "** ERROR oplot: no planet, q = 0.0"));
  EXPECT_TRUE(has_text(out, "hone( UA ) ****************"));
  EXPECT_EQ(test::occurrences(out, "** ERROR gridbox: no planet to map, q = 0.0"), 2);
  EXPECT_FALSE(has_text(out, "chi2map("));
  EXPECT_FALSE(std::filesystem::exists(dir.file("fort.22")));
  EXPECT_TRUE(has_text(out, "ZOLKA retired."));
}

}  // namespace
}  // namespace zolka
