// Checking the points of a newly read file: dropping invalid points and putting
// the rest in time order. Both work on the n points after the first n0 of the
// store and never touch the points before them. The measured columns (time,
// magnitude, error, seeing, sky, dwell, airmass, code) move together.
#pragma once

namespace zolka {

// Limits beyond which a measured value is no measurement but a misread column
// or a typing error, and the point is dropped: a time (in days) above any
// date the calendar routines handle, a magnitude beyond any star or
// detector, an error bar that carries no information (and overflows the flux
// scale long before it turns infinite).
constexpr double maxhjd = 1e7;    // largest valid time, days
constexpr float maxabsmag = 50;   // largest valid |magnitude|
constexpr float maxsigmag = 100;  // largest valid error bar, magnitudes (survey files hold 10-13)

// How far a time may lie from the bulk of its site: beyond the times between
// the 5% and 95% quantiles by more than farspan times their range, and by more
// than farmin days. A time further out is reported when loading and is left
// out of the initial guess's grids.
constexpr double farspan = 2;
constexpr double farmin = 365;

// Keeps, in order and closing up the gaps, the points with an error bar > 0
// and a time > 0 that lie within the limits above, printing each dropped point
// and a summary. Returns the number kept.
int validpoints(int n0, int n);

// Brings times given as HJD - 2450000 (below jdshort) to full HJD. Done
// before the time ordering, so a file that mixes the two conventions ends up
// in time order.
void fulltimes(int n0, int n);

// The range of times that holds the bulk of the n times t[0 .. n-1] (in any
// order): the 5% to 95% quantile range widened on each side by farspan times
// its width, and by at least farmin days.
void bulkrange(int n, const double* t, double& lo, double& hi);
// Reports each time of the points n0 + 1 .. n0 + n outside bulkrange (the
// first few one by one, then their count). Returns how many there are.
int fartimes(int n0, int n);

// Checks that the times do not decrease, printing identical and reversed
// pairs; reversed points are sorted by time (quicksort8) and checked again, at
// most three passes. Identical times stay, in an unspecified order. A sort that
// fails its check stops the program (die).
void timeorder(int n0, int n);

}  // namespace zolka
