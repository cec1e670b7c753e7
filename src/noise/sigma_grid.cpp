#include "noise/sigma_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/interrupt.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/text.h"
#include "fit/fit_drivers.h"
#include "fit/grid_forecast.h"
#include "model/current_site.h"
#include "model/stacks.h"
#include "noise/probability.h"
#include "numeric/clock.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {

constexpr int roughn = 21;              // suggested rough grid, points per axis
constexpr int finern = 51;              // suggested finer grid
constexpr float quarterdex = 0.60206f;  // log10 4: the log-log range below its top end
// Ranges may run either way and far out; only values whose squares (with the
// error bars and fluxes they multiply) would leave a 32-bit real are refused,
// since every cell's -2lnL would then be infinite and the map unusable.
constexpr float maxlogrange = 15;     // largest |log10 f| or |log10 sig0| a range may reach
constexpr float maxlinrange = 1e15f;  // largest f or sig0 a linear range may reach
constexpr float tinysig0 = 1e-10f;    // floor of sig0 before its logarithm, mag

const char* xlabel() {
  return state().sigmagrid.loglog ? " Log( f = error bar scale )" : " f = error bar scale";
}
const char* ylabel() {
  return state().sigmagrid.loglog ? " Log( sig0 = baseline rms )" : " sig0 = baseline rms";
}

// Model value of a grid coordinate: the coordinate itself, or 10^v on log axes.
float axisvalue(float v) {
  return state().sigmagrid.loglog ? std::pow(10.0f, v) : v;
}

void invalid() {
  diag("** INVALID REPLY. :(((.");
}

// CPU seconds of the fit just made; a clock too coarse to see it gives the
// rough figure of a hundredth of a second per point.
float fitcpu() {
  const float t = cpu();
  return t > 0 ? t : static_cast<float>(state().ndata) / 100;
}

// The two reference fits of the entry: sig0 fitted with f = 1, then both.
void entryfits() {
  ProgramState& s = state();
  SigmaGrid& g = s.sigmagrid;
  int nits = 0;
  float bof = 0;
  cpu();
  s.npfit = 6;
  s.erbscl = 1;
  stowsite(1);
  fit1(nits, s.npfit, bof);
  say("Fit-6:", bof, " sig0", s.sigmag0, " f", s.erbscl);
  g.sig06 = s.sigmag0;
  g.bof6 = bof;
  g.cpufit6 = fitcpu();
  say("cpu/fit", g.cpufit6);
  s.npfit = 7;
  fit1(nits, s.npfit, bof);
  say("Fit-7:", bof, " sig0", s.sigmag0, " f", s.erbscl);
  g.sig07 = s.sigmag0;
  g.f7 = s.erbscl;
  g.bof7 = bof;
  g.cpufit7 = fitcpu();
  say("cpu/fit", g.cpufit7);
}

void autoranges() {
  SigmaGrid& g = state().sigmagrid;
  if (g.loglog) {
    g.x1 = g.logx1;
    g.x2 = g.logx2;
    g.y1 = g.logy1;
    g.y2 = g.logy2;
  } else {
    g.x1 = g.linx1;
    g.x2 = g.linx2;
    g.y1 = g.liny1;
    g.y2 = g.liny2;
  }
}

void menu() {
  const SigmaGrid& g = state().sigmagrid;
  say("****************************************");
  say("Fit-6:", g.bof6, " sig0", g.sig06);
  say("Fit-7:", g.bof7, " sig0", g.sig07, " f", g.f7);
  say("Sigma grid options:");
  say(g.loglog ? " L ... Log-Log grid" : " L ... Linear grid");
  say(" N ... Nx Ny", g.nx, g.ny);
  say(" X ... X", g.x1, g.x2, xlabel());
  say(" Y ... Y", g.y1, g.y2, ylabel());
  if (g.loglog)
    say(" A ... Autorange X", g.logx1, g.logx2, " Y", g.logy1, g.logy2);
  else
    say(" A ... Autorange X", g.linx1, g.linx2, " Y", g.liny1, g.liny2);
  say(" G ... Go -- CPU guess:", nint(sigmaguess()), " s");
  say(" Q ... Quit");
}

