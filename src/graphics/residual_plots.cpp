#include "graphics/residual_plots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/format.h"
#include "core/print.h"
#include "core/state.h"
#include "core/summary_files.h"
#include "core/text.h"
#include "fit/badness.h"
#include "fit/fit_drivers.h"
#include "fit/parameter_listing.h"
#include "fit/prediction.h"
#include "graphics/legend.h"
#include "graphics/light_curve.h"
#include "graphics/panel_parts.h"
#include "graphics/pgplot.h"
#include "graphics/points.h"
#include "lens/point_images.h"
#include "model/photometry.h"
#include "model/stacks.h"
#include "model/time_axis.h"
#include "numeric/sort.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

constexpr int dottedstyle = 4;    // PGPLOT line styles: 1 full, 4 dotted
constexpr int noplanetslot = 10;  // parameters kept by savepar for the no-planet fit
constexpr int nmodel = 1000;      // samples of the model curves across the window
constexpr int ngauss = 200;       // samples of the cumulative Gaussian
constexpr float etawindow = 10;   // gplot's window: -10 .. 10 sigma

// Work columns of these panels, clear of those of the light curve (4 .. 9)
// and of the initial guess and the covariances (1 .. 3).
enum Column { xcol = 10, ycol, e1col, e2col };

const char* const etalabel = "( data - model ) / sigma";

// Smallest and largest y over the points whose x lies in [xmn, xmx];
// lo > hi when there is none.
void range_inside(int n, const Vec1<float>& x, const Vec1<float>& y, float xmn, float xmx,
                  float& lo, float& hi) {
  lo = std::numeric_limits<float>::max();
  hi = -lo;
  for (int i = 1; i <= n; ++i) {
    if (x(i) < xmn || x(i) > xmx) continue;
    lo = std::min(lo, y(i));
    hi = std::max(hi, y(i));
  }
}

// The time of point i on the current time axis.
float axis_time(const ProgramState& s, int i) {
  return s.hjdaxis ? static_cast<float>(s.hjd_t(i) - s.mjd0) : s.x_t(i);
}

// Fits without the planet, keeps that fit in the save slot, and reports both
// fits. Returns the chi-square difference no-planet minus with-planet.
float compare_with_noplanet() {
  ProgramState& s = state();
  stowall();
  say("With-planet fit all parameters stowed.");
  noplanetfit();
  float bof = 0;
  int ndf = 0;
  chi2calc(bof, ndf);
  savepar(noplanetslot);
  say("No-planet fit", noplanetslot, " parameters saved.");
  const int k = std::min(s.npfit, 7);
  say("NO-PLANET -----", " Chi^2", bof, "/(", s.ndata, "-", k,
      " )=", bof / static_cast<float>(std::max(1, s.ndata - k)));
  showpar();
  restoreall();
  float chi2min = 0;
  chi2calc(chi2min, ndf);
  const float dchi2 = bof - chi2min;
  say("WITH-PLANET ---", " Chi^2", chi2min, "/(", s.ndata, "-", s.npfit,
      " )=", chi2min / static_cast<float>(std::max(1, s.ndata - s.npfit)), " DelChi^2", dchi2);
  showpar();
  if (dchi2 < 0) diag("** WARNING: NO-PLANET FIT IS BETTER ?!  :-(");
  return dchi2;
}

// Model magnitudes smag0 + blendmag(A, b0) of the current model at the
// window samples x (axis units) into y.
void model_magnitudes(const Vec1<float>& x, Vec1<float>& y) {
  ProgramState& s = state();
  if (s.x_t.size() < nmodel) s.resize(std::max(nmodel, s.ndata));
  for (int k = 1; k <= nmodel; ++k) s.x_t(k) = s.hjdaxis ? (x(k) - s.t0) / s.te : x(k);
  lcalc(nmodel, &s.x_t(1), s.y0);
  diskcalc(nmodel, &s.x_t(1), s.y0);
  for (int k = 1; k <= nmodel; ++k) y(k) = s.smag0 + blendmag(s.a_t(k), s.b0);
}

