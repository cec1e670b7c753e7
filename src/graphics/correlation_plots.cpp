#include "graphics/correlation_plots.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/print.h"
#include "core/state.h"
#include "fit/prediction.h"
#include "graphics/fit_line.h"
#include "graphics/legend.h"
#include "graphics/panel_parts.h"
#include "graphics/pgplot.h"
#include "graphics/points.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

constexpr int dottedstyle = 4;  // PGPLOT line styles: 1 full, 2 dashed, 4 dotted
constexpr int nlinestyle = 5;   // PGPLOT's line styles 1 .. 5, reused in turn by the sites
constexpr float absent = -1;    // value stored for a missing sky or seeing column

// Work columns, as the residual panels use them.
enum Column { xcol = 10, ycol, ecol, negcol };

// One of the two panels: what differs between them.
struct Correlation {
  const char* name;      // "sky" or "see", for the terminal lines
  const Vec1<float>& x;  // sky_t or see_t
  int kind;              // residual kind: 1 flux, 2 magnitude, 3 normalised
  const char* xlabel;    // x axis label
  bool seeing;           // the seeing panel: a valid range, axes through 0
};

// Extremes, mean and rms of the n values v(1..n) in one line.
void stats_line(const char* what, int n, const float* v) {
  float lo = 0, hi = 0, avg = 0, rms = 0;
  if (n > 0) {
    mnmx(n, v, lo, hi);
    avgrms(n, v, avg, rms);
  }
  say(what, lo, hi, avg, rms);
}

// [lo, hi] widened by frac of its width on each side; an empty or zero-width
// range is widened by 1 instead, so the window always has a width.
void pad_range(float& lo, float& hi, float frac) {
  if (lo > hi) {
    lo = -1;
    hi = 1;
  } else if (hi == lo) {
    lo -= 1;
    hi += 1;
  } else {
    const float pad = frac * (hi - lo);
    lo -= pad;
    hi += pad;
  }
}

// Extremes of v over the points with good(i) (all points when good is empty);
// lo > hi when there is none.
void extremes(int n, const Vec1<float>& v, const std::vector<char>& good, float& lo, float& hi) {
  lo = std::numeric_limits<float>::max();
  hi = -lo;
  for (int i = 1; i <= n; ++i) {
    if (!good.empty() && !good[static_cast<std::size_t>(i - 1)]) continue;
    lo = std::min(lo, v(i));
    hi = std::max(hi, v(i));
  }
}

// Percentage of n in m, cut to a whole number.
int percent(int m, int n) {
  return n > 0 ? 100 * m / n : 0;
}

