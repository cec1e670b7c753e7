#include "noise/blend_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/console.h"
#include "core/interrupt.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/text.h"
#include "fit/badness.h"
#include "fit/fit_drivers.h"
#include "fit/parameter_listing.h"
#include "lens/point_lens.h"
#include "model/current_site.h"
#include "model/peak.h"
#include "model/stacks.h"
#include "noise/probability.h"
#include "numeric/clock.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {

constexpr int defaultn = 51;        // grid values at first use
constexpr float ln10 = 2.3025851f;  // ln 10: d(10^x)/dx = 10^x ln 10
constexpr float movedb = 0.01f;     // relative change of b0 taken as a fit moving it
// Largest |log10 b| an L range may reach: beyond it the prior's square of b
// leaves a 32-bit real, every -2lnL is infinite and the posterior undefined.
constexpr float maxlogb = 15;
constexpr int savedlens = 7;  // parameters saved at the best grid value

// The menu's description of each variable.
const char* varname(char var) {
  switch (var) {
    case 'B':
      return " = fb/fs";
    case 'L':
      return " = log(fb/fs)";
    case 'F':
      return " = fb/(fb+fs)";
  }
  return "";
}

void menu() {
  const BlendGrid& g = state().blendgrid;
  console::line("");
  say("Bayesian Blend Analysis :", 0, g.nsave);
  say(" N ... Number of grid values:", g.n_1);
  say(" B ... B=fb/fs     ", g.bx1, g.bx2);
  say(" L ... L=log(fb/fs)", g.lx1, g.lx2);
  say(" F ... F=fb/(fb+fs)", g.fx1, g.fx2);
  say(" P ... Prior(fb/fs) avg", g.cen, " sig(-/+)", g.sigm, g.sigp);
  float x1 = 0, x2 = 0;
  blendrange(g.var, x1, x2);
  say(" G ... GO with ", g.var, varname(g.var), x1, x2, g.n_1);
  if (g.again) say(" A ... plot Again");
  say(" Q ... Quit.");
}

// The B, L and F options. For B only a change of variable clears the
// plot-again flag; for L and F a change of the range does as well.
void option_variable(char var) {
  BlendGrid& g = state().blendgrid;
  bool changed = g.var != var;
  g.var = var;
  float x1 = 0, x2 = 0;
  blendrange(var, x1, x2);
  float a = x1, b = x2;
  const char* prompt = var == 'B'   ? "Blend/Source: B=fb/fs"
                       : var == 'L' ? "Log(Blend/Source):"
                                    : "Blend/Baseline: F=fb/(fb+fs)";
  inq2r(prompt, a, b);
  if (a != b && (a != x1 || b != x2) && blendsetrange(var, a, b) && var != 'B') changed = true;
  if (changed) g.again = false;
}

void option_count() {
  BlendGrid& g = state().blendgrid;
  if (g.n_1 < 1) g.n_1 = defaultn;
  int n = g.n_1;
  inqi("Number of grid points", g.n_1, n);
  if (n < 1 || n == g.n_1) return;
  if (n > maxblend) {
    diag("** GRID TOO LARGE: at most", maxblend, " grid values. :(((.");
    return;
  }
  g.n_1 = n;
  g.again = false;
}

void option_prior() {
  BlendGrid& g = state().blendgrid;
  say("Split Gaussian prior on B=fb/fs.");
  float c = g.cen, m = g.sigm, p = g.sigp;
  inq3r("Mean, Sig-, Sig+", c, m, p);
  if (!(m > 0 && p > 0)) {
    diag("** ERROR: Sig-=", m, " Sig+=", p, " must be positive :((((.");
    return;
  }
  if (!blendprior_ok(c, m, p)) {
    diag("** ERROR: Mean=", c, " Sig-=", m, " Sig+=", p, " overflow the prior's -2lnL :((((.");
    return;
  }
  if (c != g.cen || m != g.sigm || p != g.sigp) g.again = false;
  g.cen = c;
  g.sigm = m;
  g.sigp = p;
}

// -2 ln of the split-Gaussian prior in x at blend b (its density in b times
// |db/dx|), and the density itself in p:
//   Y = ((b - cen)/sig)^2, sig = Sig- below the centre, Sig+ above
//   p = |db/dx| exp(-Y/2),  term = Y - 2 ln|db/dx|
// A width that is not positive means no prior on that side, as in the
// badness of fit.
float priorterm(float b, float dbdx, float& p) {
  const BlendGrid& g = state().blendgrid;
  const float sig = b < g.cen ? g.sigm : g.sigp;
  const float y = sig > 0 ? ((b - g.cen) / sig) * ((b - g.cen) / sig) : 0.0f;
  p = dbdx * std::exp(-0.5f * y);
  return y - 2 * std::log(dbdx);
}

