// The blend grid's page on a hand-made grid, drawn into a PNG file: the
// notes at the top of its panels stand clear of what the panels plot, the
// magnitude panel (brighter upwards) as much as the others, and the numbers
// of its logarithmic axes stand apart.
#include "graphics/noise_plots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/state.h"
#include "graphics/device.h"
#include "graphics/site_style.h"
#include "plot_checks.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::Picture;

// Black, white and the greys between them: the frames, numbers, labels and
// notes. Everything the panels plot (curves, points, level lines) is in
// colour.
bool grey(int c) {
  const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
  return std::abs(r - g) < 12 && std::abs(g - b) < 12;
}
bool dark(int c) {
  return grey(c) && (c & 0xff) < 0xa0;
}

// A panel of the page: its region, and its frame's edges found in it (the
// first column inked nearly as far down as any, the first and last rows
// inked nearly as far across as any).
struct Panel {
  int x0, y0, x1, y1;
  int left = -1, right = -1, top = -1, bottom = -1;
};
Panel frame(const Picture& p, int x0, int y0, int x1, int y1) {
  Panel f{x0, y0, x1, y1};
  int colmost = 0, rowmost = 0;
  for (int x = x0; x <= x1; ++x) colmost = std::max(colmost, p.count(test::inked, x, y0, x, y1));
  for (int y = y0; y <= y1; ++y) rowmost = std::max(rowmost, p.count(test::inked, x0, y, x1, y));
  for (int x = x0; x <= x1; ++x)
    if (p.count(test::inked, x, y0, x, y1) * 10 >= colmost * 9) {
      if (f.left < 0) f.left = x;
      f.right = x;
    }
  for (int y = y0; y <= y1; ++y)
    if (p.count(test::inked, x0, y, x1, y) * 10 >= rowmost * 9) {
      if (f.top < 0) f.top = y;
      f.bottom = y;
    }
  return f;
}

// The first run of rows from row `from` on (towards `to`, either way) that
// hold ink in columns x0..x1: its first and last row, -1 when none.
void first_rows(const Picture& p, int x0, int x1, int from, int to, int& first, int& last) {
  first = last = -1;
  const int step = to >= from ? 1 : -1;
  for (int y = from; y != to + step; y += step) {
    const bool ink = p.count(dark, x0, y, x1, y) > 0;
    if (ink && first < 0) first = y;
    if (ink) last = y;
    if (!ink && first >= 0) break;
  }
  if (first > last) std::swap(first, last);
}

class BlendPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_state();
    siteicons();
    grid();
  }
  void TearDown() override { closeplot(); }

  // A grid of 21 values of log10 b over -2 .. 2 whose posterior peaks at
  // log b = 1.5, near the right end, so that the level lines and the
  // current model stand right of the notes. The baseline magnitude is
  // nearly flat at 17 (the brightest value of its panel), the source
  // magnitude 17 + 2.5 log10(1 + b) fainter; sig0 runs over 0.001 .. 0.03,
  // a decade and a half, the other quantities gently.
  static void grid() {
    ProgramState& s = state();
    BlendGrid& g = s.blendgrid;
    const int n = 21;
    g.n = n;
    g.gridvar = 'L';
    g.gx1 = -2;
    g.gx2 = 2;
    for (Vec1<float>* v : {&g.par_1, &g.bof_1, &g.prior_1, &g.post_1, &g.cum_1, &g.b0_i, &g.te_i,
                           &g.y0_i, &g.a0_i, &g.smag0_i, &g.sigmag0_i, &g.erbscl_i})
      *v = Vec1<float>(n);
    g.hjd0_i = Vec1<double>(n);
    double total = 0;
    for (int j = 1; j <= n; ++j) {
      const float x = -2 + 4 * (static_cast<float>(j) - 0.5f) / n, t = (x + 2) / 4;
      g.par_1(j) = x;
      g.post_1(j) = std::exp(-0.5f * (x - 1.5f) * (x - 1.5f) / 0.04f);
      g.bof_1(j) = -2 * std::log(g.post_1(j));
      g.prior_1(j) = 1;
      g.b0_i(j) = std::pow(10.0f, x);
      g.smag0_i(j) = 17 + 0.01f * t;
      g.sigmag0_i(j) = 0.001f * std::pow(10.0f, 1.5f * t);
      g.a0_i(j) = 5 + 2 * t;
      g.te_i(j) = 20 + 10 * t;
      g.y0_i(j) = 0.2f;
      g.erbscl_i(j) = 1 + 0.3f * t;
      g.hjd0_i(j) = 2455000.5 + 0.1 * t;
      total += g.post_1(j);
    }
    double cum = 0;
    g.ibest = 1;
    for (int j = 1; j <= n; ++j) {
      cum += g.post_1(j);
      g.cum_1(j) = static_cast<float>(cum / total);
      if (g.post_1(j) > g.post_1(g.ibest)) g.ibest = j;
    }
    const float levels[3] = {0.16f, 0.5f, 0.84f};
    for (int m = 1; m <= 3; ++m) {
      g.level(m) = levels[m - 1];
      int k = 1;
      while (k < n - 1 && g.cum_1(k + 1) < levels[m - 1]) ++k;
      g.klevel(m) = k;
      g.flevel(m) = (levels[m - 1] - g.cum_1(k)) / (g.cum_1(k + 1) - g.cum_1(k));
      g.xlevel(m) = g.par_1(k) + g.flevel(m) * (g.par_1(k + 1) - g.par_1(k));
    }
    g.cpugrid = 12;
    g.cen = 1;
    g.sigm = 0.5f;
    g.sigp = 2;
    s.b0 = std::pow(10.0f, 1.5f);
    s.smag0 = 17.01f;
    s.a0 = 6.5f;
    s.sigmag0 = 0.004f;
    s.te = 27;
    s.erbscl = 1.2f;
    s.y0 = 0.2f;
    s.hjd0 = 2455000.58;
  }

  Picture draw(const std::string& name) {
    test::CapturedConsole console("B\n" + dir.file(name) + "/PNG\n\n");
    blendplot();
    return Picture(dir.file(name), false);
  }

  test::TempDir dir;
};

