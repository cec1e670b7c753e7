#include "graphics/noise_plots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "fit/captions.h"
#include "graphics/device.h"
#include "graphics/legend.h"
#include "graphics/light_curve.h"
#include "graphics/pgplot.h"
#include "numeric/rounding.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

constexpr float panelsize = 1.5f;                 // character height of the panels
constexpr int logocolour = 4;                     // colour index of the logo
constexpr int solid = 1, dashed = 2, dotted = 4;  // PGPLOT line styles
constexpr int bestsymbol = 5;                     // marker of the best grid point (a cross)
constexpr int modelsymbol = 24;                   // marker of the current model (a circled point)
constexpr int gridsymbol = 17;                    // marker of a grid value (a filled circle)
constexpr float noteheight = 0.75f;  // annotations, in units of the panel's character height

// The page set-up shared by both plots: colours, character height, line width.
void pagestyle() {
  ProgramState& s = state();
  pgkolors();
  s.csize = panelsize;
  pgsch(s.csize);
  s.lwide = 1;
  pgslw(s.lwide);
}

void logo() {
  pgsci(logocolour);
  pgzolka('T');
}

void vline(float x, float y1, float y2) {
  pgmove(x, y1);
  pgdraw(x, y2);
}

void hline(float x1, float x2, float y) {
  pgmove(x1, y);
  pgdraw(x2, y);
}

void marker(float x, float y, int symbol) {
  pgpoint(1, &x, &y, symbol);
}

// ---------------------------------------------------------------- sigma grid

const char* flabel = "error bar scale f";

// The f axis value of a model error-bar scale (log10 on log-log axes);
// not finite when it cannot be shown.
float faxis(float f) {
  return state().sigmagrid.loglog ? std::log10(f) : f;
}

void sigmapanel2d() {
  ProgramState& s = state();
  const SigmaGrid& g = s.sigmagrid;
  const int nx = s.nx, ny = s.ny;
  const bool lg = g.loglog != 0;
  pgsci(s.kolor_window);
  pgenv(g.x1, g.x2, g.y1, g.y2, 0, lg ? 30 : 0);
  std::string title;
  title_event(title);
  title_rho(title);
  pgsci(s.kolor_label);
  pglabel(flabel, "baseline rms \\gs\\d0\\u", title);

  // Cell (i, j) centred at (plotx(i), ploty(j)).
  const float dx = (g.x2 - g.x1) / static_cast<float>(std::max(nx, 1));
  const float dy = (g.y2 - g.y1) / static_cast<float>(std::max(ny, 1));
  const float tr[6] = {g.x1 - 0.5f * dx, dx, 0, g.y1 - 0.5f * dy, 0, dy};
  pggray(s.pic1.data(), nx, ny, 1, nx, 1, ny, 1.5f, 0, tr);
  pgsci(s.kolor_window);
  pgbox(lg ? "bclst" : "bcst", 0, 0, lg ? "bclst" : "bcst", 0, 0);
  pgsls(dashed);
  vline(lg ? 0.0f : 1.0f, g.y1, g.y2);
  pgsls(solid);

  pgsci(s.kolor_data);
  marker(s.plotx(g.ibest), s.ploty(g.jbest), bestsymbol);
  const float fnow = faxis(s.erbscl);
  const float snow = lg ? std::log10(s.sigmag0) : s.sigmag0;
  pgsci(s.kolor_model);
  if (std::isfinite(fnow) && std::isfinite(snow)) marker(fnow, snow, modelsymbol);

  // Regions holding 68, 95 and 99.7 % of the probability of two parameters.
  const float delta[3] = {2.3f, 6.17f, 11.8f};
  const int colour[3] = {1, 4, 3};
  for (int k = 0; k < 3; ++k) {
    const float level = std::exp(-0.5f * delta[k]);
    say("prob contour:", level);
    pgsci(colour[k]);
    if (nx >= 2 && ny >= 2) pgcont(s.pic1.data(), nx, ny, 1, nx, 1, ny, &level, 1, tr);
  }

  // The scan over f: the sig0 fitted at each f.
  pgsci(s.kolor_model);
  pgsls(dashed);
  pgline(nx, s.plotx.data(), s.plot(3).data());
  pgsls(solid);
  pgsci(s.kolor_label);
  legend();

  if (s.siglogf > 0) {
    // The prior on log10 f: its mean and one sigma either side.
    say("log(f)=", s.avglogf, " +/-", s.siglogf);
    const float at[3] = {s.avglogf - s.siglogf, s.avglogf, s.avglogf + s.siglogf};
    pgsci(s.kolor_sigma);
    for (int k = 0; k < 3; ++k) {
      pgsls(k == 1 ? dashed : dotted);
      vline(lg ? at[k] : std::pow(10.0f, at[k]), g.y1, g.y2);
    }
    pgsls(solid);
  }
}