// One line per grid value, and with several sites every site's blend ratio.
void gridline(int j, int nits, float bofj) {
  const ProgramState& s = state();
  const BlendGrid& g = s.blendgrid;
  std::string t;
  append_i(t, j);
  append(t, "/");
  append_i(t, g.n);
  append(t, "its");
  append_i(t, nits);
  append(t, "b");
  append_n(t, s.b0, 3);
  append(t, "f");
  append_n(t, s.b0 / (s.b0 + 1), 3);
  append(t, "A0");
  append_n(t, s.a0, 3);
  append(t, "tE");
  append_n(t, s.te, 3);
  append(t, "t0");
  append_f(t, s.t0, "(f15.3)");
  append(t, "-2lnL");
  append_f(t, g.best, "(f15.2)");
  append_f(t, bofj - g.best, "(f15.2)");
  append_f(t, std::exp(-0.5f * std::min(bofj - g.best, 50.0f)), "(f15.3)");
  say(t);
  if (s.nloc < 2) return;
  std::string b = "b(1-";
  append_i(b, s.nloc);
  append(b, "):");
  for (int l = 1; l <= s.nloc; ++l) append_n(b, s.fb_l(l) / s.fs_l(l), 3);
  console::line("     " + b);
}

// The grid proper: at every value b is held while the other parameters are
// fitted; the first value is fitted twice, the first time only to warm up.
void gridfits() {
  ProgramState& s = state();
  BlendGrid& g = s.blendgrid;
  int nits = 0;
  float bof = 0;
  cpu();
  for (int i = 0; i <= g.n; ++i) {
    check_interrupt();
    const int j = std::max(i, 1);
    float dbdx = 0;
    const float b = blendratio(g.gridvar, g.par_1(j), dbdx);
    s.b0 = b;
    stowsite(1);
    float p = 0;
    const float term = priorterm(b, dbdx, p);
    // The grid's own prior replaces the badness's blend prior here.
    blendprioroff();
    s.fixb0 = true;
    s.npfit = g.kgrid;
    fit1(nits, s.npfit, bof);
    s.fixb0 = false;
    blendprioron();
    const float bofj = bof + term;
    if (std::fabs((s.b0 - b) / std::sqrt(s.b0 * s.b0 + b * b + 1e-8f)) > movedb) {
      diag("** WARNING: fit1(", s.npfit, " ) changed b0", b, " =>", s.b0);
      s.b0 = b;
    }
    if (j == 1) g.best = bofj;
    if (g.best >= bofj || !std::isfinite(g.best)) {
      g.best = bofj;
      g.ibest = j;
      g.nsave = savedlens;
      savepar(g.nsave);
    }
    g.bof_1(j) = bofj;
    g.prior_1(j) = p;
    g.b0_i(j) = s.b0;
    g.hjd0_i(j) = s.hjd0;
    g.te_i(j) = s.te;
    g.y0_i(j) = s.y0;
    g.a0_i(j) = s.a0;
    g.smag0_i(j) = s.smag0;
    g.sigmag0_i(j) = s.sigmag0;
    g.erbscl_i(j) = s.erbscl;
    s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
    gridline(j, nits, bofj);
  }
  g.cpugrid = cpu();
}

void report() {
  ProgramState& s = state();
  s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
  s.a0 = peak_magnification();
  say("-----------------------------------");
  say("grid best", s.blendgrid.best, " b", s.b0, " f", s.b0 / (s.b0 + 1));
  say(s.te, " t0", s.t0, " y0", s.y0, s.a0);
}