void option_mode() {
  SigmaGrid& g = state().sigmagrid;
  int mode = g.loglog;
  inqi("Linear (0) or Log-Log (1) ", g.loglog, mode);
  if (mode < 0)
    invalid();
  else
    sigmamode(mode);
}

void option_range(char axis) {
  const SigmaGrid& g = state().sigmagrid;
  float a = axis == 'X' ? g.x1 : g.y1;
  float b = axis == 'X' ? g.x2 : g.y2;
  if (inq2r(axis == 'X' ? "X range" : "Y range", a, b) > 0) sigmarange(axis, a, b);
}

void option_counts() {
  SigmaGrid& g = state().sigmagrid;
  say("Rough grid Nx Ny", roughn, roughn, " Finer grid Nx Ny", finern, finern);
  int a = g.nx, b = g.ny;
  inq2i("Nx Ny", a, b);
  if (a > maxgrid || b > maxgrid) {
    diag("** GRID TOO LARGE: at most", maxgrid, " points per axis. :(((.");
    return;
  }
  if (a > 0) g.nx = a;
  if (b > 0) g.ny = b;
}

// The 2-D grid: every cell starts from the saved set (the entry model, then
// the best cell so far) and fits the lens with f and sig0 held.
void grid2d() {
  ProgramState& s = state();
  SigmaGrid& g = s.sigmagrid;
  const int nx = s.nx, ny = s.ny;
  const float guess = sigmaguess();
  int nits = 0;
  float bof = 0;
  int bestcell = 1;
  float total = 0;
  cpu();
  for (int j = 1; j <= ny; ++j) {
    for (int i = 1; i <= nx; ++i) {
      check_interrupt();
      const int cell = (j - 1) * nx + i;
      restorepar(g.nsave);
      s.sigmag0 = axisvalue(s.ploty(j));
      s.erbscl = axisvalue(s.plotx(i));
      stowsite(1);
      s.npfit = 5;
      fit1(nits, s.npfit, bof);
      s.pic1(cell) = bof;
      // A cell whose fit failed (not finite) never stays the best.
      if (cell == 1 || bof < g.best || !std::isfinite(g.best)) {
        g.best = bof;
        bestcell = cell;
        g.nsave = 7;
        savepar(g.nsave);
      }
      say(j, " sig0", s.sigmag0, " f", s.erbscl, " -2lnL", g.best,
          nint(100.0f * static_cast<float>(cell) / static_cast<float>(nx * ny)), " %");
    }
    restorepar(g.nsave);
    g.ibest = (bestcell - 1) % nx + 1;
    g.jbest = (bestcell - 1) / nx + 1;
    total += cpu();
    say(j, ny, " -2lnL", g.best, " f", axisvalue(s.plotx(g.ibest)), " sig0",
        axisvalue(s.ploty(g.jbest)), " cpu:", nint(total),
        nint(static_cast<float>(ny - j) * total / static_cast<float>(j)));
  }
  const int nmax = std::max(nx, ny);
  say("2-D grid cpu", nint(total), "/", nmax, " =", total / static_cast<float>(nmax));
  g.cpugrid = total;
  // A grid too quick for the clock says nothing about the calibration (and a
  // zero factor would stay zero for good).
  if (guess > 0 && total > 0) g.cpufac *= total / guess;
}

