#include "lens/finite_point.h"

#include <algorithm>
#include <cmath>

#include "lens/point_lens.h"
#include "numeric/quadrature.h"

namespace zolka {

namespace {

constexpr double dpi = 3.14159265358979323846;
constexpr double dhalfpi = dpi / 2;
constexpr int nwide = 8;            // Gauss-Legendre nodes of a range far from any singularity
constexpr int npanel = 6;           // nodes of each graded panel
constexpr double grade = 4;         // width ratio of neighbouring graded panels
constexpr double ewide = 0.8;       // singularity distances from here on take the single range
constexpr double emin = 1e-6;       // finer scales change the integral by less than e^2
constexpr int maxcheb = 64;         // largest Gauss-Chebyshev rule along the chords
constexpr double seriestol = 1e-7;  // largest first omitted term of the far series, relative
constexpr double seriesfar = 4;     // the series needs u above this many rho

struct Rule {
  double x[nwide];   // nodes on [0, 1]
  double w[nwide];   // weights summing to 1
  double sn[nwide];  // sin and cos of the nodes mapped to [0, pi/2] (the single range)
  double cs[nwide];
};

Rule make_rule(int n) {
  Rule r{};
  double x[nwide], w[nwide];
  gauss_legendre(n, x, w);
  for (int k = 0; k < n; ++k) {
    r.x[k] = (x[k] + 1) / 2;
    r.w[k] = w[k] / 2;
    r.sn[k] = std::sin(dhalfpi * r.x[k]);
    r.cs[k] = std::cos(dhalfpi * r.x[k]);
  }
  return r;
}

const Rule& wide_rule() {
  static const Rule r = make_rule(nwide);
  return r;
}

const Rule& panel_rule() {
  static const Rule r = make_rule(npanel);
  return r;
}

// Gauss-Chebyshev rules of the second kind,
//   int_{-1}^{1} f(x) sqrt(1 - x^2) dx = sum_k w_k f(x_k),
//   x_k = cos(k pi/(m + 1)), w_k = pi/(m + 1) sin^2(k pi/(m + 1)),
// for every m up to maxcheb, as one table (row m holds m nodes).
struct Chebyshev {
  double x[maxcheb + 1][maxcheb];
  double w[maxcheb + 1][maxcheb];
};

const Chebyshev& chebyshev() {
  static const Chebyshev* t = [] {
    auto* c = new Chebyshev{};
    for (int m = 1; m <= maxcheb; ++m)
      for (int k = 1; k <= m; ++k) {
        const double a = k * dpi / (m + 1);
        c->x[m][k - 1] = std::cos(a);
        c->w[m][k - 1] = dpi / (m + 1) * std::sin(a) * std::sin(a);
      }
    return c;
  }();
  return *t;
}

// Chebyshev nodes along a chord of half-length up to rho: g has its
// singularities at r = +-2i, so the error falls as b^(-2m) with
// b = t + sqrt(t^2 + 1), t = 2/rho; m is chosen for b^(-2m) < 1e-9.
int chebyshev_nodes(double rho) {
  const double t = 2 / rho;
  const double b = t + std::sqrt(t * t + 1);
  const int m = static_cast<int>(std::ceil(10.4 / std::log(b)));
  return std::clamp(m, 3, maxcheb);
}

// G(r) = r sqrt(r^2 + 4)/2, the integral of g from 0.
inline double bigg(double r) {
  return r * std::sqrt(r * r + 4) / 2;
}

// g(r) = A(|r|) |r|.
inline double smallg(double r) {
  const double r2 = r * r;
  return (r2 + 2) / std::sqrt(r2 + 4);
}

// The disk's geometry, and what one node of the angular integral adds.
struct Disk {
  double u, rho, c;
  bool inside;      // the lens lies inside the disk (u < rho)
  double k;         // rho/u (lens outside)
  double onemk2;    // 1 - k^2, formed without cancellation (lens outside)
  double a2;        // rho^2 - u^2, formed without cancellation (lens inside)
  int m;            // Chebyshev nodes along the chords (darkened disks)
  double sumu = 0;  // angular integral of G(r2) - G(r1)
  double sumd = 0;  // angular integral of the darkened chord integral

  // Adds weight w times the integrands at angle v (phi inside, theta outside).
  void add(double v, double w) { add(std::sin(v), std::cos(v), w); }

  // The same from sin v and cos v.
  void add(double sv, double cv, double w) {
    double mid, half, jac;
    if (inside) {
      mid = u * cv;
      half = std::sqrt(a2 + u * u * cv * cv);
      jac = 1;
      sumu += w * (bigg(mid + half) - bigg(mid - half));
    } else {
      // sin phi = k sin theta: cos phi = sqrt(cos^2 theta + (1 - k^2) sin^2 theta),
      // half-chord rho cos theta, dphi = k cos theta/cos phi dtheta.
      const double cphi = std::sqrt(cv * cv + onemk2 * sv * sv);
      mid = u * cphi;
      half = rho * cv;
      jac = k * cv / cphi;
      // G(r2) - G(r1) = (r2^2 - r1^2)(r2^2 + r1^2 + 4)/(2 (r2 s2 + r1 s1)),
      // s = sqrt(r^2 + 4): no cancellation when the chord is short.
      const double r1 = mid - half, r2 = mid + half;
      const double s1 = std::sqrt(r1 * r1 + 4), s2 = std::sqrt(r2 * r2 + 4);
      sumu += w * jac * (4 * mid * half) * (r1 * r1 + r2 * r2 + 4) / (2 * (r2 * s2 + r1 * s1));
    }
    if (c > 0) {
      const Chebyshev& t = chebyshev();
      double s = 0;
      for (int j = 0; j < m; ++j) s += t.w[m][j] * smallg(mid + half * t.x[m][j]);
      sumd += w * jac * half * half / rho * s;
    }
  }