// The planet's signature: the with-planet model curve minus the no-planet
// one (kept in the save slot) across the window.
void planet_residual(float xmn, float xmx) {
  ProgramState& s = state();
  say("Residual lightcurve with/without planet q", s.qpl);
  Vec1<float> x(nmodel), without(nmodel), with(nmodel);
  for (int k = 1; k <= nmodel; ++k)
    x(k) = xmn + (xmx - xmn) * static_cast<float>(k - 1) / (nmodel - 1);
  // The with-planet model goes on the stack while the no-planet one is out.
  stowall();
  say("Restore no-planet fit:");
  restorepar(noplanetslot);
  showpar();
  model_magnitudes(x, without);
  float lo = 0, hi = 0;
  mnmx(nmodel, &without(1), lo, hi);
  say("No-planet lightcurve", lo, hi);
  say("Restore with-planet fit:");
  restoreall();
  showpar();
  model_magnitudes(x, with);
  for (int k = 1; k <= nmodel; ++k) with(k) -= without(k);
  mnmx(nmodel, &with(1), lo, hi);
  say("With-planet residual lightcurve", lo, hi);
  pgsci(s.kolor_model);
  pgline(nmodel, x, with);
  xcalc();
}

}  // namespace

void rplot() {
  ProgramState& s = state();
  say("rplot **************** nloc", s.nloc, " ndata", s.ndata);
  s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
  const int n = s.ndata;
  float dchi2 = 0;
  if (n > 0) dchi2 = compare_with_noplanet();

  float xmn = 0, xmx = 0;
  std::string xlabel;
  timeaxis(xmn, xmx, xlabel);
  xcalc();
  Vec1<float>& x = s.plot(xcol);
  Vec1<float>& y = s.plot(ycol);
  Vec1<float>& e1 = s.plot(e1col);
  Vec1<float>& e2 = s.plot(e2col);
  float chi2 = 0;
  int ndf = 0;
  chi2calc(chi2, ndf);
  const float ffl = toflx(s.smag0 + floormag);
  for (int i = 1; i <= n; ++i) {
    float m = 0;
    point_magnitude(i, ffl, m, e1(i), e2(i));
    x(i) = axis_time(s, i);
    y(i) = m - premag_i(i);
  }
  say("Chi2:", chi2, " DelChi2:", dchi2);
  say("Zero: t0", s.t0, " te", s.te, " tbeg", s.tbeg, " tend", s.tend);

  // From -0.05 to 0.05 at least, the faint end at most 1 magnitude.
  float ymn = -0.05f, ymx = 0.05f;
  float lo = 0, hi = 0;
  range_inside(n, x, y, xmn, xmx, lo, hi);
  if (lo <= hi) {
    ymn = std::min(ymn, lo - 0.05f);
    ymx = std::min(1.0f, std::max(ymx, hi + 0.05f));
  }
  say("x:", xmn, xmx, " y:", ymn, ymx);
  pgsci(s.kolor_window);
  pgenv(xmn, xmx, ymx, ymn, 0, 0);

  pgsci(s.kolor_model);
  hline(xmn, xmx, 0);
  pgsls(dottedstyle);
  marktime(ymn, ymx);
  pgsls(1);
  pgsci(s.kolor_now);
  marknow(ymn, ymx);
  pgsci(s.kolor_label);
  pglabel(xlabel, "residual (mag)", n > 0 ? event_title() : "Magnitude Residuals");
  legend();

  if (n > 0) {
    for (int i = 1; i <= n; ++i) y(i) = std::clamp(y(i), ymn, ymx);
    pgxys(x, y, e1, e2);
  }
  if (n > 0 && s.qpl > 0) planet_residual(xmn, xmx);
}

