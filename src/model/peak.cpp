/*
 * Gives the star-only magnification, either the point-lens formula or the finite-source engine,
 * and inverts it for the peak.
 */
#include "model/peak.h"

#include <cmath>

#include "core/state.h"
#include "lens/finite_point.h"
#include "lens/point_lens.h"

namespace zolka {

float star_magnification(float u) {
  const ProgramState& s = state();
  // The negated test also sends a NaN radius to the point lens.
  if (!(s.rho > 0)) return atotl(u);
  const float c = s.nloc >= 1 ? s.ld_l(1) : 0.0f;
  float a = 0;
  if (fspl(std::fabs(u), s.rho, c, a) != FsStatus::ok) return atotl(u);
  return a;
}

float peak_magnification() {
  const ProgramState& s = state();
  if (!(s.rho > 0)) return atotl(s.y0);
  return star_magnification(std::fabs(s.y0));
}

float peak_impact(float a) {
  const ProgramState& s = state();
  if (!(s.rho > 0)) return ainv(a);
  // A target at or below 1, or a non-finite target, has no impact parameter.
  if (!(a > 1) || !std::isfinite(a)) return -1;
  const double rho = s.rho, c = s.nloc >= 1 ? s.ld_l(1) : 0.0, target = a;
  // The disk is brightest at u0 = 0, so a larger target is unreachable.
  if (!(fspl_disk(0, rho, c) >= target)) return -1;
  // A bracket [lo, hi] with A(lo) >= a > A(hi); A tends to 1 far out.
  double lo = 0, hi = 2 * (ainv(a) + rho);
  // The bracket is doubled until it reaches magnifications below the target.
  while (fspl_disk(hi, rho, c) >= target) {
    lo = hi;
    hi *= 2;
  }
  // The loop stops at a relative width of 1e-8 or after 200 halvings.
  for (int k = 0; k < 200 && hi - lo > 1e-8 * hi; ++k) {
    const double mid = 0.5 * (lo + hi);
    (fspl_disk(mid, rho, c) >= target ? lo : hi) = mid;
  }
  return static_cast<float>(0.5 * (lo + hi));
}

}  // namespace zolka