// The scan over f: sig0 fitted at every f, each fit going on from the last.
void scan1d() {
  ProgramState& s = state();
  SigmaGrid& g = s.sigmagrid;
  const int nx = s.nx;
  Vec1<float>& sig0 = s.plot(3);
  Vec1<float>& bofs = s.plot(4);
  if (sig0.size() < nx) sig0.resize(nx);
  if (bofs.size() < nx) bofs.resize(nx);
  int nits = 0;
  float bof = 0;
  float total = 0;
  g.ibest1 = 1;
  cpu();
  for (int i = 1; i <= nx; ++i) {
    check_interrupt();
    s.erbscl = axisvalue(s.plotx(i));
    stowsite(1);
    s.npfit = 6;
    fit1(nits, s.npfit, bof);
    bofs(i) = bof;
    sig0(i) = g.loglog ? std::log10(std::max(s.sigmag0, tinysig0)) : s.sigmag0;
    if (bof < bofs(g.ibest1)) g.ibest1 = i;
    if (bof < g.best) {
      g.best = bof;
      savepar(g.nsave);
    }
    total += cpu();
    say(i, nx, " -2lnL", bof, " f", s.erbscl, " sig0", s.sigmag0,
        " cpu:", nint(static_cast<float>(nx - i) * total / static_cast<float>(i)));
  }
}

// Three full fits from the best point found; the best of everything stays.
void finalfits() {
  ProgramState& s = state();
  SigmaGrid& g = s.sigmagrid;
  int nits = 0;
  float bof = 0;
  say("----------------------------");
  restorepar(g.nsave);
  say("grid best", g.best, " sig0", s.sigmag0, " f", s.erbscl);
  for (int k = 1; k <= 3; ++k) {
    check_interrupt();
    s.npfit = 7;
    fit1(nits, s.npfit, bof);
    say("Fit-7:", bof, " sig0", s.sigmag0, " f", s.erbscl);
    if (bof < g.best) {
      g.best = bof;
      savepar(g.nsave);
    }
    say("fit7 best", g.best, " sig0", s.sigmag0, " f", s.erbscl);
  }
  restorepar(g.nsave);
  fitsummary(20);
}

}  // namespace

float round3(float v) {
  return static_cast<float>(nint(3 * v)) / 3;
}

void sigmaautorange() {
  SigmaGrid& g = state().sigmagrid;
  g.linx1 = 0;
  g.linx2 = 2 * std::max(1.0f, g.f7);
  g.liny1 = 0;
  g.liny2 = 2 * std::max({0.05f, g.sig06, g.sig07});
  say("Linear grid auto-range:");
  say("X", g.linx1, g.linx2, " f = error bar scale");
  say("Y", g.liny1, g.liny2, " sig0 = baseline rms");
  // Each end on a third of a decade, then half a decade wider.
  g.logx1 = round3(std::log10(std::min(1.0f, g.f7))) - 0.5f;
  g.logx2 = round3(std::log10(std::max(1.0f, g.f7))) + 0.5f;
  g.logy1 = round3(std::log10(std::max(1e-5f, g.sig07))) - 0.5f;
  g.logy2 = round3(std::log10(std::max(0.01f, g.sig06))) + 0.5f;
  say("Log-Log grid auto-range:");
  say("X", g.logx1, g.logx2, " Log( f = error bar scale )");
  say("Y", g.logy1, g.logy2, " Log( sig0 = baseline rms )");
}

void sigmamode(int mode) {
  SigmaGrid& g = state().sigmagrid;
  const int loglog = mode >= 1 ? 1 : 0;
  if (loglog == g.loglog) return;
  g.loglog = loglog;
  if (loglog == 0) {
    for (float* v : {&g.x1, &g.x2, &g.y1, &g.y2}) *v = std::pow(10.0f, *v);
  } else {
    // A linear range starts at 0: on log axes take the top factor of 4.
    g.x2 = std::log10(std::max(2.0f, g.x2));
    g.x1 = g.x2 - quarterdex;
    g.y2 = std::log10(std::max(g.y2, tinysig0));
    g.y1 = g.y2 - quarterdex;
  }
}

