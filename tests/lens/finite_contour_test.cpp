// The binary lens's finite-source magnification against the source's
// brightness integrated over the image plane (finite_reference.h: no roots, no
// contour). The reference's cells of 4e-3 rho leave it within about 1e-5 of
// the true value for uniform disks and 5e-5 for darkened ones,
// 3e-5 where the limb passes close to a lens position (halving the
// cells moves it by less than that in every case below). With c = 1 the
// brightness falls to zero at the limb as a square root, which leaves cells
// of 4e-3 rho 1.5e-4 low; those cases take cells of 2e-3 rho (within 5e-5).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "core/state.h"
#include "lens/binary_lens.h"
#include "lens/binary_reference.h"
#include "lens/finite_choice.h"
#include "lens/finite_reference.h"
#include "support/support.h"

namespace zolka {
namespace {

constexpr double tolu = 1e-4;  // uniform disks, relative
constexpr double told = 3e-4;  // limb-darkened disks, relative

double reference(double q, double s, double x, double y, double rho, double c, double cell) {
  const double m1 = 1 / (1 + q), m2 = q / (1 + q);
  if (cell == 0) cell = c == 1 ? 2e-3 : 4e-3;
  return test::image_plane_magnification({{m1, {0, 0}}, {m2, {s, 0}}}, {x, y}, rho, c, rho * cell);
}

// The caustic point of largest x: for a wide planet, the cusp of its caustic
// farthest from the star, on the axis.
double right_cusp(double s, double q) {
  double xmax = -1e9;
  for (const auto& p : test::caustic_points(s, q, 512)) xmax = std::max(xmax, p.first);
  return xmax;
}

struct Case {
  const char* what;
  double q, s, rho, c, x, y;
  bool fallback = false;  // the first contour cannot be formed (counted, and served otherwise)
  double cell = 0;        // the reference's cells in units of rho (0: as the header says)
  double tol = 0;         // relative tolerance where tighter than tolu and told
};

TEST(FiniteContour, MatchesTheImagePlaneIntegral) {
  test::fresh_state();
  // Frame of lens2's arguments: star at the origin, planet at (s, 0). The
  // positions on caustics are points of caustic_points (to 5 decimals).
  const Case cases[] = {
      {"fold of a resonant caustic", 1e-3, 1.1, 1e-3, 0, 0.14486, -0.01068},
      {"cusp of a resonant caustic, darkened", 1e-3, 1.1, 1e-2, 0.5, 0.28611, 0},
      {"fold of a close planet's caustic", 1e-4, 0.7, 1e-4, 0, -0.73133, -0.02018},
      {"fold of a wide planet's caustic", 1e-2, 1.5, 1e-2, 0, 0.73741, -0.00600},
      {"just outside a wide planet's cusp", 1e-2, 1.5, 1e-2, 0, right_cusp(1.5, 1e-2) + 1.5e-2, 0},
      {"disk engulfing the central caustic", 1e-3, 1.5, 0.05, 0, 0.002, 0.001},
      {"disk engulfing the central caustic, darkened", 1e-3, 1.5, 0.05, 0.5, 0.002, 0.001},
      {"central caustic of a close planet, darkened", 1e-2, 0.8, 0.02, 0.5, 0.00479, -0.00586},
      // Images born at the limb's crossing move as the square root of the
      // angle beyond it, which the arcs' cubic terms do not measure.
      {"resonant caustic near the star, A ~ 1300", 1e-3, 1.1, 1e-3, 0, 0.000461494754,
       0.000777313486},
      // The limb passes close to a cusp of the central caustic: between two
      // limb points a pair of images appears and vanishes again, which the
      // derivatives at the arc's ends do not see (2.4e-4 off when only they
      // estimate the arc's error).
      {"limb passing close to a central cusp", 1e-3, 0.9, 3e-3, 0, 0.0230230093, 0.005},
      // On the caustic's other side no pair appears: the limb passes just
      // outside the cusp, and an image's path has a branch point just off
      // the middle of an arc, which the ends' derivatives barely see (6.3e-4
      // off when only the septic's addition estimates the arcs' errors).
      {"limb passing close to a central cusp, other side", 1e-3, 0.9, 3e-3, 0, -0.01455, 0.004},
      // The same beside a close planet's caustic, with the image's speed
      // nearly the same at the arc's ends (1.2e-4 off).
      {"limb passing close to a close planet's caustic", 1e-2, 0.7, 1e-2, 0, -0.672584445,
       0.190482526},
      // The limb crosses a fold beside a cusp of the resonant caustic: the
      // pair's middle moves nearly along the line between them, where the
      // parabola's area, the join's error estimate, vanishes (2.3e-4 off).
      {"limb across a fold beside a resonant cusp", 1e-3, 1.1, 1e-2, 0, 0.097693708, 0.007},
      // The limb crosses four folds of a wide planet's small caustic, each
      // join's arc split on the pair's side of its critical point: split
      // halfway there (each arc on that side as long as its distance from
      // the critical point) the contour came 3.9e-5 off with its estimate
      // within 4e-5. Held to 2e-5 (the reference within 1e-5).
      {"limb across four folds of a small caustic", 1e-4, 1.2, 1e-2, 0, 0.361743413, -0.00507756503,
       false, 0, 2e-5},
      // The limb grazes a fold of a close planet's caustic from outside: a
      // pair of images appears and vanishes within one arc, with three
      // images at both its ends (2.2e-3 off when only the ends are seen).
      {"limb grazing a close planet's fold", 1e-3, 0.9, 1e-3, 0, -0.2083, 0.0515},
      // The limb dips into that caustic with a node just inside beside where
      // it leaves: the join formed there missed the pair's earlier part
      // (9.6e-4 off).
      {"limb dipping into a close planet's caustic", 1e-3, 0.9, 3e-3, 0, -0.21475, 0.048},
      // The same limbs darkened, traced for the image plane's geometry from
      // fewer limb points: the plane integrates only the images the limb's
      // boundary holds, so the hidden pairs must still be found (with those
      // limbs not checked for grazing, 1.3e-3 and 4.9e-4 off).
      {"darkened limb grazing a close planet's fold", 1e-3, 0.9, 1e-3, 0.5, -0.2083, 0.0515},
      {"darkened limb dipping into a close planet's caustic", 1e-3, 0.9, 3e-3, 0.5, -0.21475,
       0.048},
      {"fully darkened disk centred on a cusp tip", 1e-3, 1.1, 1e-3, 1, right_cusp(1.1, 1e-3), 0},
      // Darkened disks off the caustic are summed from few annuli; beside a
      // central cusp the profile of the annuli bends sharply, and two rules
      // of few annuli agreed there to 1e-5 while both were 3e-4 off.
      {"darkened disk beside a central cusp's ridge", 1e-3, 0.9, 1e-2, 0.5, -0.03103, 0.005},
      {"darkened disk nearer a central cusp's ridge", 1e-3, 0.9, 1e-2, 0.5, -0.02903, 0.005},
      {"darkened disk off the resonant caustic's cusp near the star", 1e-3, 1.1, 1e-2, 0.5,
       -0.05506, 0.01},
      {"darkened disk across a fold", 1e-3, 1.1, 1e-2, 0.5, 0.14486, -0.01068},
      // The annulus that first touches the caustic is a kink of the profile
      // over the annuli: one Simpson panel across it was 7e-4 off here.
      {"fully darkened disk half over a fold", 1e-3, 1.1, 1e-2, 1, 0.20921, 0.01},
      // Beside the cusps of the resonant caustic near the star the profile of
      // the annuli peaks where a circle about the centre passes a cusp, with
      // its crossings of the caustic the same on either side: Simpson panels
      // over such radii were 1.6e-3 (c = 1) and 5.5e-4 (c = 0.5) off with
      // their estimates within the tolerance.
      {"fully darkened disk over the cusps near the star", 1e-3, 1.1, 1e-2, 1, -0.005532, 0.005604},
      {"darkened disk on the caustic near the star, A ~ 1460", 1e-3, 1.1, 1e-3, 0.5, 0.000497,
       -0.000483},
      // Where the circle passes a cusp the crossings go 2, 4, 2 over a narrow
      // range of radii and the profile bulges between; with one boundary at
      // the bulge, the panel beside it saw none of it (4.1e-4 off), and
      // panels beside such kinks took a third of their rules' difference
      // as their error while missing by five times that (4.8e-4 and
      // 2.9e-4 off).
      {"fully darkened disk over a cusp near the star", 1e-3, 1.1, 1e-2, 1, -0.007201, 0.005350},
      {"fully darkened disk beside a close planet's central caustic", 1e-3, 0.9, 3e-3, 1, 0.021021,
       0.005},
      // The first touch between two kept caustic points, the nearer 0.5 % of
      // the radius farther than the caustic: the Simpson panel beyond the
      // boundary put there held the kink (4.8e-4 off).
      {"fully darkened disk touching a fold between kept points", 1e-3, 1.1, 1e-3, 1, 0.233233213,
       0.01},
      // Two cusps of a close planet's central caustic 1.04 radii from the
      // centre bend the profile steeply well inside the limb: two panels
      // over the disk agreed while 8.9e-4 (c = 1) and 4.2e-4 (c = 0.5) off.
      {"fully darkened disk with two cusps just outside", 1e-3, 0.9, 1e-2, 1, -0.0195, 0},
      {"darkened disk with two cusps just outside", 1e-3, 0.9, 1e-2, 0.5, -0.021, 0},
      {"darkened disk over the central caustic's fold and cusp", 1e-3, 1.1, 1e-3, 0.5, 0.000466,
       0.000760},
      // A close planet's small caustic (q = 1e-4) whose three cusps lie
      // within 0.03 rho of one radius about the centre: the panel from there
      // to the centre was eight times its rules' difference off (6.4e-4).
      {"darkened disk beside a close planet's small caustic", 1e-4, 0.7, 1e-3, 0.5, -0.725285491,
       -0.019179587},
      // A minor image's path passes a close planet: over one long arc its
      // Hermite series does not converge, while the septic's addition came
      // out 2600 times below the arc's error (8.6e-4 off).
      {"minor image passing a close planet", 1e-3, 0.9, 1e-2, 0, -0.012, 0.008},
      // Centred on the caustic near the star, with a circle passing a cusp at
      // t = 0.358: the one Simpson panel from there to the centre was 0.18
      // off while its rules differed by 0.015 (5.6e-4 off). The images are
      // long arcs: cells of 2e-3 rho leave the reference 9e-5 low, of 7e-4
      // within 1e-5 of a dense sum of annuli.
      {"fully darkened disk on the caustic near the star, a cusp inside", 1e-3, 1.1, 3e-3, 1,
       -0.000610033475, -0.00226966343, false, 7e-4},
      // Three images meet on the limb where it passes through the tip.
      {"limb through a cusp tip", 1e-3, 1.1, 1e-2, 0, right_cusp(1.1, 1e-3) + 1e-2, 0, true},
      {"limb through a cusp tip, fully darkened", 1e-3, 1.1, 1e-2, 1, right_cusp(1.1, 1e-3) + 1e-2,
       0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const double want = reference(k.q, k.s, k.x, k.y, k.rho, k.c, k.cell);
    double got = 0;
    bool approx = false;
    const long long fallbacks = state().nfsfallback;
    ASSERT_EQ(fsbl_disk(k.x, k.y, k.s, 0, k.q, k.rho, k.c, got, approx), FsStatus::ok);
    EXPECT_NEAR(got / want, 1, k.tol > 0 ? k.tol : k.c == 0 ? tolu : told) << got << " vs " << want;
    if (k.fallback)
      EXPECT_GT(state().nfsfallback, fallbacks);
    else
      EXPECT_EQ(state().nfsfallback, fallbacks);
  }
  EXPECT_EQ(state().nfsfailed, 0);
}

// Parity bits of the images of a point_magnification result.
int parity_bits(const double* mu) {
  int par = 0;
  for (int k = 0; k < 5; ++k)
    if (mu[k] > 0) par |= 1 << k;
  return par;
}

// Total magnification of the roots z flagged in img.
double total(int img, const double* mu) {
  double a = 0;
  for (int k = 0; k < 5; ++k)
    if (img >> k & 1) a += std::fabs(mu[k]);
  return a;
}

TEST(FiniteContour, FollowedImagesStopAtACausticCrossing) {
  test::fresh_state();
  // Planet q = 1e-3 at separation 1.1; the source moves across a fold of the
  // caustic along y. The crossing is bracketed to 1e-9 by bisection on the
  // image count of the polynomial's roots (found afresh).
  const BinaryFrame b = binary_frame(1.1, 0, 1e-3);
  const auto count = [&](cplx zeta) {
    cplx z[5];
    int img = 0;
    double mu[5];
    point_magnification(b, zeta, z, false, img, mu);
    return img == 31 ? 5 : 3;
  };
  const double x = 0.14486;
  double ylo = -0.015, yhi = -0.006;
  const int nlo = count(to_binary(b, x, ylo));
  ASSERT_NE(nlo, count(to_binary(b, x, yhi)));
  while (yhi - ylo > 1e-9) {
    const double y = (ylo + yhi) / 2;
    (count(to_binary(b, x, y)) == nlo ? ylo : yhi) = y;
  }
  const cplx side[2] = {to_binary(b, x, ylo), to_binary(b, x, yhi)};
  const int three = nlo == 3 ? 0 : 1;  // the side with three images
  // Into the five-image side (the pair that appears taken from the quintic's
  // two other roots), out of it (the pair that vanishes dropped), along the
  // fold's sides and far from the caustic, the images are followed and are
  // those the polynomial gives.
  // mutol: the total magnification against the polynomial's images taken on
  // to convergence by Newton's method in long double. Magnifications take
  // 1e-7, as an image's last Newton step may be taken with E of the point
  // before it; 1e-9 from the fold (|det J| near 2.5e-5) a position's rounding
  // moves a pair image's det by about 1e-5 of itself (there the polynomial's
  // own images, polished in double precision, were 8e-4 off).
  struct Step {
    const char* what;
    cplx from, to;
    double mutol;
  };
  const cplx up(0, 1e-6), far = to_binary(b, 0.3, 0.2);
  const Step steps[] = {
      {"into the five-image side", side[three], side[1 - three], 3e-5},
      {"out of the five-image side", side[1 - three],
       side[three] + 1e4 * (side[three] - side[1 - three]), 1e-7},
      {"lower side, away from the fold", side[0] - up, side[0] - 2.0 * up, 1e-7},
      {"upper side, towards the fold", side[1] + 2.0 * up, side[1] + up, 1e-7},
      {"far from the caustic", far, far + cplx(1e-3, -2e-3), 1e-7},
  };
  using lcx = std::complex<long double>;
  const auto refined_total = [&](cplx zeta, const cplx* want, int imgwant) {
    const long double m1 = b.m1, m2 = b.m2, z1 = b.z1, z2 = b.z2;
    const lcx zl(zeta.real(), zeta.imag());
    long double a = 0;
    for (int k = 0; k < 5; ++k) {
      if (!(imgwant >> k & 1)) continue;
      lcx z(want[k].real(), want[k].imag()), e;
      for (int it = 0; it < 40; ++it) {
        const lcx zc = std::conj(z), w1 = 1.0L / (zc - z1), w2 = 1.0L / (zc - z2);
        const lcx f = z - m1 * w1 - m2 * w2 - zl;
        e = m1 * w1 * w1 + m2 * w2 * w2;
        z -= (f - e * std::conj(f)) / (1 - std::norm(e));
      }
      const lcx zc = std::conj(z), w1 = 1.0L / (zc - z1), w2 = 1.0L / (zc - z2);
      e = m1 * w1 * w1 + m2 * w2 * w2;
      a += std::fabs(1 / (1 - std::norm(e)));
    }
    return static_cast<double>(a);
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    cplx z[5], want[5];
    int img = 0, imgwant = 0;
    double mu[5], muwant[5];
    point_magnification(b, st.from, z, false, img, mu);
    ASSERT_TRUE(follow_roots(b, st.to, z, img, parity_bits(mu), mu));
    point_magnification(b, st.to, want, false, imgwant, muwant);
    const double awant = refined_total(st.to, want, imgwant);
    EXPECT_EQ(__builtin_popcount(static_cast<unsigned>(img)),
              __builtin_popcount(static_cast<unsigned>(imgwant)));
    EXPECT_NE(img, 0);
    // Positions to 1e-9.
    EXPECT_NEAR(total(img, mu) / awant, 1, st.mutol);
    for (int k = 0; k < 5; ++k) {
      if (!(img >> k & 1)) continue;
      double nearest = 1e300;
      for (int j = 0; j < 5; ++j)
        if (imgwant >> j & 1) nearest = std::min(nearest, std::abs(z[k] - want[j]));
      EXPECT_LT(nearest, 1e-9) << "image " << k;
    }
  }
}

TEST(FiniteContour, LimbDarkeningChangesTheValueAtACaustic) {
  // At a fold crossing the darkened disk weights the caustic's side
  // differently: the values differ by far more than the tolerance.
  test::fresh_state();
  double au = 0, ad = 0;
  bool approx = false;
  ASSERT_EQ(fsbl_disk(0.14486, -0.01068, 1.1, 0, 1e-3, 1e-3, 0, au, approx), FsStatus::ok);
  ASSERT_EQ(fsbl_disk(0.14486, -0.01068, 1.1, 0, 1e-3, 1e-3, 0.6, ad, approx), FsStatus::ok);
  EXPECT_GT(std::fabs(ad / au - 1), 10 * told);
}

TEST(FiniteContour, ADiskDoesNotDependOnTheDisksBefore) {
  // The annuli of a darkened disk start their contours from one another's
  // limb points; a disk computed after others (of the same lens nearby, or of
  // another lens) must come out bit for bit as when computed first, as maps
  // on several threads need.
  struct Disk {
    double x, y, s, rho, c;
  };
  const Disk across{0.14486, -0.01068, 1.1, 1e-2, 0.5};  // darkened, across a fold
  const Disk before[] = {{0.14486, -0.01068, 1.1, 1e-2, 0.5},
                         {0.14601, -0.01012, 1.1, 1e-2, 0.5},
                         {0.14486, -0.01068, 1.1, 9e-3, 1},
                         {0.00479, 0.005, 0.9, 2e-2, 0.5}};
  auto value = [](const Disk& d) {
    double a = 0;
    bool approx = false;
    EXPECT_EQ(fsbl_disk(d.x, d.y, d.s, 0, 1e-3, d.rho, d.c, a, approx), FsStatus::ok);
    return a;
  };
  test::fresh_state();
  const double first = value(across);
  for (const Disk& d : before) {
    test::fresh_state();
    value(d);
    EXPECT_EQ(value(across), first) << "after the disk at " << d.x << ", " << d.y;
  }
}

TEST(FiniteContour, ZeroRadiusIsLens2) {
  test::fresh_state();
  struct Src {
    float x, y;
  };
  for (const Src p : {Src{0.1f, 0.2f}, Src{0.02f, 0}, Src{0.14486f, -0.01068f}}) {
    float want = 0, got = 0;
    lens2_forget();
    lens2(p.x, p.y, 1.1f, 0.3f, 1e-2f, want);
    const int nwant = state().nimage;
    lens2_forget();
    ASSERT_EQ(fsbl(p.x, p.y, 1.1f, 0.3f, 1e-2f, 0, 0.5f, got), FsStatus::ok);
    EXPECT_EQ(got, want);  // bit for bit, images and all
    EXPECT_EQ(state().nimage, nwant);
  }
  // And a vanishing disk goes over into the point source.
  float a0 = 0, a = 0;
  lens2(0.1f, 0.2f, 1.1f, 0.3f, 1e-2f, a0);
  ASSERT_EQ(fsbl(0.1f, 0.2f, 1.1f, 0.3f, 1e-2f, 1e-5f, 0, a), FsStatus::ok);
  EXPECT_NEAR(a / a0, 1, 1e-6);
}

TEST(FiniteContour, BadInputIsReported) {
  test::fresh_state();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Args {
    float xs, ys, xp, yp, q, rho, c;
  };
  const Args bad[] = {{0.1f, 0, 1, 0, 1e-3f, -1e-3f, 0},  {0.1f, 0, 1, 0, 1e-3f, 1e-3f, -0.5f},
                      {0.1f, 0, 1, 0, 1e-3f, 1e-3f, 2},   {nan, 0, 1, 0, 1e-3f, 1e-3f, 0},
                      {0.1f, inf, 1, 0, 1e-3f, 1e-3f, 0}, {0.1f, 0, 1, 0, 0, 1e-3f, 0},
                      {0.1f, 0, 0, 0, 1e-3f, 1e-3f, 0},   {0.1f, 0, 1, 0, 1e-3f, nan, 0}};
  for (const Args& g : bad) {
    float a = 7;
    EXPECT_EQ(fsbl(g.xs, g.ys, g.xp, g.yp, g.q, g.rho, g.c, a), FsStatus::bad_input);
    EXPECT_EQ(a, 0);
  }
}

}  // namespace
}  // namespace zolka
