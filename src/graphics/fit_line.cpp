/*
 * Fits a weighted straight line to the points and draws it with its error band as three polylines
 * across a given x range.
 */
#include "graphics/fit_line.h"

#include <cmath>

#include "graphics/pgplot.h"
#include "numeric/stats.h"

namespace zolka {

void pgfitline(int n, const float* x, const float* y, const float* e, float x1, float x2) {
  constexpr int nstep = 50;
  float x0 = 0, a = 0, b = 0, siga = 0, sigb = 0;
  fitline(n, x, y, e, x0, a, b, siga, sigb);
  // A negative siga from fitline means there is no fit, so nothing is drawn.
  if (siga < 0) return;
  float xs[nstep], lo[nstep], mid[nstep], hi[nstep];
  for (int k = 0; k < nstep; ++k) {
    // k = 0 gives x1 and k = 49 gives x2, so the curves span the whole range.
    xs[k] = x1 + (x2 - x1) * static_cast<float>(k) / (nstep - 1);
    const float dx = xs[k] - x0;
    mid[k] = a + b * dx;
    // The intercept and slope errors add in quadrature, so the band is narrowest at x0.
    const float s = std::sqrt(siga * siga + (sigb * dx) * (sigb * dx));
    lo[k] = mid[k] - s;
    hi[k] = mid[k] + s;
  }
  pgline(nstep, xs, lo);
  pgline(nstep, xs, mid);
  pgline(nstep, xs, hi);
}

}  // namespace zolka
