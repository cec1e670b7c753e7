// Where the multipole approximation serves, it must agree with the contour
// (the full computation) to the tolerance, so that a light curve has no step
// where the one hands over to the other; and where it cannot (the disk at a
// caustic) the contour must serve.
#include <gtest/gtest.h>

#include <cmath>

#include "core/state.h"
#include "lens/finite_choice.h"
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

TEST(FiniteChoice, CausticDistanceIsALowerBound) {
  test::fresh_state();
  const BinaryFrame b = binary_frame(1.5, 0, 1e-2);
  // Far from the lens the caustic (near the star and near 1.5 - 1/1.5) is
  // about as far as the nearest lens position; on an axis cusp it is zero.
  const double far = caustic_distance(b, 1e-2, to_binary(b, 5, 5));
  EXPECT_GT(far, 6);
  EXPECT_LT(far, std::hypot(5.0, 5.0));
  EXPECT_LE(caustic_distance(b, 1e-2, to_binary(b, 0.73741, -0.006)), 1e-4);
}

}  // namespace
}  // namespace zolka