TEST_F(BlendPlot, NotesStandClearOfWhatThePanelsPlotOnAxesEitherWay) {
  // Panels 2 to 8 of the 2 x 4 page; panel 3, the baseline magnitude, runs
  // brighter upwards. Each note is the first run of dark rows below the
  // ticks at the frame's top edge, away from those at its sides: in its box
  // stands nothing in colour.
  const Picture p = draw("blend.png");
  ASSERT_GT(p.width, 0);
  const int w = p.width / 2, h = p.height / 4;
  for (int k = 2; k <= 8; ++k) {
    SCOPED_TRACE(testing::Message() << "panel " << k);
    const int col = (k - 1) % 2, row = (k - 1) / 2;
    const Panel f = frame(p, col * w, row * h, (col + 1) * w - 1, (row + 1) * h - 1);
    ASSERT_GT(f.right - f.left, w / 2);
    ASSERT_GT(f.bottom - f.top, h / 3);
    const int x0 = f.left + 8, x1 = f.right - 8;
    // Below the ticks that hang from the top edge.
    int first = -1, last = -1;
    first_rows(p, x0, x1, f.top + 1, f.bottom - 1, first, last);
    ASSERT_GT(last, 0);
    first_rows(p, x0, x1, last + 1, f.bottom - 1, first, last);
    ASSERT_GT(first, 0);
    int xa = -1, xb = -1;
    for (int x = x0; x <= x1; ++x)
      if (p.count(dark, x, first, x, last) > 0) {
        if (xa < 0) xa = x;
        xb = x;
      }
    ASSERT_GT(xb - xa, 40) << "no note";
    EXPECT_EQ(p.count([](int c) { return !grey(c); }, xa - 2, first - 2, xb + 2, last + 2), 0)
        << "note rows " << first << ".." << last << ", columns " << xa << ".." << xb;
  }
}

TEST_F(BlendPlot, NumbersOfTheLogarithmicPanelsStandApart) {
  // Panels 4 to 7 have logarithmic y axes (sig0 in panel 5 spans less than
  // two decades, where the library numbers 2x and 5x each decade as well:
  // six numbers that would run into one another on so short a panel), and
  // every panel a logarithmic x axis. The numbers left of each
  // frame are runs of ink no longer than one number, at least one of them;
  // so are those below it.
  const Picture p = draw("blend.png");
  ASSERT_GT(p.width, 0);
  const int w = p.width / 2, h = p.height / 4;
  // The longest number, 5x10^-3, is some 22 pixels long on this page.
  const int longest = 24;
  for (int k = 2; k <= 8; ++k) {
    SCOPED_TRACE(testing::Message() << "panel " << k);
    const int col = (k - 1) % 2, row = (k - 1) / 2;
    const Panel f = frame(p, col * w, row * h, (col + 1) * w - 1, (row + 1) * h - 1);
    ASSERT_GT(f.right - f.left, w / 2);
    if (k >= 4 && k <= 7) {
      const test::TextRuns y =
          test::text_runs(p, f.left - 12, f.left - 3, f.top - 4, f.bottom + 4, 2);
      EXPECT_GE(y.count, 1);
      EXPECT_LE(y.longest, longest) << y.count << " numbers";
    }
    int first = -1, last = -1;
    first_rows(p, f.left, f.right, f.bottom + 2, f.y1, first, last);
    const test::TextRuns x = test::text_runs(p, f.left - 12, f.right + 12, first, last, 2, true);
    EXPECT_GE(x.count, 2);
    EXPECT_LE(x.longest, longest) << x.count << " numbers";
  }
}

}  // namespace
}  // namespace zolka
