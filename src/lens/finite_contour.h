// Finite-source magnification by the binary lens: the contour of the images.
//
// Frame: the binary frame of lens2 (origin midway between the masses, real axis
// from the star to the planet, star of mass m1 = 1/(1+q) at z1 = -d/2, planet
// of mass m2 = q/(1+q) at z2 = +d/2), Einstein radii of the total mass. A
// source point zeta has its images among the five roots of the lens equation's
// polynomial (Witt 1990).
//
// A uniform disk's magnification is the area of its images over pi rho^2. The
// images of the limb zeta(psi) = zeta0 + rho exp(i psi) bound them, so by
// Green's theorem (Gould & Gaucherel 1997; Dominik 1998)
//   A = sum over images of p (1/2) int Im(conj(z) dz) / (pi rho^2),
// p the image's parity (the sign of the Jacobian determinant). The roots move
// continuously along the limb; on the arc between two limb points each image
// root contributes the area under the septic Hermite curve through its ends
// with the derivatives along the limb from the lens equation,
//   dz/dpsi = (dzeta - E conj(dzeta))/(1 - |E|^2),
// E = sum m_i/(conj(z) - z_i)^2, and the second and third likewise, which
// adds the parabolic and higher corrections of Bozza (2010) to the polygon.
// Where the limb crosses a caustic
// two images of opposite parity appear or vanish together at the critical
// curve: the pair is joined through the critical point by the parabola the
// two tangents define. Every arc has an error estimate (the area the septic,
// through the ends' third derivatives, adds to the quintic, and the area the
// quintic adds to the cubic where the Hermite series does not converge; for
// a join the parabola's size and a tenth of its bound from the pair's
// sizes), and the arcs with the largest errors are bisected until the sum of
// the estimates is below the tolerance. Each limb point's images are
// followed from a neighbour's by Newton's method on the lens equation, with
// the polynomial solved only where an image pair may appear or vanish
// between the two (follow_roots).
// A limb point whose roots cannot be found, an arc whose images cannot be
// paired, or more limb points than the work storage holds end the contour as
// failed, and the caller falls back to the sure method (every root found
// afresh, a denser start).
#pragma once

#include <complex>

namespace zolka {

using cplx = std::complex<double>;

// The lens in its binary frame, from a planet at (xp, yp) (frame of lens2's
// arguments, the star at the origin) of mass ratio q > 0.
struct BinaryFrame {
  double d = 0;               // separation, Einstein radii
  double m1 = 0, m2 = 0;      // masses of star and planet, summing to 1
  double z1 = 0, z2 = 0;      // their positions on the real axis
  double cphi = 1, sphi = 0;  // direction of the planet in the argument frame
};

BinaryFrame binary_frame(double xp, double yp, double q);

// The source position (xs, ys) of the argument frame in the binary frame.
cplx to_binary(const BinaryFrame& b, double xs, double ys);

// Point-source magnification of a source at zeta (binary frame), in double
// precision, with the five roots in z: with warm set, z holds roots of a
// nearby source, which are polished first (Newton's method; all five must
// converge, stay apart and sum to the polynomial's root sum), and the roots
// are found afresh otherwise or when that fails. The images are the three
// roots of smallest lens-equation residual and the other two when both
// residuals are below 1e-10 after two Newton steps on the lens equation. img gets bit j set for an
// image root j, mu its signed magnification 1/det J.
double point_magnification(const BinaryFrame& b, cplx zeta, cplx* z, bool warm, int& img,
                           double* mu);

// The five roots for a source at zeta from those of a nearby source: z holds
// them (in any order, moved towards zeta if known), img and par their image
// and parity bits (parity: bit set where mu > 0). The images are followed by
// Newton's method on the lens equation to rounding (where |det J| >= 0.1, the
// last step from a residual below 1e-8 is taken unchecked, and mu is then
// that of the point before it, about 1e-8/|det J| away); where three images
// are left, the other two roots are those of the quadratic left when the
// polynomial is divided by the three. True, with z, img and mu as
// point_magnification leaves them, when every image converged with its
// parity, no two coincide and neither other root comes near solving the lens
// equation (1e-5), or when of five images exactly two of opposite parity were
// lost (a pair that vanished) and the other three pass that test: the images
// found are then all there are at zeta. Where the two other roots come near
// solving it (a pair that appeared), true with five images when Newton's
// method takes both to solutions of opposite parity, distinct from each other
// and the three. False otherwise (z and img undefined: solve afresh).
bool follow_roots(const BinaryFrame& b, cplx zeta, cplx* z, int& img, int par, double* mu);

// Starts for the roots at zeta from the images of each mass alone: each sees
// the source moved by the other mass's deflection at it, u = zeta - z1 - m2/d
// from the first (z1 + u (1 +- sqrt(1 + 4 m1/|u|^2))/2, parities + and -)
// and v = zeta - z2 + m1/d from the second (its minor image, -), in z[0 .. 2]
// (image bits 7, parity bit 1 for follow_roots); z[3], z[4] are the masses.
void single_mass_starts(const BinaryFrame& b, cplx zeta, cplx* z);

// Magnification of a uniform disk of radius rho > 0 centred at zeta0 (binary
// frame) by the contour, to the relative tolerance tol (sum of the arcs'
// error estimates), in a. sure: every limb point's roots found afresh and a
// denser start (the fallback). Uses the thread's contour storage (fsnode_i)
// and adds the limb points solved to nfsnodes. While fsfirstuse is set (the
// contours are annuli of one disk), the first limb point is followed from the
// one the last contour kept in fsfirstz, and a contour that succeeds keeps its
// own there. False when the contour failed
// (a is then unset). crossings, when given, gets the number of points where
// the limb crosses the caustic (image pairs appearing or vanishing).
// geometry: the limb is traced for the image plane's geometry (a darkened
// disk's), from fewer starting points (sure aside).
bool contour_disk(const BinaryFrame& b, cplx zeta0, double rho, double tol, bool sure, double& a,
                  int* crossings = nullptr, bool geometry = false);

// Magnification of a uniform disk as the mean of the point-source
// magnification over a polar grid of the disk (Gauss-Legendre in r^2 times
// equal steps in angle): a last resort, coarse near caustics (1e-3).
double polar_disk(const BinaryFrame& b, cplx zeta0, double rho);

}  // namespace zolka
