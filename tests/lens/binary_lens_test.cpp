#include "lens/binary_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "core/state.h"
#include "lens/binary_reference.h"
#include "lens/point_lens.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::binary_reference;

struct Lens2Result {
  float a = 0;
  std::vector<float> x, y, mag, err;
};

Lens2Result run_lens2(float xs, float ys, float xp, float yp, float q) {
  Lens2Result r;
  lens2(xs, ys, xp, yp, q, r.a);
  const ImageList& im = state();
  for (int k = 1; k <= im.nimage; ++k) {
    r.x.push_back(im.x_i(k));
    r.y.push_back(im.y_i(k));
    r.mag.push_back(im.a_i(k));
    r.err.push_back(im.err_i(k));
  }
  return r;
}

class Lens2Test : public ::testing::Test {
 protected:
  void SetUp() override { test::fresh_state(); }
  test::CapturedConsole console_;
};

// Published-style worked cases: a planet far from both images, a source
// inside the central caustic, and a source with two spurious roots.
TEST_F(Lens2Test, WorkedCases) {
  {
    // Far from the planet: three images, the total close to the point lens.
    const Lens2Result r = run_lens2(1.5f, 1.0f, 1.0f, 0.0f, 0.001f);
    EXPECT_EQ(r.x.size(), 3u);
    EXPECT_NEAR(r.a, atotl(std::sqrt(3.25f)), 3e-5);
  }
  {
    const Lens2Result r = run_lens2(0.02f, 0.0f, 1.0f, 0.0f, 0.01f);
    ASSERT_EQ(r.x.size(), 5u);
    for (float e : r.err) EXPECT_LT(e, 1e-10);
    EXPECT_NEAR(r.a, 57.49, 0.005);
  }
  {
    const Lens2Result r = run_lens2(0.1f, 0.2f, 1.1f, 0.3f, 0.01f);
    ASSERT_EQ(r.x.size(), 3u);
    for (float e : r.err) EXPECT_LT(e, 1e-12);
    EXPECT_NEAR(r.a, 4.4754, 5e-5);
  }
  EXPECT_EQ(console_.output(), "");
}

// Every kept image satisfies the lens equation, and the total is the sum of
// the kept images' magnifications: checked in long double from the returned
// positions, in the input frame (star at the origin, planet anywhere).
TEST_F(Lens2Test, ImagesSolveTheLensEquationInTheInputFrame) {
  const float q = 0.004f;
  const float xp = 0.3f, yp = -1.05f;
  const long double m1 = 1 / (1 + (long double)q), m2 = q / (1 + (long double)q);
  for (const auto& [xs, ys] : std::vector<std::pair<float, float>>{
           {0.1f, -0.3f}, {0.25f, -0.75f}, {-0.4f, 0.2f}, {0.02f, 0.01f}, {1.2f, 0.7f}}) {
    const Lens2Result r = run_lens2(xs, ys, xp, yp, q);
    ASSERT_TRUE(r.x.size() == 3 || r.x.size() == 5) << xs << "," << ys;
    long double total = 0;
    for (std::size_t k = 0; k < r.x.size(); ++k) {
      const std::complex<long double> z(r.x[k], r.y[k]);
      const std::complex<long double> zp(xp, yp);
      const auto src = z - m1 / std::conj(z) - m2 / std::conj(z - zp);
      // Positions are stored in single precision.
      EXPECT_LT(std::abs(src - std::complex<long double>(xs, ys)), 2e-5L * (1 + r.mag[k]))
          << xs << "," << ys << " image " << k;
      total += r.mag[k];
    }
    EXPECT_NEAR(r.a, static_cast<double>(total), 1e-6 * r.a);
  }
}

// Rotating source and planet together rotates the images and keeps the total.
TEST_F(Lens2Test, RotationInvariance) {
  const float xs0 = 0.12f, ys0 = 0.05f, q = 0.003f;
  const Lens2Result base = run_lens2(xs0, ys0, 1.1f, 0.0f, q);
  for (double deg : {17.0, 90.0, 143.0, 180.0, 251.0, -60.0}) {
    const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
    const Lens2Result r =
        run_lens2(static_cast<float>(c * xs0 - s * ys0), static_cast<float>(s * xs0 + c * ys0),
                  static_cast<float>(1.1 * c), static_cast<float>(1.1 * s), q);
    // The rotated inputs are rounded to single precision.
    EXPECT_NEAR(r.a, base.a, 1e-5 * base.a) << deg;
    ASSERT_EQ(r.x.size(), base.x.size()) << deg;
    for (std::size_t k = 0; k < base.x.size(); ++k) {
      const double xr = c * base.x[k] - s * base.y[k], yr = s * base.x[k] + c * base.y[k];
      double best = 1e9;
      for (std::size_t j = 0; j < r.x.size(); ++j)
        best = std::min(best, std::hypot(r.x[j] - xr, r.y[j] - yr));
      EXPECT_LT(best, 1e-5) << deg << " image " << k;
    }
  }
}

