// Gauss-Legendre quadrature rules.
#pragma once

namespace zolka {

// The n-point Gauss-Legendre rule on [-1, 1]: nodes x[0..n-1] in ascending
// order and weights w[0..n-1], so that sum w[k] f(x[k]) integrates every
// polynomial of degree up to 2n - 1 exactly. Nodes are found by Newton's
// method on the Legendre polynomial P_n from the Chebyshev estimates, to
// rounding; n from 1 to 256.
void gauss_legendre(int n, double* x, double* w);

}  // namespace zolka