// From the best grid value: the check refit with b held, the grid's prior
// adopted as the blend prior, then the final fits.
void aftergrid() {
  ProgramState& s = state();
  const BlendGrid& g = s.blendgrid;
  say("restoring best fit parameters:", savedlens);
  restorepar(savedlens);
  say("split-gaussian blend prior:");
  say("old Cen", s.cenb, " Sig-", s.sigbneg, " Sig+", s.sigbpos);
  say("new Cen", g.cen, " Sig-", g.sigm, " Sig+", g.sigp);
  int nits = 0;
  float bof = 0;
  report();
  say("refit parameters:", 4);
  s.npfit = 4;
  fit1(nits, s.npfit, bof);
  say("this refit should have changed nothing.");
  s.cenb = g.cen;
  s.sigbneg = g.sigm;
  s.sigbpos = g.sigp;
  say("adopt new split-gaussian blend prior:", g.cen, g.sigm, g.sigp);
  report();
  showpar();
  say("Final fits.  Blend parameters b=fs/fb, f=fs/(fs+fb)");
  fitloops(g.kfinal, g.kfinal >= 6 ? 5 : 3);
  say("Total CPU used for the grid......", g.cpugrid, nint(g.cpugrid), " s");
  console::line("");
  fitsummary(20);
}

// Plots the last grid (when the graphics are there), writes a fit summary and
// allows the replot.
void plotgrid() {
  ProgramState& s = state();
  if (s.blendplot) s.blendplot();
  fitsummary(20);
  s.blendgrid.again = true;
}

}  // namespace

float blendratio(char var, float x, float& dbdx) {
  switch (var) {
    case 'L': {
      const float b = std::pow(10.0f, x);
      dbdx = b * ln10;
      return b;
    }
    case 'F':
      dbdx = 1 / ((1 - x) * (1 - x));
      return x / (1 - x);
    default:
      dbdx = 1;
      return x;
  }
}

void blendrange(char var, float& x1, float& x2) {
  const BlendGrid& g = state().blendgrid;
  x1 = var == 'B' ? g.bx1 : var == 'L' ? g.lx1 : g.fx1;
  x2 = var == 'B' ? g.bx2 : var == 'L' ? g.lx2 : g.fx2;
}

bool blendsetrange(char var, float a, float b) {
  BlendGrid& g = state().blendgrid;
  const float lo = std::min(a, b), hi = std::max(a, b);
  switch (var) {
    case 'B':
      if (lo < -1) {
        diag("** ERROR: B=fb/fs", a, b, " must not fall below -1 :((((.");
        return false;
      }
      g.bx1 = a;
      g.bx2 = b;
      return true;
    case 'L':
      if (lo < -maxlogb || hi > maxlogb) {
        diag("** ERROR: log(fb/fs)", a, b, " must lie within", -maxlogb, maxlogb, " :((((.");
        return false;
      }
      g.lx1 = a;
      g.lx2 = b;
      return true;
    default:
      if (lo < 0 || hi > 1) {
        diag("** ERROR: F=fb/(fb+fs)", a, b, " must lie within 0 and 1 :((((.");
        return false;
      }
      g.fx1 = a;
      g.fx2 = b;
      return true;
  }
}

void blendaxes() {
  BlendGrid& g = state().blendgrid;
  g.n = std::clamp(g.n_1, 1, maxblend);
  g.gridvar = g.var;
  for (Vec1<float>* v : {&g.par_1, &g.bof_1, &g.prior_1, &g.post_1, &g.cum_1, &g.b0_i, &g.te_i,
                         &g.y0_i, &g.a0_i, &g.smag0_i, &g.sigmag0_i, &g.erbscl_i})
    v->assign(g.n, 0);
  g.hjd0_i.assign(g.n, 0);
  float x1 = 0, x2 = 0;
  blendrange(g.var, x1, x2);
  g.gx1 = x1;
  g.gx2 = x2;
  for (int j = 1; j <= g.n; ++j) {
    const float f = (static_cast<float>(j) - 0.5f) / static_cast<float>(g.n);
    g.par_1(j) = x2 * f + x1 * (1 - f);
  }
}