void correlation_panel(const Correlation& c) {
  ProgramState& s = state();
  const int n = s.ndata;
  Vec1<float>& r = s.plot(ycol);
  Vec1<float>& e = s.plot(ecol);
  Vec1<float>& x = s.plot(xcol);
  if (n > 0) resids(c.kind, &r(1), &e(1));
  bool present = false;
  for (int i = 1; i <= n; ++i) {
    x(i) = c.x(i);
    present = present || c.x(i) != absent;
  }

  // The seeing panel keeps only points inside the valid range.
  std::vector<char> good;
  if (c.seeing && n > 0) {
    good.assign(static_cast<std::size_t>(n), 1);
    int ngood = 0, nabove = 0, nbelow = 0;
    for (int i = 1; i <= n; ++i) {
      const bool ok = s.seebot < x(i) && x(i) < s.seetop;
      good[static_cast<std::size_t>(i - 1)] = ok;
      ngood += ok;
      nabove += x(i) >= s.seetop;
      nbelow += x(i) <= s.seebot;
    }
    say(ngood, percent(ngood, n), " % in valid seeing range ", s.seebot, s.seetop);
    if (nabove > 0) say(nabove, percent(nabove, n), " % above", s.seetop);
    if (nbelow > 0) say(nbelow, percent(nbelow, n), " % below", s.seebot);
    std::vector<float> gx, gr;
    for (int i = 1; i <= n; ++i)
      if (good[static_cast<std::size_t>(i - 1)]) {
        gx.push_back(x(i));
        gr.push_back(r(i));
      }
    const int ng = static_cast<int>(gx.size());
    stats_line("SEE mn,mx,avg,rms:", ng, gx.data());
    stats_line("ERR mn,mx,avg,rms:", ng, gr.data());
  } else if (n > 0) {
    stats_line("ERR mn,mx,avg,rms:", n, &r(1));
    stats_line("SKY mn,mx,avg,rms:", n, &x(1));
  }
  if (!present) diag("** WARNING: no ", c.name, " values in the data.");

  float ylo = 0, yhi = 0, xlo = 0, xhi = 0;
  extremes(present ? n : 0, r, good, ylo, yhi);
  extremes(present ? n : 0, x, good, xlo, xhi);
  if (c.seeing && xlo <= xhi) {
    xlo = std::min(xlo, 0.0f);
    xhi = std::max(xhi, 0.0f);
    ylo = std::min(ylo, 0.0f);
    yhi = std::max(yhi, 0.0f);
  }
  pad_range(ylo, yhi, 0.05f);
  pad_range(xlo, xhi, 0.05f);
  if (c.kind == 3) {
    ylo = std::min(ylo, -10.0f);
    yhi = std::max(yhi, 10.0f);
  }
  if (c.kind == 2) std::swap(ylo, yhi);
  say("window", xlo, xhi, ylo, yhi);

  pgsci(s.kolor_window);
  pgenv(xlo, xhi, ylo, yhi, 0, 0);
  hline(xlo, xhi, 0);
  if (c.seeing) vline(0, ylo, yhi);
  if (c.kind == 3) {
    pgsls(dottedstyle);
    for (float level : {-2.0f, -1.0f, 1.0f, 2.0f}) hline(xlo, xhi, level);
    pgsls(1);
  }
  // Named after what is drawn: kinds other than 1 and 2 (0 when the
  // correction is off) are normalised residuals.
  const char* ylabel = c.kind == 1   ? "flux residual"
                       : c.kind == 2 ? "mag residual"
                                     : "( data - model ) / sigma";
  pgsci(s.kolor_label);
  pglabel(c.xlabel, ylabel, event_title());
  legend();
  if (n < 1 || !present) return;

  // Points outside the seeing range carry negative error bars.
  Vec1<float>& bar = s.plot(negcol);
  for (int i = 1; i <= n; ++i)
    bar(i) = good.empty() || good[static_cast<std::size_t>(i - 1)] ? e(i) : -e(i);
  pgxys(x, r, bar, bar);

  if (c.seeing)
    seecor();
  else
    skycor();
  for (int l = 1; l <= s.nloc; ++l) {
    const float med = c.seeing ? s.seemed_l(l) : s.skymed_l(l);
    const float fac = c.seeing ? s.seefac_l(l) : s.skyfac_l(l);
    say(l, std::string(" ") + c.name, med, fac);
    pgsci(s.kolor_l(l));
    pgsls((l - 1) % nlinestyle + 1);
    pgmove(xlo, (xlo - med) * fac);
    pgdraw(xhi, (xhi - med) * fac);
    pgsls(2);
    const int i1 = s.it1_l(l);
    if (s.ndat_l(l) > 0) pgfitline(s.ndat_l(l), &x(i1), &r(i1), &bar(i1), xlo, xhi);
    pgsls(1);
  }
}

}  // namespace

void skyplot() {
  ProgramState& s = state();
  say("skyplot ****************", s.ksky);
  correlation_panel({"sky", s.sky_t, s.ksky, "sky (ADU/s)", false});
}

void seeplot() {
  ProgramState& s = state();
  say("seeplot ******", s.ksee, s.seebot, s.seetop);
  const int ksee = s.ksee;
  s.ksee = std::max(1, ksee);
  correlation_panel({"see", s.see_t, s.ksee, "seeing (arcsec)", true});
  s.ksee = ksee;
}

}  // namespace zolka
