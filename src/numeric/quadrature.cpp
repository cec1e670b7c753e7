#include "numeric/quadrature.h"

#include <cassert>
#include <cmath>

namespace zolka {

void gauss_legendre(int n, double* x, double* w) {
  assert(n >= 1 && n <= 256);
  const double pi = 3.14159265358979323846;
  // The rule is symmetric: find the m positive nodes, mirror the rest.
  const int m = (n + 1) / 2;
  // P_n'(z) by the three-term recurrence
  //   j P_j = (2j - 1) z P_(j-1) - (j - 1) P_(j-2),
  // with P_n(z) left in p1.
  const auto derivative = [n](double z, double& p1) {
    p1 = 1;
    double p2 = 0;
    for (int j = 1; j <= n; ++j) {
      const double p3 = p2;
      p2 = p1;
      p1 = ((2 * j - 1) * z * p2 - (j - 1) * p3) / j;
    }
    return n * (z * p1 - p2) / (z * z - 1);
  };
  for (int i = 1; i <= m; ++i) {
    double z = std::cos(pi * (i - 0.25) / (n + 0.5));
    double p1 = 0;
    for (int iter = 0; iter < 100; ++iter) {
      const double dp = derivative(z, p1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) <= 1e-16) break;
    }
    // P_n' at the converged node for the weight 2/((1 - z^2) P_n'^2).
    const double dp = derivative(z, p1);
    x[i - 1] = -z;
    x[n - i] = z;
    w[i - 1] = w[n - i] = 2 / ((1 - z * z) * dp * dp);
  }
  if (n % 2 == 1) x[m - 1] = 0;
}

}  // namespace zolka
