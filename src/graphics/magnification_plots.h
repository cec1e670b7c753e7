// Panels against the magnification: the observed flux of every site against
// the point-lens magnification of its points (B), and the point lens's
// "phase space" of magnification against its slope dA/dx (A).
#pragma once

namespace zolka {

// Each site's fluxes divided by its source flux against the point-lens
// magnification A of its points, with its fitted line fb/fs + A and the band
// of the flux fit's uncertainties (dashed). Each site in its colour; site
// 1's flux record is current afterwards.
void fsfbplot();

// Magnification against its slope dA/dx, x = (t - t0)/tE: the point-lens
// track over x = -1 .. 1 and every data point at its observed
// magnification (flux over the source flux, less the blend) with horizontal
// error bars, joined in red to its model magnification. Sets a0 = A(y0).
void aaplot();

}  // namespace zolka
