// A straight line fitted to points with error bars, drawn with its error band.
#pragma once

namespace zolka {

// Fits y = a + b (x - x0) to the n points x(1..n), y(1..n) by weighted least
// squares (weights 1/e^2; points with e <= 0 left out; x0 their weighted mean
// x) and draws, over x1 .. x2 in 50 steps, three polylines: the line and the
// line -+ s, s = sqrt(siga^2 + (sigb (x - x0))^2), in the current colour and
// line style. Draws nothing when no point has a positive error bar.
void pgfitline(int n, const float* x, const float* y, const float* e, float x1, float x2);

}  // namespace zolka
