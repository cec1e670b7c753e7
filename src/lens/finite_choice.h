// Finite-source magnification by the binary lens: the choice between the
// multipole approximation and the contour.
//
// Far from the caustic the magnification is smooth over the disk and its
// disk mean follows from a few point-source values (Gould 2008; Pejcha &
// Heyrovsky 2009): the ring means A0 + a2 r^2 + a4 r^4 + ... of the
// expansion give the disk mean A0 + a2 rho^2 <r^2>/rho^2 + a4 rho^4
// <r^4>/rho^4 + ... with the moments of the darkened disk. Its error is the
// next term, about the hexadecapole term times (rho/D)^2 with D the distance
// from the disk's centre to the caustic (the magnification's singularities),
// in the manner of the tests of Cassan (2017) and Bozza et al. (2018). The
// caustic of each lens is computed once (from the critical curve) and kept
// per thread. First a2 = Lap A/4 from the derivatives of the lens equation at
// the centre's images and a4 rho^4 from six points around the limb (their
// mean holds the angular harmonics 0, 6, 12, ..., so only terms of order
// rho^6 are added): where the caustic is many radii away and that
// hexadecapole term is itself small, these seven values serve. Otherwise,
// where the caustic is at least 1.5 radii away, two rings of eight points
// (the limb and r^2 = x rho^2) give a4 and a6, with x chosen so that the
// term of order rho^8 drops out of the disk's mean; the approximation is
// taken where the estimated error (the measured a6 term carried two orders
// on at the larger of the distance's rate and the measured one, guarded by
// the lower terms carried on and by the harmonic 6 read off the limb, large
// beside a cusp's ridge) is below a third of the tolerance.
//
// Otherwise the contour integrates the uniform disk (finite_contour.h); a
// limb-darkened disk is a sum of uniform disks (Bozza 2010): with
// I = 1 - c + c sqrt(1 - r^2/rho^2),
//   A = [(1 - c) A_u(rho) + c int_0^1 (1 - y^2) A_u(rho sqrt(1 - y^2)) dy]/(1 - c/3).
// The darkened part is integrated in the image plane from the limb's contour
// (finite_plane.h), and so is the images' area, which is then A_u: the limb
// is traced to a looser tolerance, for the boundary only, and its value must
// match the area. Only where that cannot be formed or checked (also from the
// limb traced again at the contour's tolerance) is the integral summed over
// Simpson panels in t, y = 1 - (1 - t)^2, refined where the error is largest
// over the whole interval (with Richardson's correction), a panel whose
// annuli cross the caustic a different number of times (a kink in the
// profile) taken at its full difference. The radii where
// the circle about the centre passes a cusp or touches a fold (from the kept
// caustic points) are the panels' first boundaries. Annuli far enough from
// the caustic are served by the multipole approximation under the same test
// as the disk.
#pragma once

#include "lens/finite_contour.h"
#include "lens/finite_point.h"

namespace zolka {

// Magnification a of a disk of radius rho and limb darkening c centred at
// (xs, ys) by the star at the origin and a planet of mass ratio q at
// (xp, yp) != (0, 0), in the frame and units of lens2, to a relative error
// below 1e-4 (uniform) and 3e-4 (darkened). rho = 0 is lens2 itself, with its
// image list and warm start; otherwise the image list is left alone. Reads and
// writes the thread's finite-source storage and counts (FiniteState): a
// contour that fails is recomputed by the sure method and counted in
// nfsfallback; where that fails too (a limb through a cusp's tip), by the
// contour of the disk a millionth smaller or larger; where all fail a is a
// coarse polar mean, counted in nfsfailed, and the status is rough.
[[nodiscard]] FsStatus fsbl(float xs, float ys, float xp, float yp, float q, float rho, float c,
                            float& a);

// The same in double precision, the routine behind fsbl (rho > 0, 0 <= c <= 1,
// q > 0 and (xp, yp) != (0, 0) are the caller's to check). approx tells
// whether the multipole approximation served.
FsStatus fsbl_disk(double xs, double ys, double xp, double yp, double q, double rho, double c,
                   double& a, bool& approx);

// The disk at zeta0 (binary frame) by the contour, whatever the distance to
// the caustic: the uniform disk by its contour and, when c > 0, the darkened
// part in the image plane or, where that cannot be formed or checked, summed
// over annuli by Simpson's panels, every annulus by its contour.
FsStatus fsbl_contour(const BinaryFrame& b, cplx zeta0, double rho, double c, double& a);

// The multipole approximation and its error estimate err (absolute) for a
// disk at zeta0 (binary frame) whose centre lies dist > 0 from the caustic:
// the images of the points around the limb are followed from the centre's by
// Newton's method on the lens equation (no polynomial), solved afresh only
// where that fails. First from the centre (with the Laplacian of the
// magnification there) and six limb points: where the caustic is far and the
// hexadecapole term small that value is returned, and so it is where the
// estimate (the next terms at the rate (rho/dist)^2 per order) is ten times the
// approximation's tolerance or more (the approximation fails). Otherwise from
// two rings of eight points to order rho^8, and where their estimate is
// beyond the tolerance, from three rings of twelve points to order rho^12.
// rings, when given, gets 1 where the value is the first one (centre and six
// points), 2 where it is from the rings of eight, 3 from the rings of twelve.
double fsbl_multipole(const BinaryFrame& b, cplx zeta0, double rho, double c, double dist,
                      double& err, int* rings = nullptr);

// Distance from zeta (binary frame) to the caustic of the lens b, less the
// spacing of the caustic's sampled points, so never more than the true
// distance. Computes the lens's caustic when it is not the one kept.
double caustic_distance(const BinaryFrame& b, double q, cplx zeta);

}  // namespace zolka
