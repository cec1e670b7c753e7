// The plots of the noise-model and blend analyses (noise/sigma_grid.h,
// noise/blend_grid.h). Each runs the plot cycle of the device dialogue: open
// the page, draw, close, and again while the plot-again question says yes.
// They are registered at start-up as the state's sigmaplot and blendplot
// hooks, through which the analyses draw.
#pragma once

namespace zolka {

// The error-scale and baseline-noise grid on a page of 1 x 2 panels:
//   1  the relative probability over (f, sig0) as a greyscale (white 0, black
//      1.5) with contours at exp(-Delta/2), Delta = 2.3, 6.17, 11.8 (the 68,
//      95 and 99.7 % regions of two parameters), the line f = 1, the best
//      cell, the current model, the scan's fitted sig0 against f and, when
//      the error-scale prior is on, its mean and +-1 sigma;
//   2  the scan's relative probability against f with its best point and
//      the current model's f.
// Axes are logarithmic in both panels in log-log mode.
void sigmaplot();

// The blend grid on a page of 2 x 4 panels: the light curve; the posterior
// in the grid variable with the prior (dashed) and the cumulative (dotted);
// then against the grid variable the fitted baseline magnitude (with the
// source magnitude), A0, sig0, tE, f and the peak time. Points at the grid
// values grow with the square root of their posterior; dotted lines mark the
// levels 0.16, 0.5 and 0.84, a dashed line the current model.
void blendplot();

}  // namespace zolka