  // Adds the integral over [0, pi/2] by the wide rule, its sines and cosines
  // taken from the table (BM_fspl).
  void whole(const Rule& r) {
    for (int j = 0; j < nwide; ++j) add(r.sn[j], r.cs[j], dhalfpi * r.w[j]);
  }

  // Adds the integral over [lo, hi] by the given rule.
  void panel(const Rule& r, int n, double lo, double hi) {
    const double h = hi - lo;
    for (int j = 0; j < n; ++j) add(lo + h * r.x[j], h * r.w[j]);
  }
};

// The far series, or false when its last term is too large. With s = u^2 and
// q = sqrt(s (s + 4)) the Laplacians of A = (s + 2)/q are
//   Lap A   = 32 (s + 1) / (q^3 (s + 4)),
//   Lap^2 A = 384 (3 s^3 + 6 s^2 + 14 s + 12) / (q^5 (s + 4)^2),
//   Lap^3 A = 36864 (2 s^5 + 2 s^4 + 22 s^3 + 57 s^2 + 82 s + 50) / (q^7 (s + 4)^3).
// The series keeps the three terms and is taken when the third is below
// seriestol A0, so that what it leaves out is smaller still.
bool far_series(double u, double rho, double c, double& a) {
  if (u < seriesfar * rho) return false;
  const double s = u * u;
  const double s4 = s + 4;
  const double q = std::sqrt(s * s4);
  const double a0 = (s + 2) / q;
  const double x = rho * rho / (q * q);  // (rho/q)^2
  const DiskMoments mo = disk_moments(c);
  const double t1 = mo.m2 * x * 8 * (s + 1) / (q * s4);
  const double t2 = mo.m4 * x * x * 6 * (((3 * s + 6) * s + 14) * s + 12) / (q * s4 * s4);
  const double t3 = mo.m6 * x * x * x * 16 *
                    ((((2 * s + 2) * s + 22) * s + 57) * s * s + 82 * s + 50) / (q * s4 * s4 * s4);
  if (!(std::fabs(t3) <= seriestol * a0)) return false;
  a = a0 + t1 + t2 + t3;
  return true;
}

}  // namespace

// int_0^1 I s^(2n+1) ds / int_0^1 I s ds with I = 1 - c + c sqrt(1 - s^2) and
// int_0^1 s^(2n+1) sqrt(1 - s^2) ds = 1/3, 2/15, 8/105, 16/315 for n = 0 .. 3.
DiskMoments disk_moments(double c) {
  const double norm = (1 - c) / 2 + c / 3;
  return {((1 - c) / 4 + 2 * c / 15) / norm, ((1 - c) / 6 + 8 * c / 105) / norm,
          ((1 - c) / 8 + 16 * c / 315) / norm};
}

const char* fs_status_text(FsStatus status) {
  switch (status) {
    case FsStatus::ok:
      return "ok";
    case FsStatus::rough:
      return "contour failed: coarse polar mean";
    case FsStatus::bad_input:
      return "bad input: rho < 0, limb darkening outside [0, 1] or a value not finite";
    case FsStatus::failed:
      return "no finite magnification";
  }
  return "unknown";
}

double fspl_disk(double u, double rho, double c) {
  double a = 0;
  if (far_series(u, rho, c, a)) return a;
  Disk d{};
  d.u = u;
  d.rho = rho;
  d.c = c;
  d.inside = u < rho;
  d.m = chebyshev_nodes(rho);
  // Distance e of the integrand's nearest singularity from the end pi/2.
  double e;
  if (d.inside) {
    d.a2 = (rho - u) * (rho + u);
    e = u > 0 ? std::asinh(std::sqrt(d.a2) / u) : ewide;
  } else {
    d.k = rho / u;
    d.onemk2 = (u - rho) * (u + rho) / (u * u);
    e = std::acosh(u / rho);
  }
  if (e >= ewide) {
    d.whole(wide_rule());
  } else {
    // Panels [pi/2 - e grade^(j+1), pi/2 - e grade^j], j = J-1 .. 0, the last
    // [pi/2 - e, pi/2], and the rest of the range as one.
    const double e0 = std::max(e, emin);
    double hi = dhalfpi - e0;
    d.panel(panel_rule(), npanel, hi, dhalfpi);
    for (double lo = dhalfpi - grade * (dhalfpi - hi); lo > 0;
         lo = dhalfpi - grade * (dhalfpi - hi)) {
      d.panel(panel_rule(), npanel, lo, hi);
      hi = lo;
    }
    d.panel(panel_rule(), npanel, 0, hi);
  }
  const double area = dpi * rho * rho;
  const double au = 2 * d.sumu / area;
  if (c == 0) return au;
  const double ad = 2 * d.sumd / area;
  return ((1 - c) * au + c * ad) / (1 - c / 3);
}

FsStatus fspl(float u, float rho, float c, float& a) {
  a = 0;
  if (!std::isfinite(u) || !std::isfinite(rho) || !std::isfinite(c) || rho < 0 || c < 0 || c > 1)
    return FsStatus::bad_input;
  if (rho == 0) {
    a = atotl(u);
    return FsStatus::ok;
  }
  const double v = fspl_disk(std::fabs(double(u)), rho, c);
  if (!std::isfinite(v) || v > 3.4e38) return FsStatus::failed;
  a = static_cast<float>(v);
  return FsStatus::ok;
}

}  // namespace zolka
