#include "detect/orbits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/format.h"
#include "core/print.h"
#include "core/state.h"
#include "core/summary_files.h"
#include "core/text.h"
#include "lightcurve/files.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {

constexpr float orbmin = -1;    // log10 a/R_E of the first orbit radius
constexpr float orbmax = 2;     // log10 a/R_E of the last orbit radius
constexpr float plogmin = -10;  // log10 P(det | a) given for P = 0
constexpr double pmin = 1e-10;  // P(det | a) below which the log is plogmin
const float extra_thresholds[] = {100, 50, 25};

// Bin edges of a log10 u grid: log10 edges (for the comparisons with log10 a)
// and their separations (for the square roots).
struct Edges {
  std::vector<double> lo, hi;    // log10 u of the lower and upper edge of each bin
  std::vector<double> ulo, uhi;  // 10^lo, 10^hi
};

Edges bin_edges(int n, const float* logu) {
  Edges e;
  e.lo.resize(n);
  e.hi.resize(n);
  e.ulo.resize(n);
  e.uhi.resize(n);
  const double h1 = n > 1 ? 0.5 * (double(logu[1]) - logu[0]) : 0.0;
  const double hn = n > 1 ? 0.5 * (double(logu[n - 1]) - logu[n - 2]) : 0.0;
  for (int i = 0; i < n; ++i) {
    e.lo[i] = i == 0 ? logu[0] - h1 : 0.5 * (double(logu[i - 1]) + logu[i]);
    e.hi[i] = i == n - 1 ? logu[n - 1] + hn : 0.5 * (double(logu[i]) + logu[i + 1]);
    e.ulo[i] = std::pow(10.0, e.lo[i]);
    e.uhi[i] = std::pow(10.0, e.hi[i]);
  }
  return e;
}

// sqrt(1 - (u/a)^2): the chance that the projected separation exceeds u.
double beyond(double u, double a) {
  const double r = u / a;
  return std::sqrt(std::max(1 - r * r, 0.0));
}

// The bin probabilities of ranorb_u for orbit radius a from precomputed edges.
void bin_probs(const Edges& e, int n, float* p, float a) {
  const double la = std::log10(double(a));
  for (int i = 0; i < n; ++i) {
    const double lo = e.lo[i] - la, hi = e.hi[i] - la;
    double v = 0;
    if (lo < 0) v = hi > 0 ? beyond(e.ulo[i], a) : beyond(e.ulo[i], a) - beyond(e.uhi[i], a);
    p[i] = static_cast<float>(v);
  }
}

}  // namespace

void ranorb_u(int n, const float* logu, float* p, float a) {
  if (n < 1) return;
  bin_probs(bin_edges(n, logu), n, p, a);
}

void ranorb(int nx, int ny, const float* x, const float* y, float* p, float a) {
  if (nx < 1 || ny < 1) return;
  const float dx = std::fabs(x[nx - 1] - x[0]) / static_cast<float>(std::max(nx - 1, 1));
  const float dy = std::fabs(y[ny - 1] - y[0]) / static_cast<float>(std::max(ny - 1, 1));
  const double g = double(dx) * dy;
  const double h = std::min(0.5 * double(a), std::sqrt(g));
  // The projected density D(s) = 1/(2 pi a sqrt(a^2 - s^2)) diverges at the
  // rim s = a, where a pixel's centre says little of what falls in it. Each
  // pixel takes D averaged over the radii r - h .. r + h instead:
  //   Dh(r) = (asin(min(r + h, a)/a) - asin((r - h)/a)) / (2 pi a 2h),
  // with D(-s) = D(s) for the pixels within h of the star. Dh is finite and
  // continuous, it is D to better than 1 % a few h inside the rim, and it
  // falls to 0 at r = a + h. The average over a window symmetric about r
  // keeps the integral of 2 pi r D: the smoothed orbit still holds all of
  // its probability (a plain cut-off at the rim would lose the share
  // sqrt(1 - (1 - h/a)^2) there, about sqrt(2h/a)).
  const double scale = g / (twopi * double(a) * 2 * h);
  double sum = 0;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const double r = std::sqrt(double(x[i]) * x[i] + double(y[j]) * y[j]);
      double v = 0;
      if (h > 0 && r < a + h)
        v = scale * (std::asin(std::min(r + h, double(a)) / a) - std::asin((r - h) / a));
      p[j * nx + i] = static_cast<float>(v);
      sum += v;
    }
  }
  // What the pixels sum to differs from 1 only by the sampling of the
  // density at their centres (a per cent on a grid of ten pixels across the
  // orbit); an orbit inside the grid is scaled to sum to 1 exactly.
  const bool inside = a < std::fabs(x[0]) && a < std::fabs(x[nx - 1]) && a < std::fabs(y[0]) &&
                      a < std::fabs(y[ny - 1]);
  if (inside && sum > 0)
    for (int k = 0; k < nx * ny; ++k) p[k] = static_cast<float>(p[k] / sum);
}

