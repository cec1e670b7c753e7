/*
 * Converts the whole store between magnitudes and fluxes, point by point, and sets the store's
 * time reference and time range.
 */
#include "lightcurve/store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/print.h"
#include "core/state.h"
#include "model/photometry.h"

namespace zolka {

void timearray() {
  ProgramState& s = state();
  const int n = s.ndata;
  if (n < 1) return;
  for (int i = 1; i <= n; ++i)
    if (s.hjd_t(i) < jdshort) s.hjd_t(i) += jdoffset;

  // mjd0 is the multiple of 10000 at or below the second time, or the first when there is one
  // point. For example, 2454500.3 gives 2450000 and t_t = 4500.3, few enough digits for a float.
  s.jdround = 10000;
  const int k = n >= 2 ? 2 : 1;
  // A time far beyond any date (a misread column) must not overflow the
  // integer reference day.
  const double days = std::clamp(std::trunc(s.hjd_t(k) / s.jdround), 0.0,
                                 static_cast<double>(std::numeric_limits<int>::max() / s.jdround));
  s.mjd0 = s.jdround * static_cast<int>(days);
  say("reference mjd0:", s.mjd0);

  for (int i = 1; i <= n; ++i) s.t_t(i) = static_cast<float>(s.hjd_t(i) - s.mjd0);
  say(1, s.hjd_t(1), s.t_t(1));
  say(n, s.hjd_t(n), s.t_t(n));

  // Taken from the smallest and largest t_t, so the range also holds for unsorted times.
  const auto [lo, hi] = std::minmax_element(s.t_t.data(), s.t_t.data() + n);
  s.tfirst = *lo;
  s.tlast = *hi;
  say("time range:", s.tfirst, s.tlast);
}

void dat_mag_to_flx() {
  ProgramState& s = state();
  say("dat_mag_to_flx ************ ndata", s.ndata);
  for (int i = 1; i <= s.ndata; ++i) {
    float f = s.datmag_t(i);
    float sig = s.sigmag_t(i);
    mag_to_flx(f, sig);
    s.datflx_t(i) = f;
    s.sigflx_t(i) = sig;
  }
}

void dat_flx_to_mag() {
  ProgramState& s = state();
  say("dat_flx_to_mag ************ ndata", s.ndata);
  for (int i = 1; i <= s.ndata; ++i) {
    float m = s.datflx_t(i);
    float sig = s.sigflx_t(i);
    flx_to_mag(m, sig);
    s.datmag_t(i) = m;
    s.sigmag_t(i) = sig;
  }
}

}  // namespace zolka
