// Panels that judge a fit by its residuals: magnitude residuals against time
// with the planet's signature (R), normalised residuals against time (N), and
// the Gaussian test of their distribution (G). Each draws into the panel the
// plot menu has prepared, prints its diagnostic lines and ends with the
// legend. Without data each draws its frame, reference lines and labels over
// its default ranges.
#pragma once

#include <vector>

namespace zolka {

// Magnitude residuals (data minus model, magnitudes growing downwards)
// against time, each site in its marker and colour. With data it first fits
// the model without the planet (noplanetfit), keeps that fit in the save
// slot (savepar(10)), reports both chi-squares and their difference (a
// warning when the no-planet fit is better), and with a planet draws the
// difference of the two model curves. The with-planet model is in force
// afterwards.
void rplot();

// Normalised residuals (data - model)/sigma against time, with lines at 0,
// -+1 and -+2, over at least -5 .. 5. Appends one line to fort.21: the data
// file, ndfit (I5), npfit (I3), sigmag0 (f10.4), erbscl (f10.5), the reduced
// chi-square chi2fit/max(1, ndfit - npfit) (f8.2) and the smallest and
// largest normalised residual (f8.1 each); no line without data.
void eplot();

// The cumulative distribution of the normalised residuals as a staircase
// over the cumulative Gaussian, on -10 .. 10 by 0 .. 1. Prints the extremes,
// mean and rms of the residuals, the seeing and the sky.
void gplot();

// The staircase of gplot through the sorted values r(1..n) of a sample of
// ntotal: from (-10, 0), for the k-th value a step across to (r_k, (k-1)/ntotal)
// and up to (r_k, k/ntotal), then to (10, 1). The corners go
// into x and y in drawing order.
void residual_staircase(int n, const float* r, int ntotal, std::vector<float>& x,
                        std::vector<float>& y);

}  // namespace zolka
