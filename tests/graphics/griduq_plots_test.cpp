// The u-q grid's plots on hand-made grids, drawn into PNG files: the result
// map with its contours and the profile panel, single-cell grids whose range
// ends are equal, and the page of cell panels.
#include "graphics/griduq_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "graphics/device.h"
#include "graphics/site_style.h"
#include "plot_checks.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;
using test::Picture;

class GriduqPlots : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_state();
    siteicons();
  }
  void TearDown() override { closeplot(); }

  // A grid of nx by ny cells over log10 u -1..1 and log10 q -4..-1 whose
  // -2 ln L rises by `slope` per cell away from cell (ib, jb).
  static void grid(int nx, int ny, int ib, int jb, float slope) {
    ProgramState& s = state();
    s.nx = nx;
    s.ny = ny;
    s.plotulog1 = -1;
    s.plotulog2 = 1;
    s.plotqlog1 = -4;
    s.plotqlog2 = -1;
    s.plotx = Vec1<float>(nx);
    s.ploty = Vec1<float>(ny);
    for (int i = 1; i <= nx; ++i) s.plotx(i) = -1 + 2 * (i - 0.5f) / nx;
    for (int j = 1; j <= ny; ++j) s.ploty(j) = -4 + 3 * (j - 0.5f) / ny;
    s.pic1 = Vec1<float>(nx * ny);
    s.pic2 = Vec1<float>(nx * ny);
    s.pic3 = Vec1<float>(nx * ny);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i)
        s.pic1((j - 1) * nx + i) =
            500 + slope * static_cast<float>((i - ib) * (i - ib) + (j - jb) * (j - jb));
    s.upl = 1.5f;
    s.qpl = 0.003f;
  }

  // A finished cell: -2 ln L at azimuths first, first + step, ..., the
  // best at index kbest, for the planet at u, q.
  static void cell(const std::vector<float>& chi2, float first, float step, int kbest, float u,
                   float q) {
    ProgramState& s = state();
    const int n = static_cast<int>(chi2.size());
    s.nazuq = n;
    s.uqchi2_a = Vec1<float>(n);
    s.uqdeg_a = Vec1<float>(n);
    for (int k = 1; k <= n; ++k) {
      s.uqchi2_a(k) = chi2[k - 1];
      s.uqdeg_a(k) = first + step * static_cast<float>(k - 1);
    }
    s.kbestuq = kbest;
    s.bcelluq = chi2[kbest - 1];
    s.upl = u;
    s.qpl = q;
  }

  // Runs the result plot `which` into a PNG file; returns the console output.
  std::string plot(char which, const std::string& name) {
    test::CapturedConsole console("B\n" + dir.file(name) + "/PNG\n\n");
    griduqplots(which);
    return console.output();
  }

  test::TempDir dir;
};

TEST_F(GriduqPlots, MapAndProfileDrawTheGreyscaleContoursAndMarks) {
  grid(11, 13, 7, 9, 2);
  const std::string out = plot('1', "uq.png");
  // The best cell (7, 9): u = 10^(-1 + 2 * 6.5/11), q = 10^(-4 + 3 * 8.5/13).
  std::istringstream best(out.substr(out.find(" 2D grid:") + 9));
  double u = 0, q = 0, chi2 = 0;
  best >> u >> q >> chi2;
  EXPECT_NEAR(u, std::pow(10.0, -1 + 2 * 6.5 / 11), 1e-5) << out;
  EXPECT_NEAR(q, std::pow(10.0, -4 + 3 * 8.5 / 13), 1e-7);
  EXPECT_EQ(chi2, 500);
  EXPECT_TRUE(has_text(out, " prob contour: 0.1\n"));
  EXPECT_TRUE(has_text(out, " prob contour: 0.01\n"));
  EXPECT_TRUE(has_text(out, " 1D grid: " + out.substr(out.find(" 2D grid:") + 10, 8) + " 1.0\n"))
      << out;
  EXPECT_TRUE(has_text(out, " Fit-10: 0.003 1.5 1"));
  EXPECT_EQ(test::occurrences(out, " Plot again ?"), 1);
  const Picture p(dir.file("uq.png"), false);
  ASSERT_GT(p.width, 0);
  // The contours (colour 3) and a good share of grey from the greyscale.
  EXPECT_GT(p.count(test::greenish), 50);
  const auto grey = [](int c) {
    const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
    return r == g && g == b && r > 0x20 && r < 0xe0;
  };
  EXPECT_GT(p.count(grey), 2000);
}

