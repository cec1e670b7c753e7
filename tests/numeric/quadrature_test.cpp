// Gauss-Legendre rules integrate polynomials of degree up to 2n - 1 exactly:
// int_{-1}^{1} x^k dx = 2/(k + 1) for even k, 0 for odd k.
#include "numeric/quadrature.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zolka {
namespace {

TEST(Quadrature, GaussLegendreIsExactForPolynomials) {
  for (const int n : {1, 2, 5, 8, 16, 64}) {
    double x[64], w[64];
    gauss_legendre(n, x, w);
    for (int k = 0; k <= 2 * n - 1; ++k) {
      double sum = 0;
      for (int j = 0; j < n; ++j) sum += w[j] * std::pow(x[j], k);
      const double want = k % 2 == 0 ? 2.0 / (k + 1) : 0;
      EXPECT_NEAR(sum, want, 1e-14) << "n=" << n << " k=" << k;
    }
    for (int j = 1; j < n; ++j) EXPECT_LT(x[j - 1], x[j]) << n;
  }
}

}  // namespace
}  // namespace zolka
