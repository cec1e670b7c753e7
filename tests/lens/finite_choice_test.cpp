// Where the multipole approximation serves, it must agree with the contour
// (the full computation) to the tolerance, so that a light curve has no step
// where the one hands over to the other; and where it cannot (the disk at a
// caustic) the contour must serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/state.h"
#include "lens/binary_reference.h"
#include "lens/finite_choice.h"
#include "lens/finite_reference.h"
#include "support/support.h"

namespace zolka {
namespace {

constexpr double tolu = 1e-4;  // uniform disks, relative
constexpr double told = 3e-4;  // limb-darkened disks, relative

struct Track {
  const char* what;
  double q, s, rho, c, y, x0, x1;
  bool mixed = true;  // both methods serve on the track
};

TEST(FiniteChoice, ApproximationAgreesWithTheContourAlongTracks) {
  const Track tracks[] = {
      {"across a wide planet's caustic", 1e-2, 1.5, 1e-2, 0, -0.006, 0.55, 1.15},
      {"across a resonant caustic, darkened", 1e-3, 1.1, 1e-3, 0.5, -0.01, -0.1, 0.4},
      {"past the central caustic", 1e-3, 0.9, 5e-3, 0, 0.005, -0.3, 0.3},
      // Beyond the central caustic's cusps, where the ridge of magnification
      // off a tip lets the hexadecapole term pass through zero with the terms
      // beyond it large: an estimate from that term alone let errors of 5e-3
      // through at x = -0.0545 and 1.6e-3 at x = 0.0795 (rho = 5e-3).
      {"along a central cusp's ridge", 1e-3, 0.9, 1e-2, 0, 0.005, -0.07, -0.04, false},
      {"along a central cusp's ridge, smaller disk", 1e-3, 0.9, 5e-3, 0, 0.005, 0.07, 0.09, false},
      {"beside the resonant caustic's cusp near the star", 1e-3, 1.1, 8.1649658e-3, 0, 0.01, -0.065,
       -0.045, false},
      {"along a central cusp's ridge, darkened", 1e-3, 0.9, 1e-2, 0.5, 0.005, -0.07, -0.04, false},
      {"off the central caustic's cusps", 1e-3, 0.9, 1e-2, 0, 0.005, -0.3, -0.03},
  };
  for (const Track& t : tracks) {
    SCOPED_TRACE(t.what);
    test::fresh_state();
    const BinaryFrame b = binary_frame(t.s, 0, t.q);
    constexpr int npt = 150;
    int napprox = 0;
    double worst = 0;
    for (int i = 0; i < npt; ++i) {
      const double x = t.x0 + (t.x1 - t.x0) * i / (npt - 1);
      double a = 0, full = 0;
      bool approx = false;
      ASSERT_EQ(fsbl_disk(x, t.y, t.s, 0, t.q, t.rho, t.c, a, approx), FsStatus::ok);
      if (!approx) continue;
      ++napprox;
      ASSERT_EQ(fsbl_contour(b, to_binary(b, x, t.y), t.rho, t.c, full), FsStatus::ok);
      worst = std::max(worst, std::fabs(a / full - 1));
    }
    EXPECT_LT(worst, t.c == 0 ? tolu : told);
    // Both methods served on the track.
    if (t.mixed) {
      EXPECT_GT(napprox, 0);
      EXPECT_LT(napprox, npt);
    }
    EXPECT_EQ(state().nfsapprox, napprox);
  }
}

// The image-plane integral (finite_reference.h) with cells of 1e-3 rho: its
// error, about (cell/rho)^2 for a uniform disk and c (cell/rho)^(3/2) at a
// darkened limb, is near 1e-6 and 1e-5 (with cells of 4e-3 rho it was 1e-5
// and 1e-4 off, too coarse for the errors checked here).
double reference(double q, double s, double x, double y, double rho, double c) {
  const double m1 = 1 / (1 + q), m2 = q / (1 + q);
  return test::image_plane_magnification({{m1, {0, 0}}, {m2, {s, 0}}}, {x, y}, rho, c, rho * 1e-3);
}

// The caustic point farthest along the unit vector (ux, uy) among those
// within reach of (x0, y0): a cusp's tip.
std::pair<double, double> tip(double q, double s, double x0, double y0, double reach, double ux,
                              double uy) {
  std::pair<double, double> best{x0, y0};
  double far = -1e300;
  for (const auto& p : test::caustic_points(s, q, 2048)) {
    if (std::hypot(p.first - x0, p.second - y0) > reach) continue;
    const double along = p.first * ux + p.second * uy;
    if (along > far) {
      far = along;
      best = p;
    }
  }
  return best;
}

// The approximation's value a for the disk at (x, y) (frame of fsbl_disk) and
// whether fsbl_disk takes it as given by stage (1: the seven values, 2: the
// rings): the caustic 1.5 radii away and the estimate within 3e-5.
bool multipole_serves(double q, double s, double x, double y, double rho, double c, int stage,
                      double& a) {
  const BinaryFrame b = binary_frame(s, 0, q);
  const cplx zeta0 = to_binary(b, x, y);
  const double dist = caustic_distance(b, q, zeta0);
  double err = 0;
  int rings = 0;
  a = fsbl_multipole(b, zeta0, rho, c, dist, err, &rings);
  return dist > 1.5 * rho && rings == stage && err <= 3e-5 * a;
}

// fsbl_disk serves the disk by the approximation with the value a, which
// lies within tol of the reference.
void expect_served(double q, double s, double x, double y, double rho, double c, double a,
                   double tol) {
  double a2 = 0;
  bool approx = false;
  ASSERT_EQ(fsbl_disk(x, y, s, 0, q, rho, c, a2, approx), FsStatus::ok);
  EXPECT_TRUE(approx);
  EXPECT_EQ(a, a2);
  const double want = reference(q, s, x, y, rho, c);
  EXPECT_NEAR(a / want, 1, tol) << a << " " << want;
}

// Where the caustic is many radii away and the hexadecapole term small, the
// centre (with the Laplacian of its magnification) and six limb points
// serve. Beside a cusp the series converges slowly (a ridge of
// magnification runs beyond the tip): the disks below approach cusps along
// their ridges (and one across) from the tip outwards, and the first disk
// so served, where the rule first applies, and the next few must hold the
// tolerance. Tolerances (stated per case): 1e-5 for uniform disks and 3e-5
// for darkened ones, a tenth of what the program promises and above the
// reference's own error; the approximation served at errors below 1e-6 over
// scans of tracks and cusp axes against a tighter contour.
TEST(FiniteChoice, SevenValuesServeFarFromTheCaustic) {
  struct Case {
    const char* what;
    double q, s, rho, c;
    double x, y;       // a disk far from the caustic; or, with dx, dy != 0,
    double dx, dy;     // the direction from a cusp's tip
    double cx, cy, r;  // the cusp: the caustic's point farthest along (dx, dy) within r of (cx, cy)
    double tol;
  };
  const Case cases[] = {
      {"far from a resonant caustic", 1e-3, 1.1, 1e-3, 0, -0.5, 0.01, 0, 0, 0, 0, 0, tolu / 10},
      {"far from a resonant caustic, darkened", 1e-3, 1.1, 1e-3, 0.5, -0.5, 0.01, 0, 0, 0, 0, 0,
       told / 10},
      {"high magnification near the central caustic", 1e-3, 0.9, 1e-3, 0, 0.01, 0.02, 0, 0, 0, 0, 0,
       tolu / 10},
      {"a wide planet, large disk", 1e-2, 1.5, 1e-2, 0, 0.55, 0.2, 0, 0, 0, 0, 0, tolu / 10},
      {"along the ridge of a resonant caustic's outer cusp", 1e-3, 1.1, 1e-3, 0, 0, 0, 1, 0, 0.25,
       0, 0.1, tolu / 10},
      {"along the same ridge, larger disk", 1e-3, 1.1, 1e-2, 0, 0, 0, 1, 0, 0.25, 0, 0.1,
       tolu / 10},
      {"across the same cusp", 1e-3, 1.1, 1e-3, 0, 0, 0, 0, 1, 0.25, 0, 0.1, tolu / 10},
      {"along the ridge of the resonant caustic's cusp near the star", 1e-3, 1.1, 1e-3, 0, 0, 0, -1,
       0, 0, 0, 0.1, tolu / 10},
      {"along the ridge of a central caustic's cusp", 1e-3, 0.9, 5e-3, 0, 0, 0, 1, 0, 0, 0, 0.1,
       tolu / 10},
      {"along the ridge of a central caustic's cusp, darkened", 1e-3, 0.9, 1e-2, 0.5, 0, 0, -1, 0,
       0, 0, 0.1, told / 10},
      {"along the ridge of a wide planet's outer cusp", 1e-2, 1.5, 1e-2, 0, 0, 0, 1, 0, 0.9, 0, 0.3,
       tolu / 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::fresh_state();
    auto served = [&](double x, double y, double& a) {
      return multipole_serves(k.q, k.s, x, y, k.rho, k.c, 1, a);
    };
    std::vector<std::pair<double, double>> at;
    double a = 0;
    if (k.dx == 0 && k.dy == 0) {
      ASSERT_TRUE(served(k.x, k.y, a));
      at.emplace_back(k.x, k.y);
    } else {
      const auto [tx, ty] = tip(k.q, k.s, k.cx, k.cy, k.r, k.dx, k.dy);
      // Outwards from the tip in quarter radii to the first disk served,
      // and then three more at one radius apart.
      int first = -1;
      for (int i = 8; i <= 400 && first < 0; ++i)
        if (served(tx + k.dx * k.rho * i / 4, ty + k.dy * k.rho * i / 4, a)) first = i;
      ASSERT_GE(first, 0) << "no disk within 100 radii of the tip was served";
      for (int j = 0; j < 4; ++j) {
        const double f = k.rho * (first / 4.0 + j);
        at.emplace_back(tx + k.dx * f, ty + k.dy * f);
      }
    }
    for (const auto& [x, y] : at) {
      SCOPED_TRACE(testing::Message() << "disk at " << x << ", " << y);
      double a1 = 0;
      if (!served(x, y, a1)) continue;  // beyond the first, a disk may still need more
      expect_served(k.q, k.s, x, y, k.rho, k.c, a1, k.tol);
    }
  }
}

// Nearer the caustic two rings of eight points take the series two orders
// further, and serve where their estimate allows. It is nearest its limit at
// the first disk served on the way out from a cusp's tip along its ridge
// (where the series converges far more slowly than the distance says) or
// from a fold: that disk and the next few a quarter radius apart, where the
// rings serve, must hold the tolerance. Tolerances: 5e-5 (half what the
// program promises for uniform disks, a sixth for darkened ones; over scans
// of tracks and cusp axes the rings served at errors below 2.2e-5 uniform
// and 4.8e-5 at c = 0.5), far above the reference's own error. Where the
// eights' guards refuse (nearer still, or where a term passes through zero)
// rings of twelve points take the series to order rho^12, and the first
// disks they serve on the same ways out must hold the same tolerance (over
// the scans they served at errors below 1.2e-5 uniform, 2e-5 at c = 0.5 and
// 3.9e-5 at c = 1).
TEST(FiniteChoice, RingsServeNearTheCaustic) {
  struct Case {
    const char* what;
    double q, s, rho, c;
    double dx, dy;     // the direction from the tip
    double cx, cy, r;  // the tip: the caustic's point farthest along (dx, dy) within r of (cx, cy)
  };
  const Case cases[] = {
      {"along the ridge of a central caustic's cusp", 1e-3, 0.9, 1e-2, 0, -1, 0, 0, 0, 0.1},
      {"along the ridge of a resonant caustic's outer cusp", 1e-3, 1.1, 3e-3, 0, 1, 0, 0.25, 0,
       0.1},
      {"across a resonant caustic's cusp", 1e-3, 1.1, 3e-3, 0, 0, 1, 0.25, 0, 0.1},
      {"off a close planet's caustic", 1e-3, 0.9, 1e-2, 0, 0, -1, -0.2, -0.1, 0.08},
      {"along the ridge of a wide planet's outer cusp, darkened", 1e-2, 1.5, 1e-2, 0.5, 1, 0, 0.9,
       0, 0.3},
  };
  constexpr double tol = 5e-5;
  for (const int stage : {2, 3})
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      SCOPED_TRACE(stage == 2 ? "rings of eight" : "rings of twelve");
      test::fresh_state();
      auto rings = [&](double x, double y, double& a) {
        return multipole_serves(k.q, k.s, x, y, k.rho, k.c, stage, a);
      };
      const auto [tx, ty] = tip(k.q, k.s, k.cx, k.cy, k.r, k.dx, k.dy);
      int first = -1;
      double a = 0;
      for (int i = 6; i <= 200 && first < 0; ++i)
        if (rings(tx + k.dx * k.rho * i / 4, ty + k.dy * k.rho * i / 4, a)) first = i;
      ASSERT_GE(first, 0) << "the rings served no disk within 50 radii of the tip";
      int checked = 0;
      for (int i = first; i < first + 4; ++i) {
        const double x = tx + k.dx * k.rho * i / 4, y = ty + k.dy * k.rho * i / 4;
        SCOPED_TRACE(testing::Message() << "disk at " << x << ", " << y);
        double a1 = 0;
        if (!rings(x, y, a1)) continue;
        expect_served(k.q, k.s, x, y, k.rho, k.c, a1, tol);
        ++checked;
      }
      EXPECT_GE(checked, 1);
    }
}

TEST(FiniteChoice, CausticDistanceIsALowerBound) {
  test::fresh_state();
  const BinaryFrame b = binary_frame(1.5, 0, 1e-2);
  // Far from the lens the caustic (near the star and near 1.5 - 1/1.5) is
  // about as far as the nearest lens position; on an axis cusp it is zero.
  const double far = caustic_distance(b, 1e-2, to_binary(b, 5, 5));
  EXPECT_GT(far, 6);
  EXPECT_LT(far, std::hypot(5.0, 5.0));
  EXPECT_LE(caustic_distance(b, 1e-2, to_binary(b, 0.73741, -0.006)), 1e-4);
  // Over grids around each kind of caustic (the disks' centres within the
  // caustics' box take the search over its points): never more than the
  // distance to the independently sampled caustic (itself at least the true
  // distance), and within the caustic's box (outside it the box's distance
  // stands for it) not far less.
  struct Lens {
    double q, s, x0, x1, y0, y1;
  };
  for (const Lens& l :
       {Lens{1e-3, 1.1, -0.1, 0.35, -0.08, 0.08}, Lens{1e-3, 0.9, -0.05, 0.05, -0.02, 0.02},
        Lens{1e-2, 1.5, 0.5, 0.95, -0.1, 0.1}, Lens{1e-2, 1.5, -0.02, 0.02, -0.02, 0.02}}) {
    SCOPED_TRACE(testing::Message() << "q " << l.q << " s " << l.s);
    test::fresh_state();
    const BinaryFrame lb = binary_frame(l.s, 0, l.q);
    const auto pts = test::caustic_points(l.s, l.q, 2048);
    double bx0 = 1e300, bx1 = -1e300, by0 = 1e300, by1 = -1e300;  // the points' box
    for (const auto& [px, py] : pts) {
      bx0 = std::min(bx0, px);
      bx1 = std::max(bx1, px);
      by0 = std::min(by0, py);
      by1 = std::max(by1, py);
    }
    constexpr int n = 31;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double x = l.x0 + (l.x1 - l.x0) * i / (n - 1), y = l.y0 + (l.y1 - l.y0) * j / (n - 1);
        const double want = test::caustic_distance(pts, x, y);
        const double got = caustic_distance(lb, l.q, to_binary(lb, x, y));
        ASSERT_LE(got, want) << x << ", " << y;
        if (x > bx0 && x < bx1 && y > by0 && y < by1) {
          ASSERT_GT(got, want - 0.03 * (l.x1 - l.x0)) << x << ", " << y;
        }
      }
  }
}

}  // namespace
}  // namespace zolka