void cumap(float cthresh) {
  ProgramState& s = state();
  const int nu = s.nup, na = s.nap;
  say("cumap ****************", nu);
  s.pdet_u.assign(nu, 0);
  s.p_u.assign(nu, 0);
  if (nu < 1 || s.c_ua.ni() < nu || s.c_ua.nj() < na) return;
  for (int k = 1; k <= nu; ++k) {
    int n = 0;
    for (int j = 1; j <= na; ++j)
      if (s.c_ua(k, j) >= cthresh) ++n;
    s.pdet_u(k) = static_cast<float>(n) / static_cast<float>(std::max(na, 1));
  }
  // w_l = S_(l-1) - S_l with S_l = sqrt(1 - (u_l/a)^2) inside the orbit, 0
  // beyond it, S_0 = 1: the chance of a projected separation between u_(l-1)
  // and u_l.
  std::vector<double> u(nu);
  for (int l = 1; l <= nu; ++l) u[l - 1] = std::pow(10.0, double(s.ulog_u(l)));
  for (int k = 1; k <= nu; ++k) {
    const double a = u[k - 1];
    double prev = 1, wsum = 0, psum = 0;
    for (int l = 1; l <= nu; ++l) {
      const double sl = u[l - 1] < a ? beyond(u[l - 1], a) : 0.0;
      const double w = std::max(prev - sl, 0.0);
      wsum += w;
      psum += s.pdet_u(l) * w;
      prev = sl;
    }
    s.p_u(k) = wsum > 0 ? static_cast<float>(psum / wsum) : 0.0f;
  }
}

void pthresholds() {
  ProgramState& s = state();
  s.nthresh = 1;
  s.thresh(1) = s.delchi2;
  for (float t : extra_thresholds)
    if (t != s.delchi2 && s.nthresh < maxthresh) s.thresh(++s.nthresh) = t;
}

std::string plogname() {
  std::string name = filenameq(state().qpl) + ".plog";
  nospace(name);
  return name;
}

void pdeta() {
  ProgramState& s = state();
  const int nu = s.nup, na = s.nap, nk = s.nthresh;
  s.orblog.assign(norbit, 0);
  s.prob_a.assign(norbit, 0);
  s.plog_a.assign(norbit, plogmin);
  for (int k = 1; k <= nk; ++k) {
    Vec1<float>& col = s.plot(k);
    if (col.size() < norbit) col.resize(norbit);
    std::fill(col.data(), col.data() + norbit, plogmin);
  }
  for (int i = 1; i <= norbit; ++i)
    s.orblog(i) =
        orbmin + static_cast<float>(i - 1) / static_cast<float>(norbit - 1) * (orbmax - orbmin);
  for (int k = 1; k <= maxthresh; ++k) s.pre_k(k) = s.pmean_k(k) = 0;
  const bool have = nu >= 1 && na >= 1 && s.c_ua.ni() >= nu && s.c_ua.nj() >= na;
  if (!have || nk < 1) return;

  // Azimuths beyond each threshold at every separation: one pass over the map.
  s.ndet_uk.resize(nu, nk, 0);
  const float ref = s.chi2fit;
  for (int j = 1; j <= na; ++j) {
    const float* row = &s.c_ua(1, j);
    for (int k = 1; k <= nk; ++k) {
      const float t = s.thresh(k);
      int* nd = &s.ndet_uk(1, k);
      for (int m = 0; m < nu; ++m) nd[m] += std::fabs(row[m] - ref) > t;
    }
  }

  // Each radius: the separation distribution once, then every threshold.
  const Edges e = bin_edges(nu, s.ulog_u.data());
  s.p_u.resize(nu);
  std::vector<double> total(nk, 0.0);
  std::vector<bool> found(nk, false);
  for (int i = 1; i <= norbit; ++i) {
    const float a = std::pow(10.0f, s.orblog(i));
    bin_probs(e, nu, s.p_u.data(), a);
    const bool unit = i > 1 && s.orblog(i) > 0 && s.orblog(i - 1) < 0;
    for (int k = 1; k <= nk; ++k) {
      const int* nd = &s.ndet_uk(1, k);
      double p = 0;
      for (int m = 0; m < nu; ++m) p += double(s.p_u.data()[m]) * nd[m];
      p /= na;
      total[k - 1] += p;
      const float lp = static_cast<float>(std::log10(std::max(p, pmin)));
      s.plot(k)(i) = lp;
      if (unit && !found[k - 1]) {
        s.pre_k(k) = static_cast<float>(p);
        found[k - 1] = true;
      }
      if (k == 1) {
        s.prob_a(i) = static_cast<float>(p);
        s.plog_a(i) = lp;
      }
    }
  }
  for (int k = 1; k <= nk; ++k) s.pmean_k(k) = static_cast<float>(total[k - 1] / norbit);
}

void plogline(int k) {
  const ProgramState& s = state();
  const float pm = s.pmean_k(k);
  const std::string line =
      format("(1x,a,i4,f10.5,f10.6,f10.6,f10.3)",
             {std::string_view(trimmed(s.datfile)), static_cast<long long>(nint(s.thresh(k))),
              s.qpl, s.pre_k(k), pm, std::log10(pm)});
  summary_line(22, line);
}

void plogfile(const std::string& name) {
  ProgramState& s = state();
  say("Detection probability logged on unit", 22);
  say("Probability output file : ", name);
  const std::string up = upcase(std::string(trimmed(name)));
  if (up.empty() || up == "NONE") {
    say("ASCII output skipped.");
    return;
  }
  const int nk = s.nthresh;
  std::vector<const float*> cols;
  cols.push_back(s.orblog.data());
  for (int k = 1; k <= nk; ++k) cols.push_back(s.plot(k).data());
  if (s.dumpcolumns)
    s.dumpcolumns(std::string(trimmed(name)), nk + 1, norbit, cols.data());
  else
    diag("** ERROR no column writer: ", name, " not written.");
}

}  // namespace zolka
