// Chi-square map files: the sparse point list, its order and extent, the
// default name, the skip replies and the refusal of kinds without a map.
#include "output/map_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/state.h"
#include "detect/map_cache.h"
#include "output/map_reader.h"
#include "output/output_checks.h"
#include "output/parameter_file.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::CapturedConsole;
using test::has_text;
using test::TempDir;

// A cached x,y map of n1 x n2 points with the given chi-square values (first
// axis fastest), made for q = 0.001 on data file ob123.dat.
void xy_cache(int n1, int n2, const std::vector<float>& chi2, float chi2ref) {
  // Starts from a fresh state on every call, so a test that builds a second map keeps nothing from
  // the first.
  test::fresh_state();
  ProgramState& s = state();
  s.datfile = "ob123.dat";
  s.event = "OB-08-123";
  s.nxp = n1;
  s.nyp = n2;
  s.xp_x.resize(n1);
  s.yp_y.resize(n2);
  // The first axis runs from -1 in steps of 0.5 and the second from 0.25 in steps of 0.25; for n1
  // = 3 that gives -1, -0.5, 0.
  for (int i = 1; i <= n1; ++i) s.xp_x(i) = -1.0f + 0.5f * (i - 1);
  for (int k = 1; k <= n2; ++k) s.yp_y(k) = 0.25f * k;
  s.c_xy = Mat1<float>(n1, n2);
  for (int k = 1; k <= n2; ++k)
    for (int i = 1; i <= n1; ++i)
      s.c_xy(i, k) = chi2[static_cast<std::size_t>((k - 1) * n1 + i - 1)];
  s.qxy = 0.001f;
  s.chi2xy = chi2ref;
  s.nfitxy = 5;
  s.ntweakxy = 2;
  s.ndofxy = 595;
}

TEST(Writemap, A3By2MapListsItsAxesAndPointsInOrder) {
  xy_cache(3, 2, {90, 91, 92, 93, 94, 95}, 100);
  TempDir dir(true);
  // A blank reply takes the default name shown in brackets.
  CapturedConsole con("\n");
  writemap("XY");
  const std::string out = con.output();
  EXPECT_TRUE(has_text(out,
                       " DeltaChi2(XY) for q 0.001\n Chi2ref 100.0 Dof 595\n Nfit 5 Ntweak 2\n"
                       " X  3 -1.0 0.0\n Y  2 0.25 0.5\n Chi2 min 90.0 max 95.0\n"))
      << out;
  EXPECT_TRUE(has_text(out,
                       " Reply NONE or SKIP to skip output\n"
                       " Write Map to file [ob123_q300_dchi2.XY] "))
      << out;
  EXPECT_TRUE(has_text(out, " Closed unit 10 file: ob123_q300_dchi2.XY\n")) << out;
  const std::string text = dir.read("ob123_q300_dchi2.XY");
  const std::vector<std::string> lines = test::lines_of(text);
  // Eight header lines, three plus two axis values and six points make the 19 map lines. Each
  // point's value is chi2 minus the reference, so the first is 90 - 100 = -10.
  ASSERT_GE(lines.size(), 19u);
  const std::vector<std::string> head = {" DELTACHI2(XY)",
                                         " CHI2REF   100.0000    ",
                                         " MAPQ  1.0000000E-03",
                                         " MAPFIT           5",
                                         " MAPTWEAK           2",
                                         " MAPDOF         595",
                                         " MAPAXIS1           3",
                                         " MAPAXIS2           2",
                                         "            1  -1.000000    ",
                                         "            2 -0.5000000    ",
                                         "            3  0.0000000E+00",
                                         "            1  0.2500000    ",
                                         "            2  0.5000000    ",
                                         "            1           1  -10.00000    ",
                                         "            2           1  -9.000000    ",
                                         "            3           1  -8.000000    ",
                                         "            1           2  -7.000000    ",
                                         "            2           2  -6.000000    ",
                                         "            3           2  -5.000000    "};
  for (std::size_t j = 0; j < head.size(); ++j) EXPECT_EQ(lines[j], head[j]) << "line " << j + 1;
  EXPECT_EQ(lines[19], " EVENT OB-08-123");
  // After the map, 29 further lines follow, opening with the event name.
  EXPECT_EQ(lines.size(), 19u + 29u);
}