void sigmapanel1d() {
  ProgramState& s = state();
  const SigmaGrid& g = s.sigmagrid;
  const bool lg = g.loglog != 0;
  constexpr float ytop = 1.2f;
  pgsci(s.kolor_window);
  pgenv(g.x1, g.x2, 0, ytop, 0, lg ? 10 : 0);
  pgsls(dashed);
  vline(lg ? 0.0f : 1.0f, 0, ytop);
  pgsls(solid);
  std::string title;
  title_event(title);
  title_rho(title);
  pgsci(s.kolor_label);
  pglabel(flabel, "relative probability", title);
  pgsci(s.kolor_data);
  pgline(s.nx, s.plotx.data(), s.plot(4).data());
  marker(s.plotx(g.ibest1), s.plot(4)(g.ibest1), bestsymbol);
  const float fnow = faxis(s.erbscl);
  pgsci(s.kolor_model);
  if (std::isfinite(fnow)) {
    vline(fnow, 0, ytop);
    marker(fnow, 1, modelsymbol);
  }
  pgsci(s.kolor_label);
  legend();
}

// ---------------------------------------------------------------- blend grid

// The grid variable's value of a blend ratio b; not finite when b has none.
float blendx(char var, float b) {
  switch (var) {
    case 'L':
      return b > 0 ? std::log10(b) : NAN;
    case 'F':
      return b / (1 + b);
    default:
      return b;
  }
}

// The x window of the blend panels: the grid's range.
void blendwindow(float& x1, float& x2) {
  const BlendGrid& g = state().blendgrid;
  x1 = std::min(g.gx1, g.gx2);
  x2 = std::max(g.gx1, g.gx2);
  if (!(x2 > x1)) {
    x1 -= 0.1f;
    x2 += 0.1f;
  }
}

const char* blendxlabel() {
  return state().blendgrid.gridvar == 'F' ? "blend fraction f\\db\\u / (f\\db\\u+f\\ds\\u)"
                                          : "blend ratio b = f\\db\\u / f\\ds\\u";
}

// Value of y at the crossing of cumulative level m (1, 2, 3).
float atlevel(const Vec1<float>& y, int m) {
  const BlendGrid& g = state().blendgrid;
  const int k = g.klevel(m);
  const float phi = g.flevel(m);
  return phi == 0 ? y(k) : y(k) + phi * (y(k + 1) - y(k));
}

// The grid points sized by their posterior, and the best one larger.
void gridpoints(const Vec1<float>& y) {
  const ProgramState& s = state();
  const BlendGrid& g = s.blendgrid;
  pgsci(s.kolor_data);
  for (int j = 1; j <= g.n; ++j) {
    pgsch(2 * std::sqrt(g.post_1(j)) * s.csize);
    marker(g.par_1(j), y(j), gridsymbol);
  }
  pgsch(3 * s.csize);
  marker(g.par_1(g.ibest), y(g.ibest), gridsymbol);
  pgsch(s.csize);
}

// Dotted vertical lines at the levels 0.16, 0.5 and 0.84.
void levellines(float y1, float y2) {
  const BlendGrid& g = state().blendgrid;
  pgsls(dotted);
  for (int m = 1; m <= 3; ++m) vline(g.xlevel(m), y1, y2);
  pgsls(solid);
}

