// Finite-source magnification by a point lens.
//
// The source is a disk of radius rho (Einstein radii, the frame of the point
// lens) whose surface brightness follows the linear limb-darkening law
//   I(r) = I0 (1 - c (1 - sqrt(1 - r^2/rho^2))),  0 <= c <= 1 (c = 0: uniform),
// and its magnification is the brightness-weighted mean of the point-source
// magnification A(u) over the disk.
//
// Method (Lee et al. 2009): polar coordinates (r, phi) about the lens. A line
// through the lens at angle phi crosses the disk along the chord r1 <= r <= r2
// (r1 < 0 on the far side of the lens when the lens lies inside the disk), and
// the area element |r| dr dphi turns A into the smooth, even function
//   g(r) = A(|r|) |r| = (r^2 + 2)/sqrt(r^2 + 4),
// whose integral G(r) = r sqrt(r^2 + 4)/2 closes the uniform disk to one
// angular integral,
//   A = (2/(pi rho^2)) int [G(r2) - G(r1)] dphi.
// Along the chord the limb-darkening term is sqrt((r - r1)(r2 - r))/rho, the
// weight of Gauss-Chebyshev quadrature of the second kind, which therefore
// integrates the darkened part with a few nodes. The angular integral runs
// over phi in [0, pi/2] (symmetry) when the lens lies inside the disk, and over
// theta with sin phi = (rho/u) sin theta otherwise (the chord's ends then move
// smoothly). Where the lens lies close to the limb the integrand changes on the
// scale of the nearest complex singularity, at a distance e from the end of
// the range; Gauss-Legendre panels graded geometrically towards that end
// resolve every scale down to e.
//
// Far from the lens the disk mean is the series in the moments of the disk
// (the mean over a circle of radius r of a smooth function is
// sum_n (r/2)^(2n)/(n!)^2 Lap^n A):
//   A = A0 + <r^2> Lap A / 4 + <r^4> Lap^2 A / 64 + <r^6> Lap^3 A / 2304 + ...,
// used where its last kept term is below 1e-7 A.
#pragma once

namespace zolka {

// Outcome of a finite-source magnification.
enum class FsStatus {
  ok,         // a holds the magnification
  rough,      // binary lens: both contours failed; a is a coarse polar mean (1e-3)
  bad_input,  // rho < 0, c outside [0, 1] or an argument not finite; a = 0
  failed,     // no finite magnification could be formed; a = 0
};

// Moments <r^2>/rho^2, <r^4>/rho^4 and <r^6>/rho^6 of the brightness over a
// disk of limb darkening c (uniform: 1/2, 1/3, 1/4): the weights of the
// terms of a disk mean expanded in powers of r.
struct DiskMoments {
  double m2, m4, m6;
};
DiskMoments disk_moments(double c);

// A short text for a status ("ok", "bad input: ...", ...), for the caller's report.
const char* fs_status_text(FsStatus status);

// Magnification a of a disk of radius rho and limb darkening c whose centre
// lies at distance u (Einstein radii) from a point lens: uniform disks to a
// relative error below 1e-7 (1e-8 against an independent quadrature), the
// darkened part along the chords to 1e-9 of the chord integral. rho = 0 gives exactly atotl(u).
// Reads and writes nothing else.
[[nodiscard]] FsStatus fspl(float u, float rho, float c, float& a);

// The same in double precision, the routine behind fspl: u >= 0, rho > 0 and
// 0 <= c <= 1 are the caller's to check.
double fspl_disk(double u, double rho, double c);

}  // namespace zolka
