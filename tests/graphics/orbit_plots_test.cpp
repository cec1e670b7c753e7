// The projected-orbit panel: the orbit's density drawn as a greyscale disk
// of the orbit's radius about the star, and its refusal without a planet.
#include "graphics/orbit_plots.h"

#include <gtest/gtest.h>

#include "core/state.h"
#include "graphics/device.h"
#include "graphics/pgplot.h"
#include "graphics/site_style.h"
#include "lens/planet_geometry.h"
#include "plot_checks.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::Picture;

// Shades of grey strictly between black and white: only the greyscale (and
// the smoothed edges of text and lines) has them.
bool grey(int c) {
  const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
  return r == g && g == b && r > 0x20 && r < 0xf0;
}

class OrbitPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_state();
    siteicons();
    ProgramState& s = state();
    s.y0 = 0.3f;
    s.qpl = 0.001f;
    setplxy(10000, -10000);
  }
  void TearDown() override { pgclos(); }
  Picture draw(const std::string& name, float a) {
    EXPECT_EQ(pgbegin(0, "\"" + dir.file(name) + "\"/PNG", 1, 1), 1);
    pgkolors();
    state().csize = 1.5f;
    pgsch(1.5f);
    oplot(a);
    pgend();
    return Picture(dir.file(name), false);
  }
  test::TempDir dir;
  test::CapturedConsole con;
};

TEST_F(OrbitPlot, TheShadedDiskHasTheOrbitsRadius) {
  const Picture one = draw("one.png", 1);
  const Picture half = draw("half.png", 0.5f);
  const Picture dot = draw("dot.png", 0.01f);
  // Left of the wedge (the right fifth of the page), the disk's area goes
  // with a^2 once the grey of smoothed text and line edges, the same in
  // every picture, is taken off (an orbit of a hundredth shows none).
  const auto disk = [](const Picture& p) {
    return p.count(grey, 0, 0, p.width * 4 / 5, p.height - 1);
  };
  const int n1 = disk(one) - disk(dot), nhalf = disk(half) - disk(dot);
  EXPECT_GT(n1, 10000);
  EXPECT_NEAR(static_cast<double>(n1) / nhalf, 4.0, 0.4) << n1 << " " << nhalf;
  EXPECT_TRUE(test::has_text(con.output(), "oplot **************** 1.0"));
  EXPECT_TRUE(test::has_text(con.output(), "nx,ny: 569"));  // nint(18/sqrt(0.001))
}

TEST_F(OrbitPlot, TheWedgeReadsTheProbabilityOverItsPeak) {
  // The probabilities themselves, a few 1e-4 a pixel, made numbers that ran
  // into one another: the wedge reads 0 to 1 in steps of 0.5.
  const Picture p = draw("wedge.png", 1);
  const test::WedgeNumbers w = test::wedge_numbers(p, 100);
  ASSERT_GT(w.edge, p.width / 2);
  EXPECT_EQ(w.count, 3);
  EXPECT_LT(w.rows, p.height / 6);
}

TEST_F(OrbitPlot, WithoutAPlanetThePanelStaysEmpty) {
  state().qpl = 0;
  const Picture p = draw("none.png", 1);
  EXPECT_EQ(p.count(grey), 0);
  EXPECT_TRUE(test::has_text(con.output(), "** ERROR oplot: no planet, q = 0.0"));
}

}  // namespace
}  // namespace zolka