bool sigmarange(char axis, float a, float b) {
  SigmaGrid& g = state().sigmagrid;
  float& lo = axis == 'X' ? g.x1 : g.y1;
  float& hi = axis == 'X' ? g.x2 : g.y2;
  float nlo = a, nhi = b;
  bool ok = false;
  if (g.loglog) {
    // Both ends taken, in either order.
    if (nhi == nlo) nhi = nlo + 0.5f;
    ok = std::fabs(nlo) <= maxlogrange && std::fabs(nhi) <= maxlogrange;
  } else {
    // The minimum at least 0; a maximum not above it keeps the old one, which
    // may leave the range reversed. A range of one value has no cells apart.
    nlo = std::max(0.0f, a);
    nhi = b > nlo ? b : hi;
    ok = nhi != nlo && nlo <= maxlinrange && nhi <= maxlinrange;
  }
  if (!ok) {
    invalid();
    return false;
  }
  lo = nlo;
  hi = nhi;
  return true;
}

void sigmaaxes() {
  ProgramState& s = state();
  const SigmaGrid& g = s.sigmagrid;
  s.nx = g.nx;
  s.ny = g.ny;
  s.plotx.resize(s.nx);
  s.ploty.resize(s.ny);
  for (int i = 1; i <= s.nx; ++i)
    s.plotx(i) = g.x1 + (static_cast<float>(i) - 0.5f) / static_cast<float>(std::max(s.nx, 1)) *
                            (g.x2 - g.x1);
  for (int j = 1; j <= s.ny; ++j)
    s.ploty(j) = g.y1 + (static_cast<float>(j) - 0.5f) / static_cast<float>(std::max(s.ny, 1)) *
                            (g.y2 - g.y1);
  // The other grids' per-cell arrays follow the new shape, so none of them
  // is read beyond its end.
  s.pic1.assign(s.nx * s.ny, 0);
  s.pic2.assign(s.nx * s.ny, 0);
  s.pic3.assign(s.nx * s.ny, 0);
}

float sigmaguess() {
  const SigmaGrid& g = state().sigmagrid;
  return static_cast<float>(g.nx) * static_cast<float>(g.ny) * g.cpufit6 * g.cpufac;
}

void sigmarun() {
  ProgramState& s = state();
  const SigmaGrid& g = s.sigmagrid;
  say("************************************************");
  say(g.loglog ? " LogLog Grid Nx Ny" : " Linear Grid Nx Ny", g.nx, g.ny);
  say(" X", g.x1, g.x2, xlabel());
  say(" Y", g.y1, g.y2, ylabel());
  sigmaaxes();
  grid2d();
  scan1d();
  finalfits();
  for (int k = 1; k <= s.nx * s.ny; ++k) s.pic1(k) = relprob(g.best, s.pic1(k));
  for (int i = 1; i <= s.nx; ++i) s.plot(4)(i) = relprob(g.best, s.plot(4)(i));
}

void gridsigma() {
  ProgramState& s = state();
  SigmaGrid& g = s.sigmagrid;
  say("gridsigma ************", s.ndata);
  if (s.ndata < 1) return;
  // The grid works on site 1's error model through the current-site copies.
  if (s.loc != 1) setsite(1);
  fitsummary(20);
  g.nsave = s.npfit;
  savepar(g.nsave);
  say(g.nsave, " parameters saved.");
  entryfits();
  sigmaautorange();
  autoranges();
  for (;;) {
    menu();
    const std::string reply = upcase(inq("Sigma grid option ", ""));
    const char c = reply.empty() ? ' ' : reply[0];
    if (c == 'Q') {
      fitsummary(20);
      return;
    }
    switch (c) {
      case 'L':
        option_mode();
        break;
      case 'X':
      case 'Y':
        option_range(c);
        break;
      case 'A':
        autoranges();
        break;
      case 'N':
        option_counts();
        break;
      case 'G':
        // The grid, the scan over f and the three final fits.
        if (!gridforecast(static_cast<double>(g.nx) * g.ny + g.nx + 3, g.cpufit6 * g.cpufac)) break;
        sigmarun();
        if (s.sigmaplot) s.sigmaplot();
        break;
      default:
        diag("** Huh? Please try again. :(((.");
    }
  }
}

}  // namespace zolka
