// The binary lens: a star with one planet, point source.
//
// Frame of the arguments: the star at the origin, Einstein radii of the total
// mass, the same frame as the point lens. Internally lens2 works in the binary
// frame: origin midway between the masses, real axis from the star towards the
// planet, star of mass m1 = 1/(1+q) at z1 = -d/2, planet of mass m2 = q/(1+q)
// at z2 = +d/2. A source at zeta has its images at the roots z of
//   zeta = z - m1/(conj(z) - z1) - m2/(conj(z) - z2),
// which conjugated and cleared of fractions is a complex polynomial of degree
// five (Witt 1990): three or five of its roots are images, the others spurious.
// The roots come from Laguerre's method with deflation and a polishing pass
// (Press et al. 1992, Numerical Recipes, ch. 9.5).
//
// Warm start: along a light curve the lens stays put and the source moves a
// little, so each root moves a little. When the lens (planet position and q)
// is that of the previous call on this thread, lens2 polishes the previous
// roots on the new polynomial instead of searching from 0.
// Why it is safe: the polished roots are kept only when all five converged, no
// two coincide and their sum is -c4/c5 (so they are the polynomial's five
// roots), and at least three solve the lens equation; otherwise the cold search
// runs. Polishing ends where the cold search's polish ends, at rounding.
#pragma once

#include <complex>

namespace zolka {

using cplx = std::complex<double>;

// Magnification a of a source at (xs, ys) by the star at the origin and a
// planet of mass ratio q at (xp, yp); requires (xp, yp) != (0, 0). Writes the
// kept images to the image list in root order (positions in the argument
// frame, unsigned magnifications, lens-equation residuals). The images are
// the three roots of smallest residual, or all five when the two others also
// solve the lens equation to 1e-4 and lie within four orders of magnitude of
// the third's residual (or below 1e-9). a >= 1 always (a total that is
// not a number gives 1). Diagnostics for a zero leading coefficient, a total
// below 0.99 and an image count other than 3 or 5 are printed and the result
// stands; a Laguerre search that does not converge stops the program.
// Reads and writes the thread's warm-start roots (ImageList::warmz); with
// ImageList::warmroots false every call runs the cold search.
void lens2(float xs, float ys, float xp, float yp, float q, float& a);

// Coefficients c[0..5] (c[k] multiplies z^k) of the lens equation's
// polynomial for a source at zeta, in the binary frame of masses m1 at z1 and
// m2 at -z1 on the real axis: lens2's, and the finite-source contour's at
// each limb point. Inline, so each caller's arithmetic is the same.
inline void lens_polynomial(double m1, double m2, double z1, cplx zeta, cplx* c) {
  const double sm = m1 + m2;  // Sigma
  const double dm = m2 - m1;  // Delta
  const cplx zetac = std::conj(zeta);
  const double zz = std::norm(zeta);  // zeta conj(zeta), real
  c[5] = z1 * z1 - zetac * zetac;
  const cplx zf = zeta * zetac * zetac - z1 * (z1 * zeta + dm);
  c[4] = zf - sm * zetac;
  const cplx zb = 2 * dm * zetac;
  c[3] = (zb - 2 * z1 * c[5]) * z1 + 2 * sm * zz;
  c[2] = sm * sm * zeta + (sm * dm - zeta * zb - 2 * z1 * zf) * z1;
  c[1] =
      -(2 * sm * dm * zeta + (sm * sm + dm * dm + 2 * sm * zz + (zb - z1 * c[5]) * z1) * z1) * z1;
  c[0] = (dm * dm * zeta + (sm * dm + (zf + sm * zetac) * z1 + zeta * zb) * z1) * z1 * z1;
}

// Forgets the warm-start roots, so the next lens2 call searches cold (a map
// pixel starts this way, whatever ran before it on the thread).
void lens2_forget();

// All m roots (m <= 100) of the polynomial coef(1) + coef(2) z + ... +
// coef(m+1) z^m, in the order found (coef points at coef(1), roots at
// roots(1)). Each root is found from 0 on the deflated polynomial; with
// polish set each is then refined on the full polynomial.
void dzroots(const cplx* coef, int m, cplx* roots, bool polish);

// Improves the root estimate x of the degree-m polynomial coef(1..m+1) in
// place by Laguerre's method, to relative step eps (polish off) or until the
// steps stop shrinking (polish on). Stops the program with "LAGUER too many
// iterations" after 100 iterations without convergence.
void dlaguer(const cplx* coef, int m, cplx& x, double eps, bool polish);

}  // namespace zolka