TEST(Writemap, AFlatMapListsOnlyItsLastPoint) {
  // Within 0.001 of the reference everywhere, but for one pixel just beyond.
  xy_cache(4, 3, {100, 100.0005f, 99.9995f, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 100);
  CapturedConsole con;
  fetchgrid("XY");
  const std::vector<std::string> lines = test::lines_of(maplines("XY"));
  // No delta exceeds 0.001, yet the last pixel (4, 3) is still listed, with delta 0, so the point
  // list is not empty.
  ASSERT_EQ(lines.size(), 8u + 4 + 3 + 1);
  EXPECT_EQ(lines.back(), "            4           3  0.0000000E+00");

  xy_cache(2, 2, {100, 100, 100.002f, 100}, 100);
  fetchgrid("XY");
  // The reader takes parameter lines after the map, so writepar1's text is appended to the map
  // lines.
  const test::MapFile m = test::read_map(maplines("XY") + [] {
    std::string t;
    writepar1(t);
    return t;
  }());
  ASSERT_EQ(m.points.size(), 2u);
  EXPECT_EQ(m.points[0].i, 1);
  EXPECT_EQ(m.points[0].k, 2);
  // Only (1, 2) passes the threshold; 100.002 in float minus 100 is not exactly 0.002, hence the
  // tolerance.
  EXPECT_NEAR(m.points[0].delta, 0.002, 1e-5);
}

TEST(Writemap, ReadsBackEveryGridValueAndEveryDeltaAboveTheThreshold) {
  // A 7 x 5 map with a dip: chi2 = 1000 - 50 exp(-r^2), rounded so that
  // half of the pixels stay within 0.001 of the reference.
  const int n1 = 7, n2 = 5;
  std::vector<float> chi2;
  for (int k = 1; k <= n2; ++k)
    for (int i = 1; i <= n1; ++i) {
      const float r2 = 0.5f * ((i - 4) * (i - 4) + (k - 3) * (k - 3));
      // At the centre (4, 3), r2 is 0 and chi2 is 950. At the corner (1, 1), r2 = 6.5 and
      // exp(-42.25) is far below float resolution at 1000, so the value stays 1000.
      chi2.push_back(1000.0f - 50.0f * std::exp(-r2 * r2));
    }
  xy_cache(n1, n2, chi2, 1000);
  TempDir dir(true);
  CapturedConsole con("map.xy\n");
  writemap("XY");
  const test::MapFile m = test::read_map(dir.read("map.xy"));
  const ProgramState& s = state();
  EXPECT_EQ(m.kind, "XY");
  EXPECT_EQ(m.n1, n1);
  EXPECT_EQ(m.n2, n2);
  EXPECT_NEAR(m.q, 0.001, 1e-10);
  EXPECT_EQ(m.ndof, 595);
  ASSERT_EQ(m.axis1.size(), static_cast<std::size_t>(n1));
  for (int i = 1; i <= n1; ++i) EXPECT_NEAR(m.axis1[i - 1], s.xp_x(i), 1e-7) << i;
  for (int k = 1; k <= n2; ++k) EXPECT_NEAR(m.axis2[k - 1], s.yp_y(k), 1e-7) << k;
  // Every pixel whose delta exceeds 0.001 is listed with it; the others are
  // absent, but for the last.
  std::size_t next = 0;
  int listed = 0;
  for (int k = 1; k <= n2; ++k)
    for (int i = 1; i <= n1; ++i) {
      const float d = s.c_xy(i, k) - 1000.0f;
      // Pixels within mapdelmin of the reference are absent, except the last one, which is listed
      // regardless.
      if (std::fabs(d) <= mapdelmin && !(i == n1 && k == n2)) continue;
      ++listed;
      ASSERT_LT(next, m.points.size());
      EXPECT_EQ(m.points[next].i, i);
      EXPECT_EQ(m.points[next].k, k);
      // The relative term allows for the seven digits of the written delta; the 1e-12 lets a zero
      // delta at the last pixel match.
      EXPECT_NEAR(m.points[next].delta, d, 5e-7 * std::fabs(d) + 1e-12) << i << "," << k;
      ++next;
    }
  EXPECT_EQ(m.points.size(), static_cast<std::size_t>(listed));
  EXPECT_GT(listed, 3);
  // Bounds on both sides make sure the threshold both keeps and drops pixels of this map.
  EXPECT_LT(listed, n1 * n2 - 3);
  EXPECT_EQ(m.params.text.at("EVENT"), "OB-08-123");
}

TEST(Writemap, SkipRepliesWriteNothing) {
  // A reference of 0 makes every delta at least 1, so the map has points to write if a file were
  // opened.
  xy_cache(2, 2, {1, 2, 3, 4}, 0);
  TempDir dir(true);
  for (const char* reply : {"none", "NONE", "skip", "SKIP", "Skip"}) {
    CapturedConsole con(std::string(reply) + "\n");
    writemap("XY");
    // No reply form reaches the closing of a file.
    EXPECT_FALSE(has_text(con.output(), "Closed unit")) << reply;
  }
  EXPECT_TRUE(test::names_in(dir.path()).empty());
}

TEST(Writemap, KindsWithoutAMapAreRefusedAndLeaveTheWorkingMap) {
  xy_cache(2, 2, {1, 2, 3, 4}, 0);
  ProgramState& s = state();
  s.n_1 = 2;
  s.n_2 = 1;
  s.par_1 = Vec1<float>(2, 7.0f);
  s.par_2 = Vec1<float>(1, 8.0f);
  s.chi2_12 = Vec1<float>(2, 9.0f);
  // Marked values in the other working map's fields show whether a refused kind disturbs them.
  s.qmap = 0.5f;
  TempDir dir(true);
  struct Case {
    const char* reply;
    const char* option;
  };
  // The letters after W name the option that the output echoes.
  for (const Case& c : {Case{"WUA", "UA"}, Case{"WL", "L"}, Case{"WTF", "TF"}, Case{"WK", "K"},
                        Case{"WFQ", "FQ"}, Case{"WUQ", "UQ"}, Case{"WU", "U"}}) {
    CapturedConsole con;
    writeout(c.reply);
    // The exact output shows that a refused kind prints no prompt and writes nothing.
    EXPECT_EQ(con.output(), " ... writeout ..." + std::string(c.reply) + "\n Write Map Option " +
                                c.option + "\n ** NO Chi2 MAP TO WRITE.  :(((.\n")
        << c.reply;
  }
  EXPECT_EQ(s.n_1, 2);
  EXPECT_EQ(s.n_2, 1);
  EXPECT_EQ(s.par_1(1), 7.0f);
  EXPECT_EQ(s.chi2_12(2), 9.0f);
  EXPECT_EQ(s.qmap, 0.5f);
  // The x,y map's codes reach it.
  for (const char* reply : {"WXY", "WC", "wx"}) {
    CapturedConsole con("none\n");
    writeout(reply);
    EXPECT_TRUE(has_text(con.output(), " DeltaChi2(XY) for q 0.001\n")) << reply;
  }
  EXPECT_TRUE(test::names_in(dir.path()).empty());
}

TEST(Writemap, FailuresLeaveNoFile) {
  // The 900 points with delta 5 each are all listed, so the map is far larger than the 500-byte
  // limit used below.
  xy_cache(30, 30, std::vector<float>(900, 5.0f), 0);
  TempDir dir(true);
  dir.write("old.xy", "older\n");
  {
    CapturedConsole con("nodir/m.xy\n");
    writemap("XY");
    // A directory that does not exist makes the open fail.
    EXPECT_TRUE(has_text(con.output(), " ** ERROR opening file nodir/m.xy\n")) << con.output();
  }
  {
    CapturedConsole con("old.xy\n");
    test::FileSizeLimit limit(500);
    writemap("XY");
    EXPECT_TRUE(has_text(con.output(), " ** ERROR writing file old.xy\n")) << con.output();
  }
  // Neither failure alters the older file or leaves any other file.
  EXPECT_EQ(dir.read("old.xy"), "older\n");
  EXPECT_EQ(test::names_in(dir.path()), std::set<std::string>{"old.xy"});
}

}  // namespace
}  // namespace zolka
