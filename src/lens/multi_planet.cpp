#include "lens/multi_planet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/print.h"
#include "core/state.h"
#include "lens/binary_lens.h"
#include "lens/finite_choice.h"
#include "lens/point_lens.h"

namespace zolka {

namespace {

constexpr float amin = 0.999f;  // smallest magnification taken as sound
constexpr float dmin = 1e-7f;   // planets whose estimated effect is smaller are left out
constexpr float dsure = 5e-8f;  // a proven bound below this settles that a planet is left out
// A planet whose estimated effect on a source disk stays below this enters
// aspfs through its point-source excess at the disk's centre: every image of
// the disk then lies far from the planet for the light it carries (more than
// about 20 of the planet's Einstein radii for an image as bright as the
// whole), where the excess (mostly the planet's tidal pull, which the
// estimate leaves out) is smooth across the disk, whatever its size.
constexpr float dpoint = 1e-5f;
constexpr float ln2 = 0.69314718f;

// A(u) - 1 of the point lens. Beyond u = 1 it is formed as
// (A^2 - 1)/(A + 1) = 4/(u^2 (u^2 + 4) (A + 1)), since A - 1 itself cancels
// to nothing or one rounding unit of 1 (1.2e-7) once u exceeds about 20,
// which would decide the 1e-7 test by rounding.
inline float excess(float u) {
  const float a = atotl(u);
  if (!(u > 1)) return a - 1;
  const float s = u * u;
  return 4 / (s * (s + 4) * (a + 1));
}

// Biased binary exponent field of a float: 1 .. 254 for normal numbers.
inline int exponent_field(float v) {
  return static_cast<int>((std::bit_cast<std::uint32_t>(v) >> 23) & 0xff);
}

// True when a planet of mass ratio q at squared distance rp2 from the star
// certainly changes the magnification a0 by less than dsure through an image
// of magnification ak at squared distance rk2, judged without logarithms or
// angles (BM_asp_far). The estimate of asp is
//   ak (A(uip) - 1) / a0,  uip^2 = rk2 (ell^2 + dphi^2) / q,  ell = ln(rk/rp),
// and A(u) - 1 <= 2/u^4 (sqrt(1 + t) <= 1 + t/2 with A^2 = 1 + 4/(u^2 (u^2 + 4))).
// With dphi^2 >= 0 and |ln(rk2/rp2)| >= ln 2 (|e(rk2) - e(rp2)| - 1) from the
// binary exponents, uip^2 >= rk2 ell_lo^2 / q =: v/q, so the estimate is below
// 2 ak q^2 / (a0 v^2).
inline bool surely_negligible(float rk2, float rp2, float ak, float a0, float q) {
  // Squares are >= 0: a normal exponent field means a positive normal value.
  const int erk = exponent_field(rk2);
  const int erp = exponent_field(rp2);
  if (erk == 0 || erk == 0xff || erp == 0 || erp == 0xff) return false;
  const int de = std::abs(erk - erp) - 1;
  if (de <= 0) return false;
  const float ell = 0.5f * ln2 * static_cast<float>(de);
  const float v = rk2 * ell * ell;
  return 2 * ak * q * q < dsure * a0 * v * v;
}

[[noreturn, gnu::noinline, gnu::cold]] void pspl_failure(float xs, float ys, int npl,
                                                         const float* xp, const float* yp,
                                                         const float* q, float a0) {
  diag("** ERROR in asp xs=", xs, " ys=", ys, " npl", npl);
  diag("** PSPL magnification", a0, " <", amin, " :(((((");
  for (int i = 1; i <= npl; ++i)
    diag("** planet", i, " q=", q[i - 1], " xp=", xp[i - 1], " yp=", yp[i - 1]);
  die();
}

[[gnu::noinline, gnu::cold]] void report(float xs, float ys, int npl, const float* xp,
                                         const float* yp, const float* q, float a0, float a,
                                         int first, float dfirst, int second, float dsecond) {
  say("PSPL model xs,ys", xs, ys, " A(", std::sqrt(xs * xs + ys * ys), ")=", a0);
  say("Planets:", npl, " del", a / a0 - 1, " A", a);
  if (first >= 1)
    say("Planet", first, " del", dfirst, " q", q[first - 1], " x,y", xp[first - 1], yp[first - 1]);
  if (second >= 1)
    say("Planet", second, " del", dsecond, " q", q[second - 1], " x,y", xp[second - 1],
        yp[second - 1]);
}

// asp's estimate of the effect of a planet of mass ratio qi at squared
// distance rp2 and polar angle phip through the single-lens image at (xk, yk)
// (rk2 = xk^2 + yk^2) of magnification ak: the image-planet distance in
// log-polar form, shortened by the image's size (0 for a point source), in
// units of the planet's Einstein radius sqrt(qi), gives the excess
// magnification of a point lens there, times ak/a0.
inline float image_effect(float xk, float yk, float rk2, float ak, float a0, float rp2, float phip,
                          float qi, float size) {
  const float ell = 0.5f * std::log(rk2 / rp2);
  float dphi = std::fmod(std::atan2(yk, xk) - phip, twopi);
  if (dphi > pi) dphi -= twopi;
  if (dphi < -pi) dphi += twopi;
  float uip;
  if (size == 0) {
    uip = std::sqrt(rk2 * (ell * ell + dphi * dphi) / qi);
  } else {
    const float sep = std::sqrt(rk2 * (ell * ell + dphi * dphi)) - size;
    uip = std::max(sep, 1e-6f) / std::sqrt(qi);
  }
  return std::fabs(ak * excess(uip) / a0);
}

// Keeps the planets of the largest (first) and second largest effect del;
// a later planet replaces one only when strictly larger.
inline void rank_planet(int i, float del, int& first, float& dfirst, int& second, float& dsecond) {
  if (del > dfirst) {
    second = first;
    dsecond = dfirst;
    first = i;
    dfirst = del;
  } else if (del > dsecond) {
    second = i;
    dsecond = del;
  }
}

// The binary lens in the units of the model. lens2 measures positions in
// Einstein radii of the total mass, the model (and lens1) in Einstein radii of
// the star alone, which are sqrt(1 + q) times smaller. Converted so, the
// binary lens far from the planet is the point lens of the model, and the
// magnification does not jump by about q/2 where a planet starts to count.
void lens2_model_units(float xs, float ys, float xp, float yp, float q, float& a) {
  const float k = 1 / std::sqrt(1 + q);
  lens2(xs * k, ys * k, xp * k, yp * k, q, a);
  ImageList& im = state();
  for (int i = 1; i <= im.nimage; ++i) {
    im.x_i(i) /= k;
    im.y_i(i) /= k;
  }
}

}  // namespace

float asp(float xs, float ys, int npl, const float* xp, const float* yp, const float* q) {
  ProgramState& s = state();
  float a0 = 0;
  lens1(xs, ys, a0);
  if (a0 < amin) pspl_failure(xs, ys, npl, xp, yp, q, a0);
  if (npl <= 0 || *std::max_element(q, q + npl) <= 0) return a0;

  // The single-lens images, before lens2 overwrites the image list.
  const float xk[2] = {s.x_i(1), s.x_i(2)};
  const float yk[2] = {s.y_i(1), s.y_i(2)};
  const float ak[2] = {s.a_i(1), s.a_i(2)};
  const float rk2[2] = {xk[0] * xk[0] + yk[0] * yk[0], xk[1] * xk[1] + yk[1] * yk[1]};

  // Planets far from both images (in log-polar distance) are settled without
  // the estimate's logarithms and angles: the result is then a0 whatever the
  // estimate's rounding.
  bool settled = true;
  for (int i = 0; i < npl; ++i) {
    if (q[i] <= 0) continue;
    const float rp2 = xp[i] * xp[i] + yp[i] * yp[i];
    if (!surely_negligible(rk2[0], rp2, ak[0], a0, q[i]) ||
        !surely_negligible(rk2[1], rp2, ak[1], a0, q[i])) {
      settled = false;
      break;
    }
  }
  if (settled) return a0;

  // Estimated effect of each planet, keeping the two largest.
  int first = 0, second = 0;
  float dfirst = 0, dsecond = 0;
  for (int i = 1; i <= npl; ++i) {
    const float qi = q[i - 1];
    if (qi <= 0) continue;
    const float rp2 = xp[i - 1] * xp[i - 1] + yp[i - 1] * yp[i - 1];
    const float phip = std::atan2(yp[i - 1], xp[i - 1]);
    float del = 0;
    for (int k = 0; k < 2; ++k)
      del = std::max(del, image_effect(xk[k], yk[k], rk2[k], ak[k], a0, rp2, phip, qi, 0));
    rank_planet(i, del, first, dfirst, second, dsecond);
  }

  float a = a0;
  const bool used = first >= 1 && std::fabs(dfirst) >= dmin;
  if (used) lens2_model_units(xs, ys, xp[first - 1], yp[first - 1], q[first - 1], a);
  if (second >= 1 && std::fabs(dsecond) > dmin) {
    float a2nd = 0;
    lens2_model_units(xs, ys, xp[second - 1], yp[second - 1], q[second - 1], a2nd);
    a += a2nd - a0;
  }

  // The report follows the planet that enters the magnification. A call in
  // which none does is no change: far planets would otherwise turn the report
  // on and off from one source position to the next.
  if ((used && first != s.aspfirst) || a0 < amin || a < amin) {
    report(xs, ys, npl, xp, yp, q, a0, a, first, dfirst, second, dsecond);
    if (used) s.aspfirst = first;
  }
  return a;
}

namespace {

// The worse of two statuses (ok < rough < failed < bad_input).
FsStatus worse(FsStatus a, FsStatus b) {
  const auto rank = [](FsStatus s) {
    switch (s) {
      case FsStatus::ok:
        return 0;
      case FsStatus::rough:
        return 1;
      case FsStatus::failed:
        return 2;
      case FsStatus::bad_input:
        return 3;
    }
    return 3;
  };
  return rank(a) >= rank(b) ? a : b;
}

// fsbl in the units of the model, as lens2_model_units for lens2.
FsStatus fsbl_model_units(float xs, float ys, float xp, float yp, float q, float rho, float c,
                          float& a) {
  const float k = 1 / std::sqrt(1 + q);
  return fsbl(xs * k, ys * k, xp * k, yp * k, q, rho * k, c, a);
}

// The disk magnification with one planet: the binary lens's disk where the
// planet's effect del reaches dpoint; below it, the star's disk a0 plus the
// planet's point-source excess at the centre (the image list is kept).
FsStatus planet_disk(float xs, float ys, float u, float xp, float yp, float q, float rho, float c,
                     float del, float a0, float& a) {
  if (del >= dpoint) return fsbl_model_units(xs, ys, xp, yp, q, rho, c, a);
  // lens2 writes at most five images and its warm start: those are kept.
  ImageList& im = state();
  constexpr int nkeep = 5;
  const int n = im.nimage;
  float x[nkeep], y[nkeep], m[nkeep], e[nkeep];
  for (int i = 1; i <= nkeep; ++i) {
    x[i - 1] = im.x_i(i);
    y[i - 1] = im.y_i(i);
    m[i - 1] = im.a_i(i);
    e[i - 1] = im.err_i(i);
  }
  const bool warmok = im.warmok;
  const float wxp = im.warmxp, wyp = im.warmyp, wq = im.warmq, wxs = im.warmxs, wys = im.warmys;
  const auto wz = im.warmz;
  float ab = 0;
  lens2_model_units(xs, ys, xp, yp, q, ab);
  im.nimage = n;
  for (int i = 1; i <= nkeep; ++i) {
    im.x_i(i) = x[i - 1];
    im.y_i(i) = y[i - 1];
    im.a_i(i) = m[i - 1];
    im.err_i(i) = e[i - 1];
  }
  im.warmok = warmok;
  im.warmxp = wxp;
  im.warmyp = wyp;
  im.warmq = wq;
  im.warmxs = wxs;
  im.warmys = wys;
  im.warmz = wz;
  a = a0 + (ab - atotl(std::max(u, 1e-10f)));
  return FsStatus::ok;
}

}  // namespace

FsStatus aspfs(float xs, float ys, int npl, const float* xp, const float* yp, const float* q,
               float rho, float c, float& a) {
  a = 0;
  if (!std::isfinite(rho) || !std::isfinite(c) || rho < 0 || c < 0 || c > 1 || !std::isfinite(xs) ||
      !std::isfinite(ys))
    return FsStatus::bad_input;
  if (rho == 0) {
    a = asp(xs, ys, npl, xp, yp, q);
    return FsStatus::ok;
  }
  const float u = std::sqrt(xs * xs + ys * ys);
  float a0 = 0;
  FsStatus status = fspl(u, rho, c, a0);
  if (status != FsStatus::ok) return status;
  if (npl <= 0 || *std::max_element(q, q + npl) <= 0) {
    a = a0;
    return status;
  }
  // The single-lens images of the disk's centre and their sizes.
  const float uc = std::max(u, 1e-10f);
  const float ux = u > 0 ? xs / u : 1, uy = u > 0 ? ys / u : 0;
  const float th[2] = {uplus(uc), uminus(uc)};
  const float ak[2] = {aplus(uc), aminus(uc)};
  int first = 0, second = 0;
  float dfirst = 0, dsecond = 0;
  for (int i = 1; i <= npl; ++i) {
    const float qi = q[i - 1];
    if (qi <= 0) continue;
    const float rp2 = xp[i - 1] * xp[i - 1] + yp[i - 1] * yp[i - 1];
    const float phip = std::atan2(yp[i - 1], xp[i - 1]);
    float del = 0;
    for (int k = 0; k < 2; ++k) {
      const float xk = ux * th[k], yk = uy * th[k];
      const float size = rho * std::max(1.0f, std::fabs(th[k]) / uc);
      del = std::max(del, image_effect(xk, yk, xk * xk + yk * yk, ak[k], a0, rp2, phip, qi, size));
    }
    rank_planet(i, del, first, dfirst, second, dsecond);
  }
  float total = a0;
  if (first >= 1 && dfirst >= dmin) {
    status = worse(status, planet_disk(xs, ys, u, xp[first - 1], yp[first - 1], q[first - 1], rho,
                                       c, dfirst, a0, total));
  }
  if (second >= 1 && dsecond > dmin) {
    float a2nd = 0;
    status = worse(status, planet_disk(xs, ys, u, xp[second - 1], yp[second - 1], q[second - 1],
                                       rho, c, dsecond, a0, a2nd));
    total += a2nd - a0;
  }
  if (status == FsStatus::ok || status == FsStatus::rough) a = total;
  return status;
}

}  // namespace zolka