// Dense grids around the caustics against the independent long-double
// solution: agreement to 1e-5 wherever the source is more than 1e-3 from a
// caustic, the same image count and parity there, and never a NaN or a
// magnification below 1 anywhere.
TEST_F(Lens2Test, AgreesWithIndependentSolutionAroundCaustics) {
  constexpr int ngrid = 60;
  constexpr double keepout = 1e-3;
  int compared = 0;
  for (float q : {1e-3f, 1e-2f}) {
    for (float s : {0.8f, 1.0f, 1.2f}) {
      const auto pts = test::caustic_points(s, q, 3000);
      // Boxes around each caustic: clusters of caustic points.
      struct Box {
        double x0, x1, y0, y1;
      };
      std::vector<Box> boxes;
      for (const auto& [cx, cy] : pts) {
        bool joined = false;
        for (Box& b : boxes)
          if (cx > b.x0 - 0.05 && cx < b.x1 + 0.05 && cy > b.y0 - 0.05 && cy < b.y1 + 0.05) {
            b = {std::min(b.x0, cx), std::max(b.x1, cx), std::min(b.y0, cy), std::max(b.y1, cy)};
            joined = true;
            break;
          }
        if (!joined) boxes.push_back({cx, cx, cy, cy});
      }
      for (const Box& b : boxes) {
        const double padx = 0.3 * (b.x1 - b.x0) + 0.01, pady = 0.3 * (b.y1 - b.y0) + 0.01;
        const double x0 = b.x0 - padx, x1 = b.x1 + padx, y0 = b.y0 - pady, y1 = b.y1 + pady;
        // Grid points within keepout of a caustic point are only checked for
        // a sound value.
        std::vector<char> near(ngrid * ngrid, 0);
        const double dx = (x1 - x0) / (ngrid - 1), dy = (y1 - y0) / (ngrid - 1);
        for (const auto& [cx, cy] : pts) {
          const int i0 = std::max(0, static_cast<int>(std::floor((cx - keepout - x0) / dx)));
          const int i1 = std::min(ngrid - 1, static_cast<int>(std::ceil((cx + keepout - x0) / dx)));
          const int j0 = std::max(0, static_cast<int>(std::floor((cy - keepout - y0) / dy)));
          const int j1 = std::min(ngrid - 1, static_cast<int>(std::ceil((cy + keepout - y0) / dy)));
          for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
              if (std::hypot(x0 + i * dx - cx, y0 + j * dy - cy) < keepout + 1e-4)
                near[i * ngrid + j] = 1;
        }
        for (int i = 0; i < ngrid; ++i)
          for (int j = 0; j < ngrid; ++j) {
            const float xs = static_cast<float>(x0 + i * dx), ys = static_cast<float>(y0 + j * dy);
            float a = 0;
            lens2(xs, ys, s, 0.0f, q, a);
            ASSERT_FALSE(std::isnan(a)) << q << " " << s << " " << xs << "," << ys;
            ASSERT_GE(a, 1.0f) << q << " " << s << " " << xs << "," << ys;
            if (near[i * ngrid + j]) continue;
            const auto ref = binary_reference(xs, ys, s, q);
            ASSERT_EQ(ref.nneg - ref.npos, 1) << "reference parity at " << xs << "," << ys;
            ASSERT_EQ(state().nimage, static_cast<int>(ref.images.size()))
                << q << " " << s << " " << xs << "," << ys;
            ASSERT_NEAR(a, static_cast<double>(ref.total), 1e-5 * static_cast<double>(ref.total))
                << q << " " << s << " " << xs << "," << ys;
            ++compared;
          }
      }
    }
  }
  EXPECT_GT(compared, 15000);
}

