// The darkened disk's profile integrated in the image plane (finite_plane.h):
// which disks it serves, and that it serves nothing it has not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "lens/binary_reference.h"
#include "lens/finite_choice.h"
#include "lens/finite_plane.h"
#include "lens/finite_point.h"
#include "lens/finite_reference.h"
#include "support/support.h"

namespace zolka {
namespace {

constexpr double told = 3e-4;  // limb-darkened disks, relative

// The caustic point of largest x: for a wide planet, the cusp of its caustic
// farthest from the star, on the axis.
double right_cusp(double s, double q) {
  double xmax = -1e9;
  for (const auto& p : test::caustic_points(s, q, 512)) xmax = std::max(xmax, p.first);
  return xmax;
}

TEST(FinitePlane, ServesDarkenedDisksAndFallsBackToAnnuli) {
  // References: the point lens's darkened disk (its own radial integral) where
  // the planet is too light and far to matter (q = 1e-6 at 10: its shear of
  // 1e-8 at the star moves the value of a disk 4e-3 from the star by about
  // 1e-8/4e-3, 3e-6), the image-plane integral of the tests' reference
  // elsewhere (cells of 4e-3 rho: within 5e-5).
  struct Case {
    const char* what;
    double q, s, rho, c, x, y;
    bool plane = true;  // served by the image plane (otherwise summed over annuli)
  };
  const Case cases[] = {
      // The images form a ring about the star: chords from its outer to its
      // inner boundary.
      {"ring about the star", 1e-6, 10, 1e-2, 1, 0.004, 0},
      {"arcs of a disk across a fold", 1e-3, 1.1, 1e-2, 0.5, 0.14486, -0.01068},
      // Across the central caustic: images bent about the star, whose panels
      // need their finer rules or halves before their integrals settle.
      {"central caustic, images bent about the star", 1e-3, 0.9, 1e-2, 1, -0.00300300121,
       0.00499999989},
      // Centred on the lens's axis: images symmetric about it, limb points
      // and curves' joins on it, and a line of heights through them.
      {"centred on the axis across the central caustic", 1e-3, 0.9, 3e-3, 1, -0.0015, 0},
      // A line 2e-8 above a turning point cuts a chord far narrower than the
      // boundary's segments there: the Newton steps from both of its
      // crossings reach the same end.
      {"a line beside a turning point, both crossings reaching one end", 1e-3, 1.1, 1e-2, 0.5,
       -0.00900900901, 0.01},
      // The traced boundary's tip lies 2.4e-4 rho beyond the true turning
      // point: lines between the two cross the boundary where u = 1 has no
      // chord.
      {"a traced tip beyond the true turning point", 1e-3, 0.9, 1e-2, 0.5, -0.0730730731, 0.005},
      // Three images meet on the limb where it passes through the tip: no
      // contour of that limb is formed (a disk a millionth larger stands for
      // it), so no boundary of these images is known.
      {"limb through a cusp tip", 1e-3, 1.1, 1e-2, 0.5, right_cusp(1.1, 1e-3) + 1e-2, 0, false},
  };
  test::fresh_state();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const long long plane = state().nfsplane, annuli = state().nfsannuli;
    double got = 0;
    bool approx = false;
    ASSERT_EQ(fsbl_disk(k.x, k.y, k.s, 0, k.q, k.rho, k.c, got, approx), FsStatus::ok);
    EXPECT_EQ(state().nfsplane - plane, k.plane ? 1 : 0);
    EXPECT_EQ(state().nfsannuli - annuli, k.plane ? 0 : 1);
    const double want = k.q < 1e-5 ? fspl_disk(std::hypot(k.x, k.y), k.rho, k.c)
                                   : test::image_plane_magnification(
                                         {{1 / (1 + k.q), {0, 0}}, {k.q / (1 + k.q), {k.s, 0}}},
                                         {k.x, k.y}, k.rho, k.c, k.rho * 4e-3);
    EXPECT_NEAR(got / want, 1, told) << got << " vs " << want;
  }
}

TEST(FinitePlane, TakesAPanelsSevenLinesOnlyWhereTheyHold) {
  // Disks on the planetary caustic of s 1.1, q 1e-3 whose panels' 7-line
  // rules look smooth from their own lines yet miss the images' bends beside
  // the panels' ends: with every panel starting at 7 lines, taken where their
  // error estimate alone (without its margin) is within the tolerance, these
  // come 3.4e-4 and 2.7e-4 off. The plane must stay within 1e-4 of the
  // image-plane integral of the tests' reference (cells of 4e-3 rho: within
  // 5e-5).
  struct Case {
    double x, y;
  };
  const Case cases[] = {{0.13234804, 0.00842237472}, {0.116711095, 0.00643839169}};
  const double q = 1e-3, s = 1.1, rho = 1e-2, c = 0.5;
  test::fresh_state();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    const long long plane = state().nfsplane;
    double got = 0;
    bool approx = false;
    ASSERT_EQ(fsbl_disk(k.x, k.y, s, 0, q, rho, c, got, approx), FsStatus::ok);
    EXPECT_EQ(state().nfsplane - plane, 1);
    const double want = test::image_plane_magnification(
        {{1 / (1 + q), {0, 0}}, {q / (1 + q), {s, 0}}}, {k.x, k.y}, rho, c, rho * 4e-3);
    EXPECT_NEAR(got / want, 1, 1e-4) << got << " vs " << want;
  }
}

