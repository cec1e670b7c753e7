#include "graphics/magnification_plots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/print.h"
#include "core/state.h"
#include "fit/badness.h"
#include "fit/prediction.h"
#include "graphics/legend.h"
#include "graphics/panel_parts.h"
#include "graphics/pgplot.h"
#include "graphics/points.h"
#include "graphics/site_style.h"
#include "lens/point_images.h"
#include "lens/point_lens.h"
#include "model/current_site.h"
#include "model/peak.h"
#include "model/photometry.h"

namespace zolka {

namespace {

constexpr int nflux = 200;         // samples of each site's flux line
constexpr int ntrack = 2000;       // samples of the point-lens track of the phase plot
constexpr int segmentcolour = 2;   // model-to-data segments of the phase plot
constexpr float pointsize = 0.7f;  // marker height relative to the character height
constexpr float barend = 1.0f;     // length of the error-bar end marks

// Work columns, as the residual panels use them.
enum Column { xcol = 10, ycol, ecol };

// Multiplies the n values v by g into w.
void scaled(int n, const float* v, float g, float* w) {
  for (int i = 0; i < n; ++i) w[i] = v[i] * g;
}

// Site l's flux line (A fs + fb) g over amin .. amax with its band of the
// flux fit's uncertainties (dashed), g = 1/fs.
void flux_line(float amin, float amax, float g) {
  const ProgramState& s = state();
  float a[nflux], lo[nflux], mid[nflux], hi[nflux];
  for (int k = 0; k < nflux; ++k) {
    a[k] = amin + (amax - amin) * static_cast<float>(k) / (nflux - 1);
    mid[k] = (a[k] * s.fs + s.fb) * g;
    float var = 0;
    if (s.sigfs > 0) var += ((a[k] - s.apiv) * s.sigfs) * ((a[k] - s.apiv) * s.sigfs);
    if (s.sigfb > 0) var += s.sigfb * s.sigfb;
    const float band = g * std::sqrt(var);
    lo[k] = mid[k] - band;
    hi[k] = mid[k] + band;
  }
  pgsls(2);
  pgline(nflux, a, lo);
  pgsls(1);
  pgline(nflux, a, mid);
  pgsls(2);
  pgline(nflux, a, hi);
  pgsls(1);
}

// Site l's points at (a_t, datflx_t g) with their error bars erbflx_t g.
void flux_points(int l, float g) {
  ProgramState& s = state();
  const int n = s.ndat_l(l);
  if (n < 1) return;
  const int i1 = s.it1_l(l);
  Vec1<float>& y = s.plot(ycol);
  Vec1<float>& e = s.plot(ecol);
  scaled(n, &s.datflx_t(i1), g, &y(i1));
  scaled(n, &s.erbflx_t(i1), g, &e(i1));
  pgerrb(6, n, &s.a_t(i1), &y(i1), &e(i1), barend);
  pgqch(s.csize);
  pgsch(pointsize * s.csize);
  pgpoint(n, &s.a_t(i1), &y(i1), s.isymb_l(l));
  pgsch(s.csize);
}

}  // namespace

void fsfbplot() {
  ProgramState& s = state();
  say("fsfbplot **********");
  if (s.ndata > 0) {
    newpredat();
    starcalc();
  }
  float amax = 1;
  for (int i = 1; i <= s.ndata; ++i) amax = std::max(amax, s.a_t(i));
  const float xmn = 0, xmx = amax + 0.2f;
  float ymin = -0.1f, ymax = xmx;
  for (int l = 1; l <= s.nloc; ++l) {
    const float b = s.fs_l(l) > 0 ? s.fb_l(l) / s.fs_l(l) : s.fb_l(l);
    ymin = std::min(ymin, b);
    ymax = std::max(ymax, b);
  }
  const float pad = 0.1f * std::fabs(ymax - ymin);
  const float ymn = std::min(0.0f, ymin - pad), ymx = std::max(0.0f, ymax + 2 * pad);
  say("pgenv(", xmn, xmx, ymn, ymx, " )");
  pgsci(s.kolor_window);
  pgenv(xmn, xmx, ymn, ymx, 0, 0);
  hline(xmn, xmx, 0);
  vline(0, ymn, ymx);
  vline(1, ymn, ymx);
  pgsci(s.kolor_label);
  pglabel("magnification A", "f\\dobs\\u/f\\ds\\u ~ b + A", event_peak_title());
  legend();

  for (int pass = 1; pass <= 2; ++pass) {
    for (int l = 1; l <= s.nloc; ++l) {
      int k = s.kolor_l(l);
      siteci(l, k);
      showfsfb_l(l);
      setfsfb_l(l);
      const float g = s.fs > 0 ? 1 / s.fs : 1;
      pgsci(k);
      if (pass == 1)
        flux_line(xmn, xmx, g);
      else
        flux_points(l, g);
      setfsfb_l(1);
    }
  }
}

void aaplot() {
  ProgramState& s = state();
  say("aaplot ****************");
  s.a0 = peak_magnification();
  // A source disk peaks lower and wider than a point: its half-width is taken
  // as that of the point source with the same peak.
  float h = s.rho > 0 ? thalf(s.a0) : thalf_u0(s.y0);
  // A source right behind the lens peaks without bound: the window is then
  // chosen as for a peak of 5, like one not positive.
  const bool bounded = s.a0 > 0 && std::isfinite(s.a0);
  const float apeak = bounded ? s.a0 : 5;
  if (!(h > 0)) h = thalf(apeak);
  float ymx = std::max(0.1f, apeak - 1) / h;
  float ymn = -ymx;
  say("te", s.te, " t1/2 = ", h, "x te = ", h * s.te);
  say("u0", s.y0, " A0", s.a0, " b0", s.b0);
  if (!bounded) s.a0 = apeak;
  float xmn = 0, xmx = std::max(1.5f, s.a0 + s.b0) * 1.05f;

  const int n = s.ndata;
  Vec1<float>& obs = s.plot(xcol);
  Vec1<float>& slope = s.plot(ycol);
  Vec1<float>& err = s.plot(ecol);
  if (n > 0) {
    const float f0 = toflx(s.smag0);
    const float fs = f0 / (1 + s.b0);
    const float fb = s.b0 * fs;
    say("I0", s.smag0, " f0", f0, " fs", fs, " fb", fb, " b0", s.b0);
    xcalc();
    lcalc(n, &s.x_t(1), s.y0);
    diskcalc_data(n);
    float big = s.a0, small = std::min(0.0f, s.b0);
    for (int i = 1; i <= n; ++i) {
      const float x = s.x_t(i);
      const float u = std::sqrt(x * x + s.y0 * s.y0);
      float a = 0, d = 0;
      star_slope(u, s.ld_l(s.loc_t(i)), a, d);
      slope(i) = u > 0 ? x * d / u : 0;
      obs(i) = corflx(i) / fs - s.b0;
      err(i) = erbcorflx(i, preflx_i(i)) / fs;
      if (slope(i) >= ymn && slope(i) <= ymx) {
        big = std::max(big, obs(i));
        small = std::min(small, obs(i));
      }
    }
    xmx = std::max(xmx, 1.1f * big);
    xmn = small;
  }
  say("pgenv(", xmn, xmx, ymn, ymx, " )");
  pgsci(s.kolor_window);
  pgenv(xmn, xmx, ymn, ymx, 0, 0);
  hline(xmn, xmx, 0);
  vline(0, ymn, ymx);
  vline(1, ymn, ymx);
  pglabel("magnification A", "dA / dx",
          s.nloc > 0 ? event_peak_title() : std::string("Microlens Phase Space"));
  legend();

  if (n > 0) {
    pgsci(segmentcolour);
    for (int i = 1; i <= n; ++i) hline(s.a_t(i), obs(i), slope(i));
    pgxsy(obs, slope, err, err);
  }
  float a[ntrack], da[ntrack];
  for (int k = 0; k < ntrack; ++k) {
    const float x = -1 + 2 * static_cast<float>(k) / (ntrack - 1);
    const float u = std::sqrt(s.y0 * s.y0 + x * x);
    float d = 0;
    star_slope(u, s.nloc >= 1 ? s.ld_l(1) : 0.0f, a[k], d);
    da[k] = u > 0 ? x * d / u : 0;
  }
  pgsci(s.kolor_model);
  pgline(ntrack, a, da);
  s.nplot = ntrack;
}

}  // namespace zolka