// Just outside a fold caustic the two spurious roots nearly solve the lens
// equation (residual 3e-5 to 1e-4); they must not count as images. Points
// from the neighbourhoods of three such sources, with independently computed
// totals at the centres; counting the pair there made the totals 100 to 1700
// times too large at most of these points.
TEST_F(Lens2Test, SpuriousPairOutsideFoldIsNotAnImage) {
  struct Case {
    double q, s, x, y, total;
  };
  const Case cases[] = {
      {0.001, 1.0, 0.0150762346456484, -0.02789181132214326, 31.369},
      {0.001, 1.2, 0.36181808840866697, 0.023878709426498557, 2.7915},
      {0.01, 1.2, 0.3968241682664598, 0.06882283987346033, 2.4931},
  };
  for (const Case& c : cases) {
    const float q = static_cast<float>(c.q), s = static_cast<float>(c.s);
    const float xc = static_cast<float>(c.x), yc = static_cast<float>(c.y);
    // The reference reproduces the published totals where rounding the
    // centre to single precision leaves it outside the caustic.
    const auto centre = binary_reference(xc, yc, s, q);
    if (centre.images.size() == 3) {
      EXPECT_NEAR(static_cast<double>(centre.total), c.total, 2e-4 * c.total) << c.x;
    }
    float a = 0;
    // Neighbours a few single-precision steps away, on both sides of the
    // fold: the count and total follow the independent solution.
    int outside = 0;
    for (int i = -6; i <= 6; ++i)
      for (int j = -6; j <= 6; ++j) {
        float xs = xc, ys = yc;
        for (int k = 0; k < std::abs(i); ++k) xs = std::nextafter(xs, i > 0 ? 1.0f : -1.0f);
        for (int k = 0; k < std::abs(j); ++k) ys = std::nextafter(ys, j > 0 ? 1.0f : -1.0f);
        lens2(xs, ys, s, 0.0f, q, a);
        const auto ref = binary_reference(xs, ys, s, q);
        if (ref.images.size() == 3) ++outside;
        EXPECT_EQ(state().nimage, static_cast<int>(ref.images.size())) << xs << "," << ys;
        EXPECT_NEAR(a, static_cast<double>(ref.total), 1e-3 * static_cast<double>(ref.total))
            << xs << "," << ys;
      }
    EXPECT_GT(outside, 50) << c.x;
  }
}