TEST(FinitePlane, ServesDisksOverTheStarFromTheLooseLimb) {
  // Disks over the star on the planetary track of s 1.1, q 1e-3 (the
  // resonant caustic crossing the disk, magnification about 130), their limb
  // traced at 1e-3 as a darkened disk's is. The plane must serve them from
  // this limb (not trace it afresh), within 1e-4 of the image-plane integral
  // of the tests' reference (cells of 4e-3 rho: within 5e-5).
  struct Case {
    double x, y;
  };
  const Case cases[] = {
      // Where the traced boundary winds about u = 1 three of a line's
      // crossings reach one chord end: taken as three ends, the line's
      // chords differed from its panel's.
      {0.001001001, 0.01},
      // The traced boundary's lobe falls about 7e-3 rho short of its true tip,
      // which no tip of the traced curve leads to: the lines between the two
      // heights miss the lobe.
      {-0.009009009, 0.01},
  };
  const double q = 1e-3, s = 1.1, rho = 1e-2, c = 0.5;
  test::fresh_state();
  const BinaryFrame b = binary_frame(s, 0, q);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    const cplx zeta0 = to_binary(b, k.x, k.y);
    double au = 0, j = 0, aplane = 0;
    state().fsfirstuse = false;
    ASSERT_TRUE(contour_disk(b, zeta0, rho, 1e-3, false, au));
    ASSERT_TRUE(plane_profile(b, zeta0, rho, au, 1e-4, j, nullptr, 1.15e-3, &aplane));
    const double got = ((1 - c) * aplane + c * j) / (1 - c / 3);
    const double want = test::image_plane_magnification(
        {{1 / (1 + q), {0, 0}}, {q / (1 + q), {s, 0}}}, {k.x, k.y}, rho, c, rho * 4e-3);
    EXPECT_NEAR(got / want, 1, 1e-4) << got << " vs " << want;
  }
}

TEST(FinitePlane, IntegratesTheBandBesideATracedTipBeyondATurningPoint) {
  // Limbs traced at 1e-3 (as a darkened disk's, from fewer starting points,
  // where geometry is set) whose boundary's tip lies 3e-5 to 1e-4 rho beyond
  // a turning point where a chord splits, the band between the two heights
  // crossed by a wide chord: left out as a sliver between two turning points
  // would be, it took 1.1e-5 and 2.4e-5 of the images' area. The plane's area
  // must stay within 2e-6 of the contour's at 1e-9.
  struct Case {
    double q, s, x, y;
    bool geometry;
  };
  const Case cases[] = {{1e-2, 0.8, -0.429663032, 0.188968282, false},
                        {1e-3, 0.7, -0.730924375, -0.0670248082, true}};
  const double rho = 1e-2;
  test::fresh_state();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    const BinaryFrame b = binary_frame(k.s, 0, k.q);
    const cplx zeta0 = to_binary(b, k.x, k.y);
    double want = 0, au = 0, j = 0, aplane = 0;
    state().fsfirstuse = false;
    ASSERT_TRUE(contour_disk(b, zeta0, rho, 1e-9, false, want));
    ASSERT_TRUE(contour_disk(b, zeta0, rho, 1e-3, false, au, nullptr, k.geometry));
    ASSERT_TRUE(plane_profile(b, zeta0, rho, au, 1e-4, j, nullptr, 1.15e-3, &aplane));
    EXPECT_NEAR(aplane / want, 1, 2e-6) << aplane << " vs " << want;
  }
}

TEST(FinitePlane, ServesNothingItHasNotChecked) {
  // The images' area from the chords must equal the contour's: handed a
  // uniform magnification 1e-4 off, the profile is refused.
  test::fresh_state();
  const BinaryFrame b = binary_frame(1.1, 0, 1e-3);
  const cplx zeta0 = to_binary(b, 0.14486, -0.01068);
  const double rho = 1e-2;
  double au = 0, j = 0;
  state().fsfirstuse = false;
  ASSERT_TRUE(contour_disk(b, zeta0, rho, 1e-6, false, au));
  EXPECT_TRUE(plane_profile(b, zeta0, rho, au, 1e-4, j));
  EXPECT_FALSE(plane_profile(b, zeta0, rho, au * (1 + 1e-4), 1e-4, j));
}

}  // namespace
}  // namespace zolka