// The current model: a dashed vertical line and a marker at its value.
void currentmodel(float y1, float y2, float y) {
  const ProgramState& s = state();
  const float x = blendx(s.blendgrid.gridvar, s.b0);
  if (!std::isfinite(x)) return;
  pgsci(s.kolor_model);
  pgsls(dashed);
  vline(x, y1, y2);
  pgsls(solid);
  if (std::isfinite(y)) marker(x, y, modelsymbol);
}

void note(const std::string& text) {
  const ProgramState& s = state();
  pgsci(s.kolor_label);
  pgsch(noteheight * s.csize);
  pgmtxt("T", -1.5f, 0.05f, 0, text);
  pgsch(s.csize);
}

void posteriorpanel(const std::string& title) {
  ProgramState& s = state();
  const BlendGrid& g = s.blendgrid;
  constexpr float ytop = 1.49f;
  float x1 = 0, x2 = 0;
  blendwindow(x1, x2);
  pgsci(s.kolor_window);
  pgenv(x1, x2, 0, ytop, 0, g.gridvar == 'L' ? 10 : 0);
  pgsci(s.kolor_label);
  pglabel(blendxlabel(), "Relative Probability", title);
  pgsci(s.kolor_data);
  pgline(g.n, g.par_1.data(), g.post_1.data());
  pgsls(dashed);
  pgline(g.n, g.par_1.data(), g.prior_1.data());
  pgsls(dotted);
  pgline(g.n, g.par_1.data(), g.cum_1.data());
  pgsls(solid);
  gridpoints(g.post_1);
  pgsci(s.kolor_model);
  levellines(0, ytop);
  currentmodel(0, ytop, 1);
  std::string t = "Prior(b) =";
  append_n(t, g.cen, 3);
  if (g.sigm == g.sigp) {
    t += "\\(2233)";
    append_n(t, g.sigp, 3);
  } else {
    append(t, "+");
    append_n(t, g.sigp, 3);
    append(t, "-");
    append_n(t, g.sigm, 3);
  }
  note(t);
}

// One parameter of the fitted model against the grid variable. y holds its
// value at every grid value, now the current model's; a logarithmic panel
// (when asked and every value is positive) shows log10 of them. `bright`
// turns a magnitude axis so that brighter is up; `second` is a further curve.
void quantitypanel(const std::string& title, const std::string& label, Vec1<float> y, float now,
                   bool trylog, bool bright, const Vec1<float>* second) {
  ProgramState& s = state();
  const BlendGrid& g = s.blendgrid;
  const int n = g.n;
  bool logy = trylog;
  for (int j = 1; j <= n && logy; ++j) logy = y(j) > 0;
  Vec1<float> y2;
  if (second != nullptr) y2 = *second;
  if (logy) {
    for (int j = 1; j <= n; ++j) y(j) = std::log10(y(j));
    now = now > 0 ? std::log10(now) : NAN;
  }

  // The values, the current model's value pushed out by 0.4 of its distance
  // from the lowest, and room for the note at the top of the frame: above
  // the highest value, or below the lowest on an axis turned so that the
  // lowest (the brightest magnitude) is at the top.
  float lo = 0, hi = 0;
  mnmx(n, y.data(), lo, hi);
  if (second != nullptr) {
    float lo2 = 0, hi2 = 0;
    mnmx(n, y2.data(), lo2, hi2);
    lo = std::min(lo, lo2);
    hi = std::max(hi, hi2);
  }
  if (std::isfinite(now)) {
    const float ext = now + 0.4f * (now - lo);
    lo = std::min({lo, now, ext});
    hi = std::max({hi, now, ext});
  }
  float span = hi - lo;
  if (logy) span = std::max(span, 0.2f);
  if (span > 0) {
    const float margin = 0.05f * span, noteroom = 4 * margin;
    lo -= bright ? noteroom : margin;
    hi += bright ? margin : noteroom;
  } else {
    lo -= 0.1f;
    hi += 0.1f;
  }
  float x1 = 0, x2 = 0;
  blendwindow(x1, x2);
  const int axis = (g.gridvar == 'L' ? 10 : 0) + (logy ? 20 : 0);
  pgsci(s.kolor_window);
  if (bright)
    pgenv(x1, x2, hi, lo, 0, axis);
  else
    pgenv(x1, x2, lo, hi, 0, axis);
  pgsci(s.kolor_label);
  pglabel(blendxlabel(), label, title);

  pgsci(s.kolor_data);
  pgline(n, g.par_1.data(), y.data());
  if (second != nullptr) {
    pgsci(s.kolor_model);
    pgline(n, g.par_1.data(), y2.data());
  }
  gridpoints(y);
  pgsci(s.kolor_model);
  levellines(lo, hi);
  pgsls(dotted);
  for (int m = 1; m <= 3; ++m) hline(x1, x2, atlevel(y, m));
  float avg = 0, rms = 0;
  avgrmspdf(n, g.post_1.data(), y.data(), avg, rms);
  pgsls(dashed);
  hline(x1, x2, avg);
  pgsls(solid);
  currentmodel(lo, hi, now);

  // The 16-84 % range of the quantity, its posterior mean and rms (of log10
  // in a logarithmic panel).
  const float ylo = atlevel(y, 1), yhi = atlevel(y, 3);
  std::string t = "16-84%:";
  append_n(t, logy ? std::pow(10.0f, ylo) : ylo, 4);
  append(t, "-");
  append_n(t, logy ? std::pow(10.0f, yhi) : yhi, 4);
  append(t, logy ? "<log>=" : "<>=");
  append_n(t, avg, 4);
  append(t, "rms");
  append_n(t, rms, 2);
  note(t);
}