TEST_F(Lens2Test, SourceOnTheStarReportsZeroLeadingCoefficient) {
  float a = 0;
  lens2(0.0f, 0.0f, 1.0f, 0.0f, 0.001f, a);
  const std::string out = console_.output();
  EXPECT_NE(out.find(" Poly Coefficients: 6 q 0.001\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" zs: (-0.5,0.0) zs_zsc: 0.25\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" z1: -0.5 z2: 0.5\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" zc( 6): (0.0,0.0)\n"), std::string::npos) << out;
  EXPECT_GE(a, 1.0f);
}

// Roots of polynomials built from chosen roots.
TEST(Dzroots, FindsConstructedRoots) {
  const std::vector<std::vector<cplx>> root_sets = {
      {{1, 0}, {-2, 0}, {0, 3}, {0.5, 0.5}, {-1, -1}},
      {{0.3, 0}, {0.3001, 0}, {-0.7, 0.2}, {2, -1}},                                   // close pair
      {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0.1, 0}, {3, 0}, {-2.5, 0.5}, {0, -0.4}},  // degree 8
      {{-4, 0}},
  };
  for (const auto& want : root_sets) {
    // coef from the product of (z - r).
    std::vector<cplx> coef = {1};
    for (const cplx& r : want) {
      std::vector<cplx> next(coef.size() + 1, 0);
      for (std::size_t k = 0; k < coef.size(); ++k) {
        next[k + 1] += coef[k];
        next[k] -= r * coef[k];
      }
      coef = next;
    }
    const int m = static_cast<int>(want.size());
    std::vector<cplx> got(m);
    dzroots(coef.data(), m, got.data(), true);
    for (const cplx& r : want) {
      double best = 1e9;
      for (const cplx& g : got) best = std::min(best, std::abs(g - r));
      // A close pair separated by d is resolved to about eps/d.
      EXPECT_LT(best, 1e-10) << "degree " << m << " root " << r;
    }
  }
}

TEST(Dzroots, RealRootsComeOutReal) {
  // (z - 1)(z - 2)(z + 3): real coefficients, real roots.
  const cplx coef[4] = {6, -7, 0, 1};
  cplx roots[3];
  dzroots(coef, 3, roots, false);
  std::vector<double> re;
  for (const cplx& r : roots) {
    EXPECT_EQ(r.imag(), 0.0);
    re.push_back(r.real());
  }
  std::sort(re.begin(), re.end());
  EXPECT_NEAR(re[0], -3, 1e-14);
  EXPECT_NEAR(re[1], 1, 1e-14);
  EXPECT_NEAR(re[2], 2, 1e-14);
}

// Warm starts along light-curve tracks give the cold search's magnifications
// and image counts. The tracks cross fold and cusp caustics of central,
// resonant and planetary caustics and pass within 1e-3 of the planet, where
// roots collide and the warm start must give way to the cold search.
TEST_F(Lens2Test, WarmStartsAgreeWithTheColdSearchAlongTracks) {
  struct Lens {
    float xp, yp, q;
  };
  const Lens lenses[] = {
      {1.0f, 0.0f, 1e-3f}, {1.3f, 0.4f, 5e-3f}, {0.7f, -0.2f, 1e-2f}, {0.9f, 0.1f, 0.3f}};
  constexpr double reltol = 1e-6;  // the warm path's contract with the cold one
  constexpr int npts = 2000;
  ImageList& im = state();
  long long compared = 0;
  for (const Lens& l : lenses) {
    const double sep = std::hypot(l.xp, l.yp);
    // Through the star, through the planet (and within 1e-3 of it), through
    // the planetary caustic at s - 1/s along the planet's direction, and at an
    // angle across the central caustic.
    const double ux = l.xp / sep, uy = l.yp / sep;
    const double pc = sep - 1 / sep;
    const double tracks[][4] = {{0, 0.004, 1, 0},
                                {l.xp, l.yp + 1e-3, 0.6, 0.8},
                                {l.xp + 1e-3, l.yp, 0, 1},
                                {pc * ux, pc * uy, -uy, ux},
                                {pc * ux + 0.01, pc * uy, 0.8, 0.6},
                                {0.001, -0.002, 0.96, 0.28}};
    for (const auto& t : tracks) {
      std::vector<float> xs(npts), ys(npts), warm(npts), cold(npts);
      std::vector<int> nwarm(npts), ncold(npts);
      for (int i = 0; i < npts; ++i) {
        const double s = -0.6 + 1.2 * i / (npts - 1);
        xs[i] = static_cast<float>(t[0] + s * t[2]);
        ys[i] = static_cast<float>(t[1] + s * t[3]);
      }
      im.warmroots = true;
      lens2_forget();
      for (int i = 0; i < npts; ++i) {
        lens2(xs[i], ys[i], l.xp, l.yp, l.q, warm[i]);
        nwarm[i] = im.nimage;
      }
      im.warmroots = false;
      for (int i = 0; i < npts; ++i) {
        lens2(xs[i], ys[i], l.xp, l.yp, l.q, cold[i]);
        ncold[i] = im.nimage;
      }
      for (int i = 0; i < npts; ++i) {
        ASSERT_NEAR(warm[i], cold[i], reltol * cold[i])
            << "source " << xs[i] << "," << ys[i] << " lens " << l.xp << "," << l.yp << " q "
            << l.q;
        ASSERT_EQ(nwarm[i], ncold[i]) << "source " << xs[i] << "," << ys[i];
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 4 * 6 * npts);
  EXPECT_GT(im.nwarm, 0);
}

// A change of lens between calls never reuses the other lens's roots: two
// lenses alternating along one track give exactly the cold results.
TEST_F(Lens2Test, AChangeOfLensStartsCold) {
  ImageList& im = state();
  for (int i = 0; i < 400; ++i) {
    const float xs = -1.0f + 0.005f * i, ys = 0.05f;
    const bool first = i % 2 == 0;
    const float xp = first ? 1.0f : 0.8f, q = first ? 1e-3f : 2e-3f;
    im.warmroots = true;
    float warm = 0;
    lens2(xs, ys, xp, 0.1f, q, warm);
    const int nw = im.nimage;
    im.warmroots = false;
    float cold = 0;
    lens2(xs, ys, xp, 0.1f, q, cold);
    EXPECT_EQ(warm, cold) << xs;
    EXPECT_EQ(nw, im.nimage) << xs;
  }
  EXPECT_EQ(im.nwarm, 0);
}

}  // namespace
}  // namespace zolka