void eplot() {
  ProgramState& s = state();
  say("eplot ****************");
  float xmn = 0, xmx = 0;
  std::string xlabel;
  timeaxis(xmn, xmx, xlabel);
  const int n = s.ndata;
  Vec1<float>& x = s.plot(xcol);
  Vec1<float>& y = s.plot(ycol);
  Vec1<float>& zero = s.plot(e1col);
  if (n > 0) {
    xcalc();
    newpredat();
  }
  for (int i = 1; i <= n; ++i) {
    x(i) = s.hjdaxis ? s.t_t(i) : s.x_t(i);
    y(i) = etaflx_i(i);
    zero(i) = 0;
  }
  float ymn = -5, ymx = 5;
  float lo = 0, hi = 0;
  range_inside(n, x, y, xmn, xmx, lo, hi);
  if (lo <= hi) {
    const float pad = std::max(0.5f, 0.05f * (hi - lo));
    ymn = std::min(ymn, lo - pad);
    ymx = std::max(ymx, hi + pad);
  }
  say("x:", xmn, xmx, " y:", ymn, ymx);
  pgsci(s.kolor_window);
  pgenv(xmn, xmx, ymn, ymx, 0, 0);

  pgsci(s.kolor_model);
  pgsls(dottedstyle);
  marktime(ymn, ymx);
  for (float level : {-2.0f, -1.0f, 1.0f, 2.0f}) hline(xmn, xmx, level);
  pgsls(1);
  hline(xmn, xmx, 0);
  pgsci(s.kolor_now);
  marknow(ymn, ymx);
  pgsci(s.kolor_label);
  pglabel(xlabel, etalabel, n > 0 ? event_title() : "Normalised Residuals");
  legend();
  // The summary line is written with or without points; without any, the
  // extremes of the residuals are 0.
  float etamin = 0, etamax = 0;
  if (n > 0) {
    pgxys(x, y, zero, zero);
    mnmx(n, &y(1), etamin, etamax);
  }
  std::string line = " " + std::string(trimmed(s.datfile));
  line +=
      format("(i5,i3,f10.4,f10.5,f8.2,2f8.1)",
             {static_cast<long long>(s.ndfit), static_cast<long long>(s.npfit), s.sigmag0, s.erbscl,
              s.chi2fit / static_cast<float>(std::max(1, s.ndfit - s.npfit)), etamin, etamax});
  summary_line(21, line);
}

void residual_staircase(int n, const float* r, int ntotal, std::vector<float>& x,
                        std::vector<float>& y) {
  x.assign(1, -etawindow);
  y.assign(1, 0.0f);
  const float total = static_cast<float>(std::max(ntotal, 1));
  for (int k = 1; k <= n; ++k) {
    x.push_back(r[k - 1]);
    y.push_back(static_cast<float>(k - 1) / total);
    x.push_back(r[k - 1]);
    y.push_back(static_cast<float>(k) / total);
  }
  x.push_back(etawindow);
  y.push_back(1.0f);
}

void gplot() {
  ProgramState& s = state();
  say("gplot ****************");
  say("window", -etawindow, etawindow, 0, 1);
  pgsci(s.kolor_window);
  pgenv(-etawindow, etawindow, 0, 1, 0, 0);
  pgsls(dottedstyle);
  for (float level : {-1.0f, 0.0f, 1.0f}) vline(level, 0, 1);
  pgsls(1);

  // The cumulative Gaussian by a running sum of its density.
  float gx[ngauss], gc[ngauss];
  const float step = 2 * etawindow / (ngauss - 1);
  const float norm = 1 / std::sqrt(2 * 3.14159265f);
  float sum = 0;
  for (int i = 0; i < ngauss; ++i) {
    gx[i] = -etawindow + step * static_cast<float>(i);
    sum += step * std::exp(-gx[i] * gx[i] / 2) * norm;
    gc[i] = sum;
  }
  pgsci(s.kolor_model);
  pgline(ngauss, gx, gc);
  s.nplot = ngauss;
  pgsci(s.kolor_label);
  pglabel(etalabel, "", event_title());
  legend();

  const int n = s.ndata;
  if (n < 1) return;
  newpredat();
  Vec1<float>& eta = s.plot(xcol);
  for (int i = 1; i <= n; ++i) eta(i) = etaflx_i(i);
  auto stats = [n](const char* what, const float* v) {
    float lo = 0, hi = 0, avg = 0, rms = 0;
    mnmx(n, v, lo, hi);
    avgrms(n, v, avg, rms);
    say(what, lo, hi, avg, rms);
  };
  stats("ETA mn,mx,avg,rms:", &eta(1));
  stats("SEE mn,mx,avg,rms:", &s.see_t(1));
  stats("SKY mn,mx,avg,rms:", &s.sky_t(1));

  std::vector<int> rank(static_cast<std::size_t>(n));
  quicksort(n, &eta(1), rank.data());
  Vec1<float>& sorted = s.plot(ycol);
  for (int k = 1; k <= n; ++k) sorted(k) = eta(rank[static_cast<std::size_t>(k - 1)]);
  std::vector<float> sx, sy;
  residual_staircase(n, &sorted(1), n, sx, sy);
  pgsci(s.kolor_data);
  pgline(static_cast<int>(sx.size()), sx.data(), sy.data());
}

}  // namespace zolka