TEST_F(GriduqPlots, MapAloneLeavesTheProfilePanelEmpty) {
  grid(4, 3, 2, 2, 3);
  const std::string out = plot('2', "map.png");
  EXPECT_TRUE(has_text(out, "2D grid:"));
  EXPECT_FALSE(has_text(out, "1D grid:"));
  const Picture p(dir.file("map.png"), false);
  ASSERT_GT(p.width, 0);
  // Nothing drawn in the lower half of the page.
  EXPECT_EQ(p.count(test::inked, 0, p.height / 2 + 5, p.width - 1, p.height - 1), 0);
  EXPECT_GT(p.count(test::inked, 0, 0, p.width - 1, p.height / 2), 1000);
}

TEST_F(GriduqPlots, SingleCellWithEqualRangeEndsStillShowsItsCell) {
  grid(1, 1, 1, 1, 0);
  ProgramState& s = state();
  s.plotulog1 = s.plotulog2 = 0.2f;
  s.plotqlog1 = s.plotqlog2 = -2;
  s.plotx(1) = 0.2f;
  s.ploty(1) = -2;
  const std::string out = plot('1', "one.png");
  EXPECT_TRUE(has_text(out, "prob contour: 0.01"));
  const Picture p(dir.file("one.png"), false);
  ASSERT_GT(p.width, 0);
  // The single cell (probability 1) shades the whole frame of the map panel.
  EXPECT_GT(p.count(test::inked, 0, 0, p.width - 1, p.height / 2), 50000);
}

TEST_F(GriduqPlots, RefusedWithoutAGrid) {
  test::CapturedConsole console;
  griduqplots('1');
  EXPECT_TRUE(has_text(console.output(), "** NO U-Q GRID TO SHOW."));
  EXPECT_FALSE(has_text(console.output(), "PGSTART"));
}

TEST_F(GriduqPlots, CellPanelsFillTheirPage) {
  ProgramState& s = state();
  s.nx = 2;
  s.ny = 1;
  test::CapturedConsole console("B\n" + dir.file("cells.png") + "/PNG\n");
  griduqpage();
  // A cell with a clear best azimuth, then a flat one with a single azimuth.
  cell({520, 505, 530, 560}, 45, 90, 2, 1.2f, 0.005f);
  griduqpanel();
  cell({700}, 180, 0, 1, 1.2f, 0.005f);
  griduqpanel();
  pgstop();
  const Picture p(dir.file("cells.png"), false);
  ASSERT_GT(p.width, 0);
  // The best azimuths' markers (colour 4) and both halves of the page hold a panel.
  EXPECT_GT(p.count(test::bluish), 20);
  EXPECT_GT(p.count(test::inked, 0, 0, p.width / 2 - 1, p.height - 1), 1000);
  EXPECT_GT(p.count(test::inked, p.width / 2, 0, p.width - 1, p.height - 1), 1000);
}

TEST_F(GriduqPlots, CellPanelsNumberTwoTicksAboveTheBest) {
  // -2 ln L of 1.7e5 and more gave numbers that ran into one another: a
  // cell's axis counts from its best (the title's value) and numbers 0 and
  // one tick above it.
  ProgramState& s = state();
  s.nx = 3;
  s.ny = 3;
  test::CapturedConsole console("B\n" + dir.file("big.png") + "/PNG\n");
  griduqpage();
  cell({185000, 167141, 175000, 198000, 176000, 169000, 172000, 181000}, 22.5f, 45, 2, 1.08f,
       0.0038f);
  griduqpanel();
  pgstop();
  const Picture p(dir.file("big.png"), false);
  ASSERT_GT(p.width, 0);
  // The first panel's frame: its top or bottom line is the row inked
  // farthest across, and the frame's left edge is where that line starts.
  const int bottom = p.height / 3;
  int line = 0;
  for (int y = 0; y < bottom; ++y)
    if (p.count(test::inked, 0, y, p.width / 3, y) > p.count(test::inked, 0, line, p.width / 3, line))
      line = y;
  int edge = 0;
  while (edge < p.width / 3 && !test::inked(p.rgb(edge, line))) ++edge;
  ASSERT_GT(edge, 20);
  ASSERT_LT(edge, p.width / 6);
  const test::TextRuns numbers = test::text_runs(p, edge - 20, edge - 4, 0, bottom, 5);
  EXPECT_EQ(numbers.count, 2);
  EXPECT_LT(numbers.rows, (bottom - 40) / 2);  // short ones, not a column of them
}

}  // namespace
}  // namespace zolka