void blendposterior() {
  ProgramState& s = state();
  BlendGrid& g = s.blendgrid;
  const int n = g.n;
  // Each grid value stands for its cell, so the cumulative at a grid value
  // holds half of its own weight: summing the whole weight would put every
  // level half a cell low, and on a grid coarser than the posterior the
  // 1-sigma range would miss the best grid value itself.
  //   cum_j = (sum_{k<j} post_k + post_j/2) / sum_k post_k
  double total = 0;
  for (int j = 1; j <= n; ++j) {
    g.post_1(j) = relprob(g.best, g.bof_1(j));
    total += g.post_1(j);
  }
  double below = 0;
  for (int j = 1; j <= n; ++j) {
    g.cum_1(j) = static_cast<float>((below + 0.5 * g.post_1(j)) / total);
    below += g.post_1(j);
  }
  const float pbest = g.prior_1(g.ibest);
  say("Rescale by prior(", g.ibest, " )=", pbest);
  if (pbest > 0)
    for (int j = 1; j <= n; ++j) g.prior_1(j) /= pbest;

  // Where the cumulative posterior crosses each level, by linear
  // interpolation between grid values; a level never crossed keeps the
  // first, middle or last grid value.
  const float levels[3] = {0.16f, 0.5f, 0.84f};
  const int fallback[3] = {1, (n + 1) / 2, n};
  for (int m = 1; m <= 3; ++m) {
    const float lev = levels[m - 1];
    g.level(m) = lev;
    g.klevel(m) = fallback[m - 1];
    g.flevel(m) = 0;
    for (int k = 2; k <= n; ++k) {
      const float a = g.cum_1(k - 1), w = g.cum_1(k);
      if (a < lev && lev <= w) {
        g.klevel(m) = k - 1;
        g.flevel(m) = (lev - a) / (w - a);
        break;
      }
    }
    const int k = g.klevel(m);
    const float phi = g.flevel(m);
    g.xlevel(m) = phi == 0 ? g.par_1(k) : (1 - phi) * g.par_1(k) + phi * g.par_1(k + 1);
  }
  float dbdx = 0;
  g.blo = blendratio(g.gridvar, g.xlevel(1), dbdx);
  g.bhi = blendratio(g.gridvar, g.xlevel(3), dbdx);
  // A range given from high to low runs the grid, and so the cumulative,
  // from high b to low: its 16 % level is then the upper end in b.
  if (g.blo > g.bhi) std::swap(g.blo, g.bhi);
  say("1-sigma range of b=fb/fs:", g.blo, g.bhi);
  if (s.b0 < g.blo || s.b0 > g.bhi)
    diag("** WARNING: b0", s.b0, " outside 1-sigma range", g.blo, g.bhi, " :((((");
  say("b=", s.b0, " +", g.bhi - s.b0, " -", s.b0 - g.blo);
  say("corresponding range:");
  say("logb=", std::log10(s.b0), " +", std::log10(g.bhi / s.b0), " -", std::log10(s.b0 / g.blo));
}

bool blendrun() {
  ProgramState& s = state();
  float x1 = 0, x2 = 0;
  blendrange(s.blendgrid.var, x1, x2);
  say("Option ", s.blendgrid.var, " range", x1, x2);
  // The model to go back to when no grid value gives a finite -2lnL: its
  // prior would then mean nothing, and the fits after it would start from
  // the last (failed) grid fit.
  const ProgramState before = s;
  blendaxes();
  gridfits();
  const BlendGrid& g = s.blendgrid;
  bool finite = false;
  for (int j = 1; j <= g.n; ++j) finite = finite || std::isfinite(g.bof_1(j));
  if (!finite) {
    BlendGrid grid = s.blendgrid;
    s = before;
    s.blendgrid = grid;
    s.blendgrid.again = false;
    diag("** ERROR: no grid value gave a finite -2lnL; the blend prior is not adopted and the");
    diag("** model is as before the grid :((((.");
    return false;
  }
  aftergrid();
  blendposterior();
  return true;
}

void gridblend() {
  ProgramState& s = state();
  BlendGrid& g = s.blendgrid;
  say("gridblend ****************", s.ndata);
  if (s.ndata < 1) return;
  // The grid holds site 1's blend through the current-site copies.
  if (s.loc != 1) setsite(1);
  fitsummary(20);
  // Every grid fit frees at least the five lens parameters.
  g.kgrid = s.npfit < 6 ? 5 : s.npfit;
  g.kfinal = std::min(g.kgrid, 7);
  g.nsave = s.npfit;
  savepar(g.nsave);
  say(s.npfit, " parameters saved.");
  if (!g.set) {
    g.set = true;
    g.cen = s.cenb;
    g.sigm = s.sigbneg;
    g.sigp = s.sigbpos;
  }
  for (;;) {
    menu();
    const std::string reply = upcase(inq("Blend grid option:", ""));
    const char c = reply.empty() ? ' ' : reply[0];
    switch (c) {
      case 'Q':
        say("** gridblend fini.", 0, g.nsave);
        return;
      case 'G':
        if (blendrun()) plotgrid();
        break;
      case 'A':
        if (g.again) plotgrid();
        break;
      case 'B':
      case 'L':
      case 'F':
        option_variable(c);
        break;
      case 'N':
        option_count();
        break;
      case 'P':
        option_prior();
        break;
      default:
        break;
    }
  }
}

}  // namespace zolka