void blendpanels() {
  ProgramState& s = state();
  const BlendGrid& g = s.blendgrid;
  std::string title;
  title_event(title);
  title_rho(title);
  title_chi2(title);
  append(title, "CPU");
  append_i(title, nint(g.cpugrid));
  append(title, "s");

  magplot();
  logo();
  posteriorpanel(title);
  logo();

  // Source magnitude of each grid value: m_s = m0 + 2.5 log10(1 + b).
  Vec1<float> ms(g.n);
  for (int j = 1; j <= g.n; ++j) ms(j) = g.smag0_i(j) + 2.5f * std::log10(1 + g.b0_i(j));
  quantitypanel(title, "baseline mag m\\d0\\u", g.smag0_i, s.smag0, false, true, &ms);
  logo();
  quantitypanel(title, "A\\d0\\u", g.a0_i, s.a0, true, false, nullptr);
  logo();
  quantitypanel(title, "baseline rms \\gs\\d0\\u", g.sigmag0_i, s.sigmag0, true, false, nullptr);
  logo();
  quantitypanel(title, "t\\dE\\u", g.te_i, s.te, true, false, nullptr);
  logo();
  quantitypanel(title, "error bar scale f", g.erbscl_i, s.erbscl, true, false, nullptr);
  logo();
  // Peak times from a round thousand days, so single precision keeps them.
  const double t = 1000.0 * std::trunc(s.hjd0 / 1000.0);
  Vec1<float> peak(g.n);
  for (int j = 1; j <= g.n; ++j) peak(j) = static_cast<float>(g.hjd0_i(j) - t);
  std::string label = "HJD -";
  append_i(label, static_cast<long long>(t));
  quantitypanel(title, label, peak, static_cast<float>(s.hjd0 - t), false, false, nullptr);
  logo();
}

}  // namespace

void sigmaplot() {
  do {
    int nx = 1, ny = 2, isnew = 0;
    pgstart(nx, ny, isnew);
    pagestyle();
    sigmapanel2d();
    logo();
    sigmapanel1d();
    logo();
    pgstop();
  } while (pgagain());
}

void blendplot() {
  if (state().blendgrid.n < 1) return;
  do {
    int nx = 2, ny = 4, isnew = 0;
    pgstart(nx, ny, isnew);
    pagestyle();
    blendpanels();
    pgstop();
  } while (pgagain());
}

}  // namespace zolka
