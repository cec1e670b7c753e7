#include "detect/hone.h"

#include <algorithm>
#include <cmath>

#include "core/interrupt.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "detect/orbits.h"
#include "fit/fit_drivers.h"
#include "fit/parameter_listing.h"
#include "lens/planet_geometry.h"
#include "lens/point_images.h"
#include "model/stacks.h"
#include "numeric/angles.h"
#include "numeric/clock.h"
#include "numeric/rounding.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

constexpr int refpar = 5;             // parameters of the no-planet reference fit
constexpr int maxhone = 9;            // most parameters refitted at a candidate
constexpr int lenspar = 7;            // leading parameters that are not the planet's
constexpr float refit_share = 0.02f;  // refit when chi-square moves by this share of delchi2

// The candidate line: count, pixel, planet, its map chi-square, the gain over
// the no-planet fit and the depth below the neighbours.
void candidate(int k, int i, int j, float chi2, float gain, float depth) {
  const ProgramState& s = state();
  say(k, i, j, " x", s.xpl, " y", s.ypl, " -2lnL", chi2, " DChi2", gain, depth);
  showpar();
}

}  // namespace

void hone() {
  ProgramState& s = state();
  say("hone( ", "UA", " ) ****************");
  if (s.ndata < 1) {
    diag("** WARNING hone: no data to fit.  :((((");
    return;
  }
  xcalc();
  lcalc(s.ndata, s.x_t.data(), s.y0);
  say("GRID SCAN ON PLANET POSITION FOR Q=", s.qpl);
  if (!gridbox("UA")) return;
  chi2map("UA");
  const int nu = s.nup, na = s.nap;
  if (nu < 1 || na < 1 || s.c_ua.ni() != nu || s.c_ua.nj() != na) {
    diag("** ERROR hone: no u,a map to hone.  :((((");
    return;
  }

  say("HONE THE 2-LENS FIT FOR Q=", s.qpl);
  saveplanet();
  const int npfit_user = s.npfit;
  noplanet();
  s.npfit = refpar;
  int nits = 0;
  float bof = 0;
  fit1(nits, s.npfit, bof);
  // The candidates start from this save, the error model included (up to
  // seven parameters come back), so that none returns from an older save.
  savepar(lenspar);
  float chi2min = 0;
  int nd = 0;
  chi2calc(chi2min, nd);
  s.ndfit = s.ndata;
  say("WITH NO planet, parameters:", refpar, " bof:", bof);
  say("chi2min:", chi2min, "/(", s.ndata, "-", refpar,
      ")=", chi2min / static_cast<float>(std::max(s.ndata - refpar, 1)));
  s.chi2fit = chi2min;

  int ntw = maxhone;
  inqi("Parameters to tweak", maxhone, ntw);
  s.npfit = std::clamp(ntw, 0, maxhone);
  cpu();
  restoreplanet();

  int ibest = 1, jbest = 1, iworst = 1, jworst = 1;
  float cbest = s.c_ua(1, 1), cworst = s.c_ua(1, 1);
  int ncand = 0;
  float total = 0;
  const int every = std::max(na / 10, 1);
  for (int j = 1; j <= na; ++j) {
    const float alpha = s.ap_a(j);
    for (int i = 1; i <= nu; ++i) {
      check_interrupt();
      const float c = s.c_ua(i, j);
      const float gain = s.chi2fit - c;
      if (!(gain > s.delchi2)) continue;
      const float nbr = std::min({s.c_ua(std::max(i - 1, 1), j), s.c_ua(std::min(i + 1, nu), j),
                                  s.c_ua(i, std::max(j - 1, 1)), s.c_ua(i, std::min(j + 1, na))});
      const float depth = nbr - c;
      if (!(depth > 0)) continue;
      // A local minimum that beats the no-planet fit: fit the model there.
      setplua(std::pow(10.0f, s.ulog_u(i)), deg2rad(alpha));
      ++ncand;
      candidate(ncand, i, j, c, gain, depth);
      restorepar(std::min(s.npfit, lenspar));
      float chi2 = 0;
      chi2calc(chi2, nd);
      if (s.npfit > 0 && std::fabs(chi2 - s.chi2fit) / s.delchi2 > refit_share) {
        fit1(nits, s.npfit, bof);
        chi2calc(chi2, nd);
      }
      s.c_ua(i, j) = chi2;
      candidate(ncand, i, j, c, gain, depth);
      say("----------------------------------------");
      if (chi2 < cbest) {
        cbest = chi2;
        ibest = i;
        jbest = j;
      }
      if (chi2 > cworst) {
        cworst = chi2;
        iworst = i;
        jworst = j;
      }
    }
    // The honed row stands in the cache until the command is over.
    s.needcua = false;
    const float rowcpu = cpu();
    total += rowcpu;
    const float left = static_cast<float>(na - j);
    const float e1 = rowcpu * left;
    const float e2 = total * left / static_cast<float>(j);
    if (j == 1 || j == na || j % every == 0) {
      float lo = 0, hi = 0;
      mnmx(nu, &s.c_ua(1, j), lo, hi);
      say(j, na, s.ntweak, nu, alpha, lo, hi, " cpu:", nint(total), nint(e2), nint(e1));
    }
  }

  float cmin = 0, cmax = 0;
  mnmx(nu * na, s.c_ua.data(), cmin, cmax);
  const int n = std::max(npfit_user, s.npfit) + 2;
  say("WITH planet, parameters:", n);
  say("chi2min:", cmin, s.ndata, n, cmin / static_cast<float>(std::max(s.ndata - n, 1)));

  const float ubest = std::pow(10.0f, s.ulog_u(ibest));
  const float abest = s.ap_a(jbest);
  float xbest = 0, ybest = 0;
  ua2xy(ubest, deg2rad(abest), xbest, ybest);
  say(" best ua:", ubest, abest, " DelChi2:", cbest - s.chi2fit);
  say(" best xy:", xbest, ybest);

  s.dchi2fit = s.chi2fit - cbest;
  s.smag0fit = s.smag0;
  s.hjd0fit = s.hjd0;
  s.tefit = s.te;
  s.a0fit = s.a0;
  s.y0fit = s.y0;
  s.upl = ubest;
  s.xplfit = xbest;
  s.yplfit = ybest;
  s.qplfit = s.qpl;
  say("worst ua:", s.ulog_u(iworst), s.ap_a(jworst), " DelChi2:", cworst - s.chi2fit);

  cumap(s.chi2fit + s.delchi2);
  int kr = 1, ka = 1;
  for (int k = 2; k <= nu; ++k) {
    if (s.pdet_u(k) > s.pdet_u(kr)) kr = k;
    if (s.p_u(k) > s.p_u(ka)) ka = k;
  }
  say("Prob(det|r)=", s.pdet_u(kr), " at r/Re=", std::pow(10.0f, s.ulog_u(kr)));
  say("Prob(det|a)=", s.p_u(ka), " at a/Re=", std::pow(10.0f, s.ulog_u(ka)));

  restoreplanet();
  s.npfit = npfit_user;
  cmapsummary(20);
}

}  // namespace zolka
