// End-to-end: an event loaded, fitted and mapped (C to the null device), its
// x,y map and its parameters written with W codes, and both files read back;
// then the W command's answers to names it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "fit/planet_fixture.h"
#include "output/map_reader.h"
#include "output/output_checks.h"
#include "sim/simulate.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;
using test::run_zolka;
using test::TempDir;

void write_planet_event(const TempDir& dir) {
  test::write_session_event(dir.path().string(), "zolka::sim::write_event in output_session_test");
}

// The number after `key` in the first line of out that holds it.
double value_after(const std::string& out, const std::string& key) {
  const std::size_t at = out.find(key);
  if (at == std::string::npos) return -1e30;
  return std::stod(out.substr(at + key.size()));
}

TEST(OutputSession, MapAndParameterFilesReadBack) {
  TempDir dir;
  write_planet_event(dir);
  const auto r = run_zolka(
      "D\n@OB08456\nF\n5 3\nE\nQ\n0.01\n\nC\nN\n0\n\nWXY\n\nW\nevent.par\nW\n\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  const std::string mapname = "@OB08456_q200_dchi2.XY";
  EXPECT_TRUE(has_text(out, " Write Map to file [" + mapname + "] ")) << out;
  EXPECT_TRUE(has_text(out, " Closed unit 10 file: " + mapname + "\n"));
  EXPECT_TRUE(has_text(out, " Output parameter file [parameters.dat] "));
  EXPECT_TRUE(has_text(out, " Output file closed: event.par\n"));
  EXPECT_TRUE(has_text(out, " Output parameter file [event.par] "));

  const test::MapFile m = test::read_map(dir.read(mapname));
  EXPECT_EQ(m.kind, "XY");
  EXPECT_NEAR(m.q, 0.01, 1e-9);
  EXPECT_EQ(m.nfit, 5);
  EXPECT_EQ(m.ntweak, 0);
  // The extent and reference the writer showed on the terminal.
  const std::size_t sum = out.find(" DeltaChi2(XY) for q");
  ASSERT_NE(sum, std::string::npos);
  const std::string shown = out.substr(sum);
  EXPECT_EQ(m.n1, static_cast<int>(value_after(shown, "\n X  ")));
  EXPECT_EQ(m.n2, static_cast<int>(value_after(shown, "\n Y  ")));
  EXPECT_NEAR(m.chi2ref, value_after(shown, " Chi2ref"), 1e-6 * m.chi2ref);
  ASSERT_EQ(m.axis1.size(), static_cast<std::size_t>(m.n1));
  ASSERT_EQ(m.axis2.size(), static_cast<std::size_t>(m.n2));
  EXPECT_NEAR(m.axis1.front(), -3.0, 1e-6);
  EXPECT_NEAR(m.axis1.back(), 3.0, 1e-6);
  // The points come in order, k outer and i inner, end at the last grid
  // point, and hold the best pixel the map reported (its improvement, the
  // reference less the pixel's chi-square).
  ASSERT_FALSE(m.points.empty());
  double best = 1e30;
  for (std::size_t j = 1; j < m.points.size(); ++j) {
    const auto& a = m.points[j - 1];
    const auto& b = m.points[j];
    EXPECT_TRUE(b.k > a.k || (b.k == a.k && b.i > a.i)) << j;
  }
  for (const auto& p : m.points) {
    if (!(p.i == m.n1 && p.k == m.n2)) {
      EXPECT_GT(std::fabs(p.delta), 0.001);
    }
    best = std::min(best, p.delta);
  }
  EXPECT_EQ(m.points.back().i, m.n1);
  EXPECT_EQ(m.points.back().k, m.n2);
  const std::size_t bl = out.find(" Best DelChi2(");
  const double best_shown = std::stod(out.substr(out.find(") =", bl) + 3));
  EXPECT_NEAR(-best, best_shown, 2e-6 * std::fabs(best_shown));

  // The parameter file, and the same block at the end of the map file.
  const std::string par = dir.read("event.par");
  const test::ParameterFile p = test::read_parameters(par);
  EXPECT_EQ(p.text.at("EVENT"), "OB-08-456");
  EXPECT_EQ(p.text.at("INLIST"), "@OB08456");
  EXPECT_EQ(p.num.at("NPFIT"), 5);
  EXPECT_EQ(p.num.at("NDATA"), 370);
  ASSERT_EQ(p.sites.size(), 3u);
  EXPECT_EQ(p.sites[0].num.at("NDAT"), 150);
  EXPECT_EQ(p.sites[2].num.at("NDAT"), 100);
  EXPECT_EQ(p.sites[1].text.at("LCFILE"), "ZOB08456I.dat");
  EXPECT_NEAR(p.num.at("T0"), 4600.2, 0.5);
  EXPECT_EQ(m.params.text, p.text);
  EXPECT_EQ(m.params.num, p.num);
  EXPECT_FALSE(std::filesystem::exists(dir.file("parameters.dat")));
}

TEST(OutputSession, UnusableNamesGiveAMessageAndANewPrompt) {
  TempDir dir;
  write_planet_event(dir);
  std::filesystem::create_directory(dir.path() / "adir");
  std::filesystem::create_directory(dir.path() / "adir.dat");
  const auto r = run_zolka(
      "D\n@OB08456\n"
      "W\n/dev/full\nW\nnodir/p.par\nW\nadir\nW\nmy file.par\nW\n`touch hacked`\n"
      "W\na;b&c|d.par\nWXY\nWQQ\nW\n\nQ\nY\n",
      dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  for (const char* message :
       {" ** ERROR opening file /dev/full\n", " ** ERROR opening file nodir/p.par\n",
        " ** No such file or directory\n", " ** ERROR opening file adir\n",
        " ** INVALID file name, blanks inside: my file.par\n",
        " ** INVALID file name, blanks inside: `touch hacked`\n",
        " Output file closed: a;b&c|d.par\n", " ** NO Chi2 MAP TO WRITE.  :(((.\n",
        " ** Write Map Option not recognised.  Must be one of:\n",
        " Output parameter file [a;b&c|d.par] ", "ZOLKA retired."})
    EXPECT_TRUE(has_text(out, message)) << message << "\n" << out;
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_FALSE(std::filesystem::exists("/dev/full.dat"));
  const std::set<std::string> names = test::names_in(dir.path());
  EXPECT_EQ(names.count("a;b&c|d.par"), 1u);
  EXPECT_EQ(names.count("hacked"), 0u);
  for (const std::string& n : names) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

}  // namespace
}  // namespace zolka
