#include "lens/point_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "core/state.h"
#include "lens/point_lens.h"
#include "support/support.h"

namespace zolka {
namespace {

class PointImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_state();
    state().qpl = 0;
  }
  test::CapturedConsole console_;
};

TEST_F(PointImagesTest, XcalcIsTimeInEinsteinTimes) {
  ProgramState& s = state();
  s.resize(3);
  s.ndata = 3;
  s.hjd0 = 2455000.5;
  s.te = 20;
  s.hjd_t(1) = 2454990.5;
  s.hjd_t(2) = 2455000.5;
  s.hjd_t(3) = 2455001.25;
  xcalc();
  EXPECT_FLOAT_EQ(s.x_t(1), -0.5f);
  EXPECT_FLOAT_EQ(s.x_t(2), 0.0f);
  EXPECT_FLOAT_EQ(s.x_t(3), 0.0375f);
}

// Images on the line through the source, the minor one on the far side; the
// image magnifications add up to the point-lens value with no planet; both
// image positions solve the point-lens equation u = theta - 1/theta.
TEST_F(PointImagesTest, ImagesOfThePointLens) {
  ProgramState& s = state();
  s.b0 = 0.4f;
  const float xs[4] = {-1.2f, -0.1f, 0.3f, 2.5f};
  lcalc(4, xs, 0.2f);
  for (int i = 1; i <= 4; ++i) {
    const double u = std::hypot(xs[i - 1], 0.2);
    EXPECT_NEAR(s.u_t(i), u, 1e-6);
    EXPECT_NEAR(s.up_t(i) - 1 / s.up_t(i), u, 1e-5);
    EXPECT_NEAR(s.um_t(i) - 1 / s.um_t(i), u, 1e-5);
    EXPECT_GT(s.xp_t(i) * xs[i - 1], 0);
    EXPECT_LT(s.xm_t(i) * xs[i - 1], 0);
    EXPECT_GT(s.yp_t(i), 0);
    EXPECT_LT(s.ym_t(i), 0);
    EXPECT_NEAR(s.ap_t(i) + s.am_t(i), atotl(static_cast<float>(u)), 1e-5);
    EXPECT_NEAR(s.ap_t(i) - s.am_t(i), 1, 1e-5);
    EXPECT_FLOAT_EQ(s.a_t(i), s.ap_t(i) + s.am_t(i));
    EXPECT_FLOAT_EQ(s.ab_t(i), s.a_t(i) + 0.4f);
  }
}

TEST_F(PointImagesTest, SourceHeightFlooredAndArraysGrown) {
  ProgramState& s = state();
  const float xs[2] = {0.5f, -0.5f};
  lcalc(2, xs, 0.0f);
  EXPECT_EQ(s.x_t.size(), 2);
  EXPECT_FLOAT_EQ(s.u_t(1), std::sqrt(0.25f + 1e-10f));
  EXPECT_GT(s.yp_t(1), 0);  // ys = 1e-5 keeps a direction
  EXPECT_LT(s.ym_t(1), 0);
}

// Magnification of a source at zeta by the star (mass 1, at the origin) and a
// planet of mass ratio q at zp, in the star's Einstein radii, found apart from
// the program's solver: Newton's method on the lens equation
//   zeta = z - 1/conj(z) - q/conj(z - zp)
// from a grid of starting points, in double precision. With
// kappa = 1/conj(z)^2 + q/conj(z - zp)^2 the map's Jacobian determinant is
// 1 - |kappa|^2, and the Newton step dz solves dz + kappa conj(dz) = r.
// Every image found is distinct; a binary lens has three or five.
struct Images {
  int n = 0;
  double a = 0;
};

Images binary_images(std::complex<double> zeta, double q, std::complex<double> zp) {
  using c = std::complex<double>;
  std::vector<c> found;
  double a = 0;
  // Starting points: a grid over the lens plane, and rings about both masses
  // (images close to the planet lie within a few sqrt(q) of it).
  std::vector<c> starts;
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j) starts.emplace_back(-3 + 0.15 * i + 1e-3, -3 + 0.15 * j + 2e-3);
  for (const c centre : {c(0, 0), zp})
    for (const double r : {0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.4})
      for (int k = 0; k < 36; ++k) starts.push_back(centre + std::polar(r, 0.1 + k * M_PI / 18));
  for (const c start : starts) {
    c z = start;
    {  // Newton's iterations from this start
      bool ok = false;
      for (int it = 0; it < 200; ++it) {
        if (std::abs(z) < 1e-9 || std::abs(z - zp) < 1e-9) break;
        const c r = zeta - (z - 1.0 / std::conj(z) - q / std::conj(z - zp));
        if (std::abs(r) < 1e-13) {
          ok = true;
          break;
        }
        const c k =
            1.0 / (std::conj(z) * std::conj(z)) + q / (std::conj(z - zp) * std::conj(z - zp));
        const double det = 1 - std::norm(k);
        if (std::fabs(det) < 1e-14) break;
        z += (r - k * std::conj(r)) / det;
      }
      if (!ok) continue;
      bool known = false;
      for (const c& f : found) known = known || std::abs(f - z) < 1e-8;
      if (known) continue;
      found.push_back(z);
      const c k = 1.0 / (std::conj(z) * std::conj(z)) + q / (std::conj(z - zp) * std::conj(z - zp));
      a += 1 / std::fabs(1 - std::norm(k));
    }
  }
  return {static_cast<int>(found.size()), a};
}

// The planet's share of the light: the magnification of one point with a
// planet is the binary lens's (found above, independently), not the star's
// two images alone; the image split of the star alone stays as it was. The
// tolerance: the float result, and the positions' float rounding when they
// are rescaled to the binary lens's unit, amplified by the magnification's
// slope (measured on the independent solution).
TEST_F(PointImagesTest, PlanetEntersTheMagnification) {
  struct Case {
    float q, xp, yp, xs, ys;
    const char* what;
  };
  const Case cases[] = {
      {0.001f, 0.0f, 1.16f, 0.0f, 0.3f, "planet on the major image"},
      {0.001f, 0.2f, -0.8f, 0.1f, 0.3f, "planet near the minor image"},
      {0.01f, 1.5f, 0.7f, 0.8f, 0.2f, "a heavier planet near the major image"},
  };
  for (const Case& c : cases) {
    ProgramState& s = state();
    s.qpl = c.q;
    s.xpl = c.xp;
    s.ypl = c.yp;
    const float xs[1] = {c.xs};
    lcalc(1, xs, c.ys);
    const std::complex<double> zeta(c.xs, c.ys), zp(c.xp, c.yp);
    const Images want = binary_images(zeta, c.q, zp);
    ASSERT_TRUE(want.n == 3 || want.n == 5) << c.what << ": " << want.n << " images";
    const double eps = std::numeric_limits<float>::epsilon();
    const double slope = std::fabs(binary_images(zeta * (1 + eps), c.q, zp).a - want.a) +
                         std::fabs(binary_images(zeta, c.q, zp * (1 + eps)).a - want.a);
    const double tol = 4 * eps * want.a + 4 * slope;
    EXPECT_NEAR(s.a_t(1), want.a, tol) << c.what;
    // The planet matters here: far more than the tolerance from the star alone.
    const double u = std::hypot(c.xs, c.ys);
    const double star = (u * u + 2) / (u * std::sqrt(u * u + 4));
    EXPECT_GT(std::fabs(want.a - star), 100 * tol) << c.what;
    EXPECT_NEAR(s.ap_t(1) + s.am_t(1), star, 4 * eps * star) << c.what;
  }
}

}  // namespace
}  // namespace zolka
