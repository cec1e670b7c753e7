// Limb darkening of a binary-lens disk integrated in the image plane.
//
// With the linear law I = 1 - c + c s, s = sqrt(1 - r^2/rho^2), the darkened
// disk's magnification is
//   A = [(1 - c) A_u + c S/(pi rho^2)]/(1 - c/3),  S = int over the images of s(y(x)) dA_x,
// A_u the uniform disk's. In the image plane the forward map
//   y(x) = x - m1/(conj(x) - z1) - m2/(conj(x) - z2)
// is smooth away from the masses, and so is u(x) = |y(x) - zeta0|^2/rho^2: the
// images are the regions u <= 1, and s = sqrt(1 - u) is smooth inside them
// with a square root at their boundary. The caustic's singularities of the
// source plane are gone, so S needs no roots and no annuli: the boundary the
// uniform disk's contour traced (its limb points' images, the derivatives
// along the limb, the joins of pairs through the critical curve) gives where
// the images lie.
//
// S is the integral over horizontal lines y = const of the chords' integrals
// int sqrt(1 - u) dx. The chords' ends lie on u = 1, found by Newton's method
// along the line from the traced boundary; each chord takes nested Gauss
// rules for the weight sqrt(1 - t^2) (the square root at the ends), 3 nodes
// where they agree with 1, up to 31 where the chord's profile needs them.
// The lines' integral runs over panels between the heights where the
// boundary turns (its horizontal tangents, found by Newton's method on
// u = 1, du/dX = 0), where chords appear or vanish and the chords' integral
// starts linearly in the height; in y = ya + (yb - ya)(1 - cos phi)/2 it is
// smooth in phi, as is the chords' length (a square root at the panels'
// ends), and nested Clenshaw-Curtis rules in phi take both, each panel
// refined (or halved) until its two integrals settle (a low panel's 7-line
// rule is taken where an error estimate from its own lines allows). The
// chords' lengths integrate to the images' area, which must equal the
// contour's pi rho^2 A_u: a final check that every image and chord was found
// and the panels' rules resolved them. Every line of a panel must cross as many chords, each
// entering and leaving u = 1 with the right slope; otherwise, or where a
// Newton step fails, the caller sums annuli.
#pragma once

#include "lens/finite_contour.h"

namespace zolka {

// What plane_profile did (added to).
struct PlaneCounts {
  long long maps = 0;    // forward maps of the lens evaluated
  long long panels = 0;  // panels of the height integral
  long long lines = 0;   // lines of those panels
  long long chords = 0;  // chords integrated
};

// J = S/(pi rho^2) for the disk of radius rho about zeta0 (binary frame) from
// the contour contour_disk has just formed for it (the thread's fsnode_i),
// whose uniform magnification is au, to the relative tolerance tol. False
// (j unset) when the images' geometry is not one the scheme handles, a step
// fails, a panel's rules do not settle, the chords' rules' error estimates
// sum beyond tol/4 of the images' area, or that area misses pi rho^2 au by
// more than match of it (relative; tol/4 where match < 0). aplane, when
// given, gets the images' area over pi rho^2 (the uniform magnification by
// the plane's rules).
bool plane_profile(const BinaryFrame& b, cplx zeta0, double rho, double au, double tol, double& j,
                   PlaneCounts* counts = nullptr, double match = -1, double* aplane = nullptr);

}  // namespace zolka
