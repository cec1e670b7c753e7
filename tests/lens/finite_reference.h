// An independent finite-source magnification for the tests: the source's
// brightness integrated over the image plane (inverse ray shooting on an
// adaptive grid), in long double. No roots and no contour: each cell of a
// quadtree is mapped to the source plane by the lens equation
//   zeta = z - sum m_i/(conj(z) - conj(x_i)),
// and is wholly inside the disk, wholly outside, or split, as the bound
// |dzeta| <= (1 + sum m_i/|z - x_i|^2) |dz| on the cell decides. Cells of the
// finest size that still straddle the limb count the part of the cell on the
// disk's side of the linearised limb (the half-plane clipped to the square).
// Magnification = brightness-weighted image area / the disk's flux. Cells that
// lie inside are split further while the brightness changes across them by
// more than the grid's resolution (limb darkening), and take a 2 x 2
// Gauss-Legendre mean of the brightness.
//
// Accuracy: about (finest cell / rho)^2 for a uniform disk; the limb-darkened
// limb's square-root profile adds about c (finest cell / rho)^(3/2).
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace zolka::test {

using ldouble = long double;
using lcx = std::complex<long double>;

struct RefMass {
  ldouble m;  // mass, fractions of the total
  lcx x;      // position
};

namespace detail {

// Area of the part of the square [-h, h]^2 where f0 + gx x + gy y < 0.
inline ldouble clipped_area(ldouble f0, ldouble gx, ldouble gy, ldouble h) {
  ldouble px[8], py[8];
  const ldouble sx[4] = {-h, h, h, -h}, sy[4] = {-h, -h, h, h};
  int n = 0;
  for (int k = 0; k < 4; ++k) {
    const int k2 = (k + 1) % 4;
    const ldouble fa = f0 + gx * sx[k] + gy * sy[k];
    const ldouble fb = f0 + gx * sx[k2] + gy * sy[k2];
    if (fa < 0) {
      px[n] = sx[k];
      py[n++] = sy[k];
    }
    if ((fa < 0) != (fb < 0)) {
      const ldouble t = fa / (fa - fb);
      px[n] = sx[k] + t * (sx[k2] - sx[k]);
      py[n++] = sy[k] + t * (sy[k2] - sy[k]);
    }
  }
  ldouble area = 0;
  for (int k = 0; k < n; ++k) area += px[k] * py[(k + 1) % n] - px[(k + 1) % n] * py[k];
  return std::fabs(area) / 2;
}

}  // namespace detail

// Magnification of a disk of radius rho centred at zeta0 with limb darkening
// c by the masses, with finest cells of half-size hmin.
inline double image_plane_magnification(const std::vector<RefMass>& lens, lcx zeta0, ldouble rho,
                                        ldouble c, ldouble hmin) {
  struct Cell {
    ldouble x, y, h;  // centre and half-size
  };
  ldouble extent = std::abs(zeta0) + rho + 2;
  for (const auto& l : lens) extent += std::abs(l.x);
  std::vector<Cell> stack{{0, 0, extent}};
  const auto brightness = [&](ldouble r) {
    const ldouble t = r < rho ? 1 - r * r / (rho * rho) : 0;
    return 1 - c + c * std::sqrt(t);
  };
  const auto map = [&](lcx z, lcx* e) {
    lcx zeta = z, ee = 0;
    for (const auto& l : lens) {
      const lcx w = std::conj(z) - std::conj(l.x);
      zeta -= l.m / w;
      ee += l.m / (w * w);
    }
    if (e) *e = ee;
    return zeta;
  };
  const ldouble g = 1 / std::sqrt(ldouble(3));  // 2-point Gauss nodes at +-1/sqrt(3)
  ldouble sum = 0;
  while (!stack.empty()) {
    const Cell cell = stack.back();
    stack.pop_back();
    const lcx z(cell.x, cell.y);
    // Largest |dzeta/dz| on the cell.
    ldouble lip = 1;
    bool near_mass = false;
    for (const auto& l : lens) {
      const ldouble dx = std::max(std::fabs(cell.x - l.x.real()) - cell.h, ldouble(0));
      const ldouble dy = std::max(std::fabs(cell.y - l.x.imag()) - cell.h, ldouble(0));
      const ldouble d2 = dx * dx + dy * dy;
      if (d2 == 0)
        near_mass = true;
      else
        lip += l.m / d2;
    }
    lcx e;
    const lcx w = map(z, &e) - zeta0;
    const ldouble dist = std::abs(w);
    const ldouble reach = near_mass ? INFINITY : lip * cell.h * std::sqrt(ldouble(2));
    if (dist - reach > rho) continue;
    const bool inside = dist + reach < rho;
    if (inside && (c == 0 || reach < 0.1L * rho || cell.h <= hmin)) {
      ldouble mean = 1;
      if (c > 0) {
        mean = 0;
        for (const ldouble sx : {-g, g})
          for (const ldouble sy : {-g, g})
            mean +=
                brightness(std::abs(map(z + lcx(sx * cell.h, sy * cell.h), nullptr) - zeta0)) / 4;
      }
      sum += 4 * cell.h * cell.h * mean;
      continue;
    }
    if (cell.h <= hmin && near_mass) continue;  // a mass's own cell: no image reaches it
    if (cell.h <= hmin) {
      // d|w| = Re((conj(w) + w conj(E)) dz)/|w|.
      const lcx k = std::conj(w) + w * std::conj(e);
      const ldouble gx = k.real() / dist, gy = -k.imag() / dist;
      sum += detail::clipped_area(dist - rho, gx, gy, cell.h) * brightness(std::min(dist, rho));
      continue;
    }
    const ldouble h = cell.h / 2;
    for (const ldouble sx : {-h, h})
      for (const ldouble sy : {-h, h}) stack.push_back({cell.x + sx, cell.y + sy, h});
  }
  const ldouble flux = 3.14159265358979323846264L * rho * rho * (1 - c / 3);
  return static_cast<double>(sum / flux);
}

}  // namespace zolka::test
