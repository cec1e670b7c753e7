// Detection probability against orbit radius.
//
// A planet on a circular orbit of radius a, of random orientation and random
// phase, lies anywhere on the sphere of radius a about the star with equal
// probability and is seen in projection. Its projected separation r then has
//   P(r < R) = 1 - sqrt(1 - (R/a)^2)   for R <= a,
// and a projected surface density 1/(2 pi a sqrt(a^2 - r^2)) for r < a. The
// u,a chi-square map (grids.h: log10 u against azimuth) tells at every
// projected position whether the data would have shown the planet; weighting
// its separations by that distribution, and its azimuths equally, gives the
// probability of detection as a function of a.
#pragma once

#include <string>

namespace zolka {

// p(i), i = 1 .. n: probability that a planet on a random circular orbit of
// radius a (Einstein radii) is seen at a projected separation in the bin of
// logu(i) (log10 u, ascending). Bin edges lie half-way between neighbours;
// the first and last bins reach as far out as in. A bin wholly beyond the
// orbit gets 0; the bin that holds r = a takes everything above its lower
// edge. The sum over a grid reaching from far inside to beyond a is 1.
// logu and p are plain arrays of n values.
void ranorb_u(int n, const float* logu, float* p, float a);

// p(i, j) at (j - 1) nx + i: probability that the projected planet of a
// random orbit of radius a falls in the pixel (x(i), y(j)) of an evenly
// spaced grid: the pixel's area times the projected density averaged over
// radii within h of the pixel's, h the pixel's side (sqrt of its area, at
// most a/2), which smooths the rim where the density diverges without
// losing its share. Normalised to 1 when the orbit lies inside the grid;
// otherwise the sum is the share of the orbit inside.
void ranorb(int nx, int ny, const float* x, const float* y, float* p, float a);

// From the cached u,a map (c_ua, nup, nap, ulog_u): pdet_u(k), the share of
// azimuths at separation k whose chi-square is at least cthresh, and p_u(k),
// the probability that a planet on an orbit of radius 10^ulog_u(k) lies at
// such a position. Prints "cumap ****************" and nup.
void cumap(float cthresh);

// The thresholds of a detection-probability curve: delchi2, then 100, 50 and
// 25, each where it differs from delchi2 (nthresh, thresh).
void pthresholds();

// Default name of the probability file: the data file's name without its
// extension, "_q" and nint(-100 log10 qpl) when qpl > 0, ".plog".
std::string plogname();

// P(det | a) for every threshold and the 200 orbit radii orblog (log10 a
// from -1 to 2) from the cached u,a map: a position counts as detectable when
// a planet there changes the chi-square by more than the threshold either
// way (|c_ua - chi2fit| > T). Fills orblog, prob_a and plog_a (first
// threshold), the scratch columns plot(1) .. plot(nthresh) (log10 P of
// each threshold, at least -10), pre_k (P at a = R_E: the first
// radius above log a = 0) and pmean_k (the mean over the radii). The map is
// read once per threshold; each radius then costs a pass over the
// separations.
void pdeta();

// The summary line of threshold k for fort.22: the data file, nint(T),
// qpl, P(R_E), the mean P and its log10.
void plogline(int k);

// Reports the probability file and writes it (orblog and the curve of every
// threshold, 200 rows) through the column-dump hook; a blank name or NONE
// prints "ASCII output skipped." and writes nothing.
void plogfile(const std::string& name);

}  // namespace zolka
