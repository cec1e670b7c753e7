// End-to-end: a simulated planetary event loaded, fitted and mapped through
// the plot menu's C, first to the null device, then again, from the cache,
// into a PostScript file.
#include <gtest/gtest.h>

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

// The planet fixture's event (q = 0.01 at (1, 0.95), beside the major
// image's track) with fewer points, written as files.
void write_planet_event(const TempDir& dir) {
  test::write_session_event(dir.path().string(), "zolka::sim::write_event in map_session_test");
}

// The number after `key` in the last line of out that holds it.
double last_value(const std::string& out, const std::string& key) {
  const std::size_t at = out.rfind(key);
  if (at == std::string::npos) return -1e30;
  return std::stod(out.substr(at + key.size()));
}

TEST(MapSession, TheXYMapFindsThePlanetAndIsReusedForThePlotFile) {
  TempDir dir;
  write_planet_event(dir);
  // Load, fit, set q; C to the null device (no refits); C again into a
  // PostScript file, where the unchanged map is reused.
  const auto r =
      run_zolka("D\n@OB08456\nF\n5 3\nE\nQ\n0.01\n\nC\nN\n0\n\nC\nP\nmap.ps\n\n\n\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_EQ(test::occurrences(out, "gridfit( XY ) ***********"), 2);
  EXPECT_EQ(test::occurrences(out, "Must recompute Chi^2( XY )"), 1) << out;
  EXPECT_EQ(test::occurrences(out, "Using previous Chi^2( XY )"), 1);
  EXPECT_EQ(test::occurrences(out, "WITHOUT planet, parameters: 5"), 1);
  EXPECT_TRUE(has_text(out, "   tweaking  0 parameters."));
  // The best pixel lies within a grid step or two of the planet, far above
  // the detection threshold of 100.
  const std::size_t best = out.rfind(" Best DelChi2( X =");
  ASSERT_NE(best, std::string::npos);
  const std::string line = out.substr(best, out.find('\n', best) - best);
  const double x = std::stod(line.substr(line.find("X =") + 3));
  const double y = std::stod(line.substr(line.find("Y =") + 3));
  EXPECT_NEAR(x, 1.0, 0.2) << line;
  EXPECT_NEAR(y, 0.95, 0.2) << line;
  EXPECT_GT(last_value(line, ") ="), 1000) << line;

  // The summary file: the fits' lines, then the map's.
  const std::string fort20 = dir.read("fort.20");
  const std::size_t q = fort20.find("@OB08456  qxy:   0.01000");
  ASSERT_NE(q, std::string::npos) << fort20;
  EXPECT_GT(last_value(fort20, "dChi2:"), 1000) << fort20;

  const std::string ps = test::file_bytes(dir.file("map.ps"));
  EXPECT_TRUE(test::complete_postscript(ps));
  EXPECT_GT(ps.size(), 20000u);
}

TEST(MapSession, MapsRefuseWithoutDataOrPlanet) {
  TempDir dir;
  write_planet_event(dir);
  // C before loading, then after loading with q set to 0.
  const auto r = run_zolka("C\nN\n\nD\n@OB08456\nE\nQ\n0\n\nC\nN\n\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, "** WARNING gridfit( XY ): no data to map."));
  EXPECT_TRUE(has_text(out, "** ERROR gridbox: no planet to map, q = 0.0"));
  EXPECT_FALSE(has_text(out, "chi2map("));
  EXPECT_TRUE(has_text(out, "ZOLKA retired."));
}

// The line of out that starts with `head` (the last one), or "".
std::string line_with(const std::string& out, const std::string& head) {
  const std::size_t at = out.rfind(head);
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('\n', at) - at);
}

// The example event has no planet: every pixel the map computes fits worse
// than the point lens. Best and worst are those computed pixels; the one
// pixel the reconnaissance pass left alone (Delta chi2 = 0) is neither.
TEST(MapSession, BestAndWorstPixelsAreComputedOnes) {
  TempDir dir;
  const std::filesystem::path from =
      std::filesystem::path(test::source_dir()) / "examples" / "ob08123";
  for (const auto& e : std::filesystem::directory_iterator(from))
    std::filesystem::copy_file(e.path(), dir.path() / e.path().filename());
  const auto r = run_zolka("D\n@OB08123\nF\n5 3\nE\nQ\n0.01\n\nC\nN\n0\n\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  // "Chi2( X, Y ) <min> <max> chi2fit <chi2fit>", the display's summary.
  const std::string range = line_with(out, " Chi2( X, Y )");
  ASSERT_FALSE(range.empty()) << out;
  std::istringstream in(range.substr(range.find(')') + 1));
  double lo = 0, hi = 0, chi2fit = 0;
  std::string word;
  in >> lo >> hi >> word >> chi2fit;
  const double worst = last_value(line_with(out, "Worst DelChi2("), ") =");
  const double best = last_value(line_with(out, " Best DelChi2("), ") =");
  // Not every pixel was computed, so the map's smallest value is chi2fit...
  EXPECT_TRUE(has_text(out, "Need Chi^2( XY ) at  3720 of 3721")) << out;
  EXPECT_NEAR(lo, chi2fit, 1e-3 * chi2fit);
  // ...but the best computed pixel fits worse than the point lens.
  EXPECT_LT(best, -1.0);
  EXPECT_GE(best, worst);
  EXPECT_NEAR(worst, chi2fit - hi, 1e-5 * hi);
  // The summary file's line carries the best pixel's Delta chi2.
  EXPECT_NEAR(last_value(dir.read("fort.20"), "dChi2:"), best, 0.01);
}

// C, then L, then C again from the cache: each panel is titled with its own
// best Delta chi2, the cached x-y map with the x-y map's.
TEST(MapSession, ACachedMapIsTitledWithItsOwnBestPixel) {
  TempDir dir;
  write_planet_event(dir);
  const auto r = run_zolka(
      "D\n@OB08456\nF\n5 3\nE\nQ\n0.01\n\nC\nN\n0\n\nL\nN\n0\n\nC\nN\n\n\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  ASSERT_EQ(test::occurrences(out, "Using previous Chi^2( XY )"), 1) << out;
  std::vector<std::string> titles;  // best Delta chi2 of each panel's title
  const std::string key = "best \\gD\\gx\\u2\\d=";
  for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    const std::size_t from = at + key.size();
    titles.push_back(out.substr(from, out.find_first_of(" \n", from) - from));
  }
  ASSERT_EQ(titles.size(), 3u) << out;
  EXPECT_EQ(titles[2], titles[0]);
  EXPECT_NE(titles[1], titles[0]);
  // The x-y title is the x-y map's best pixel, rounded as titles are.
  const std::size_t xy = out.find(" Best DelChi2( X =");
  ASSERT_NE(xy, std::string::npos);
  const double best = last_value(out.substr(0, out.find('\n', xy)), ") =");
  EXPECT_NEAR(std::stod(titles[0]), best, 0.5);
}

// The session's lines without the clock: the date and time lines go, and
// every line ends before its CPU figures.
std::vector<std::string> without_clock(const std::string& out) {
  std::vector<std::string> kept;
  for (std::string line : test::lines_of(out)) {
    if (line.rfind("now ", 0) == 0 || line.find(" UTC ") != std::string::npos) continue;
    for (const char* cut : {"cpu", "CPU"})
      if (const std::size_t at = line.find(cut); at != std::string::npos) line.resize(at);
    kept.push_back(line);
  }
  return kept;
}

// ZOLKA_THREADS sets the number of threads a map runs on; the session reads
// the same on one thread and on the machine's cores, and a bad value is
// reported once and replaced by the core count.
TEST(MapSession, OneThreadOrAllCoresPrintTheSameSession) {
  TempDir dir;
  write_planet_event(dir);
  const std::string script = "D\n@OB08456\nF\n5 3\nE\nQ\n0.01\n\nC\nN\n0\n\nQ\nY\n";
  const auto one = run_zolka(script, dir.path(), "ZOLKA_THREADS=1");
  const std::string fort20 = dir.read("fort.20");
  const auto all = run_zolka(script, dir.path(), "ZOLKA_THREADS=many");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(all.status, 0);
  EXPECT_FALSE(has_text(one.output, "ZOLKA_THREADS"));
  const std::string warning = "** WARNING ZOLKA_THREADS=many is not a number of threads from 1 to";
  EXPECT_EQ(test::occurrences(all.output, warning), 1) << all.output;
  std::vector<std::string> a = without_clock(all.output);
  std::erase_if(a, [&](const std::string& l) { return has_text(l, warning); });
  EXPECT_EQ(a, without_clock(one.output));
  EXPECT_EQ(dir.read("fort.20"), fort20);
}

}  // namespace
}  // namespace zolka
