#include "detect/hone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/interrupt.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "detect/model_start.h"
#include "detect/orbits.h"
#include "fit/badness.h"
#include "fit/fit_drivers.h"
#include "fit/packing.h"
#include "fit/parameter_listing.h"
#include "fit/simplex.h"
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
constexpr int errpar = 6;             // first parameter of the error model
constexpr float refit_share = 0.02f;  // refit when chi-square moves by this share of delchi2

// A local minimum of the map that beats the no-planet fit: its pixel, map
// chi-square, gain over the no-planet fit and depth below its neighbours.
struct Candidate {
  int i, j;
  float chi2, gain, depth;
};

// The candidate line: count, pixel, planet, a -2 ln L (the map's chi-square
// before the refit, the refit's after), its gain over the no-planet fit and
// the depth below the neighbours.
void candidate(int k, const Candidate& c, float value, float gain) {
  const ProgramState& s = state();
  say(k, c.i, c.j, " x", s.xpl, " y", s.ypl, " -2lnL", value, " DChi2", gain, c.depth);
  showpar();
}

// -2 ln L of the model as a fit of n parameters evaluates it.
float badness_at(int n) {
  ProgramState& s = state();
  s.npfit = n;
  float bof = 0;
  int nd = 0, np = 0;
  badness(bof, nd, np);
  return bof;
}

// Fits the error model among the first n parameters (site 1's baseline
// noise and, from 7, its error-bar scale; the other sites' scales follow in
// every evaluation) with the lens and the planet held. A simplex that moves
// them too shrinks to the planet's anomaly, narrow in every lens and planet
// direction, and then stops on the valley in which the noise and the scale
// trade their share of the error bars, short of its minimum (on a simulated
// event by 10 in -2 ln L, with the scale 0.87 where it is 1.1). Restarted
// until a run gains nothing (at most maxrun runs); never ends worse than it
// began.
void fit_errors(int n) {
  ProgramState& s = state();
  s.npfit = n;
  const int ne = std::min(n, lenspar) - errpar + 1;
  if (ne < 1) return;
  std::array<float, maxslots> p{}, dp{};
  safe(p.data(), dp.data());
  constexpr int slot = errpar - 3;  // the noise's slot, counted from 0
  const Objective errors = [&p, ne](const float* x) {
    std::array<float, maxslots> v = p;
    std::copy(x, x + ne, v.begin() + slot);
    return abof(v.data());
  };
  const int nv = ne + 1;
  constexpr int maxrun = 5, iterations = 200;
  constexpr float ftol = 1e-6f;
  float bof = abof(p.data());
  for (int run = 1; run <= maxrun; ++run) {
    // Vertex j moves by the slot's step along slot j; the centroid is p.
    Mat1<float> simplex(nv, ne);
    Vec1<float> y(nv);
    std::array<float, 2> x{};
    for (int vx = 1; vx <= nv; ++vx) {
      for (int j = 1; j <= ne; ++j) {
        const int k = slot + j - 1;
        simplex(vx, j) = p[k] - dp[k] / static_cast<float>(nv) + (vx == j ? dp[k] : 0.0f);
        x[j - 1] = simplex(vx, j);
      }
      y(vx) = errors(x.data());
    }
    int its = iterations;
    amoeba(simplex, y, nv, ne, ne, ftol, errors, its);
    int best = 1;
    for (int vx = 2; vx <= nv; ++vx)
      if (y(vx) < y(best)) best = vx;
    const bool gained = y(best) < bof;
    if (gained) {
      bof = y(best);
      for (int j = 1; j <= ne; ++j) p[slot + j - 1] = simplex(best, j);
    }
    if (!gained) break;
  }
  abof(p.data());
}

// Refits n parameters of the model at a candidate, which holds the start
// with the planet placed, and returns its -2 ln L. With the error model
// among them the planet and lens go first with the error model held, then
// everything from there: freed at once, larger error bars can flatten the
// anomaly away before the planet reaches it (a simulated caustic crossing).
// Held first, though, the lens can settle where the freed error model then
// swallows the anomaly instead (OB03235's planet: 692 held first, 640 freed
// at once), so the refit also runs from the start with everything free and
// keeps the better. Each route ends with the error model alone. A refit that
// ends worse than its start gives the start back.
float refit(int n) {
  ProgramState& s = state();
  ModelStart at;
  at.take(s);
  const float before = badness_at(n);
  at.put(s);
  int nits = 0;
  float bof = 0;
  if (n >= errpar) {
    const HeldErrors held;
    fit1(nits, n, bof);
  }
  // The error model with the lens alone first, the planet where the first
  // fit put it: a simplex that moves the planet too leaves the error-bar
  // scale short of its minimum.
  if (n > lenspar) fit1(nits, lenspar, bof);
  fit1(nits, n, bof);
  // The error model last, alone: the fits before can leave it anywhere on
  // the valley of noise against scale.
  fit_errors(n);
  float after = badness_at(n);
  if (n >= errpar) {
    ModelStart staged;
    staged.take(s);
    at.put(s);
    fit1(nits, n, bof);
    fit_errors(n);
    const float direct = badness_at(n);
    if (direct < after)
      after = direct;
    else
      staged.put(s);
  }
  if (after <= before) return badness_at(n);
  at.put(s);
  return badness_at(n);
}

}  // namespace

void hone(HoneOrder order) {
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
  ntw = std::clamp(ntw, 0, maxhone);

  // The reference -2 ln L the candidates are measured against: the no-planet
  // model with as much of the error model free as theirs.
  ModelStart noplanetfit;
  noplanetfit.take(s);
  const int nref = std::min(ntw, lenspar);
  if (nref >= errpar) {
    fit1(nits, nref, bof);
    fit_errors(nref);
  }
  const float lref = badness_at(ntw);
  say("WITH NO planet, parameters:", std::max(nref, refpar), " -2lnL:", lref);
  ModelStart reference;
  reference.take(s);
  noplanetfit.put(s);

  // Every candidate starts from this whole state: the no-planet fit's lens,
  // every site's fluxes, blend and error model, with the user's planet mass.
  restoreplanet();
  s.npfit = ntw;
  ModelStart start;
  start.take(s);
  // A candidate whose planet changes next to nothing is not refitted: it
  // stands on the reference's lens and error model with its planet, so that
  // a planet that changes nothing comes out at lref, whatever error model
  // the user gave. Without the error model among the refitted parameters
  // the reference is the start.
  const bool refmodel = nref >= errpar;
  reference.planet = start.planet;
  cpu();

  // The candidates, chosen on the map as computed, before any is honed.
  std::vector<std::vector<Candidate>> rows(static_cast<std::size_t>(na));
  for (int j = 1; j <= na; ++j)
    for (int i = 1; i <= nu; ++i) {
      check_interrupt();
      const float c = s.c_ua(i, j);
      const float gain = s.chi2fit - c;
      if (!(gain > s.delchi2)) continue;
      const float nbr = std::min({s.c_ua(std::max(i - 1, 1), j), s.c_ua(std::min(i + 1, nu), j),
                                  s.c_ua(i, std::max(j - 1, 1)), s.c_ua(i, std::min(j + 1, na))});
      const float depth = nbr - c;
      if (depth > 0) rows[static_cast<std::size_t>(j - 1)].push_back({i, j, c, gain, depth});
    }
  if (order == HoneOrder::reversed) {
    std::reverse(rows.begin(), rows.end());
    for (auto& r : rows) std::reverse(r.begin(), r.end());
  }

  int ibest = 1, jbest = 1, iworst = 1, jworst = 1;
  float cbest = s.c_ua(1, 1), cworst = s.c_ua(1, 1);
  ModelStart best;  // the best candidate's refit
  bool found = false;
  float lbest = 0;
  int ncand = 0;
  float total = 0;
  const int every = std::max(na / 10, 1);
  for (int r = 1; r <= na; ++r) {
    const int j = order == HoneOrder::reversed ? na + 1 - r : r;
    const float alpha = s.ap_a(j);
    for (const Candidate& c : rows[static_cast<std::size_t>(r - 1)]) {
      start.put(s);
      setplua(std::pow(10.0f, s.ulog_u(c.i)), deg2rad(alpha));
      ++ncand;
      candidate(ncand, c, c.chi2, c.gain);
      float chi2 = 0;
      chi2calc(chi2, nd);
      float l = 0;
      if (ntw > 0 && std::fabs(chi2 - s.chi2fit) / s.delchi2 > refit_share) {
        l = refit(ntw);
      } else {
        if (refmodel) {
          reference.put(s);
          setplua(std::pow(10.0f, s.ulog_u(c.i)), deg2rad(alpha));
        }
        l = badness_at(ntw);
      }
      // The pixel takes the refit's gain in -2 ln L over the no-planet fit.
      const float honed = s.chi2fit + (l - lref);
      s.c_ua(c.i, c.j) = honed;
      candidate(ncand, c, l, lref - l);
      say("----------------------------------------");
      if (honed < cbest) {
        cbest = honed;
        ibest = c.i;
        jbest = c.j;
        best.take(s);
        lbest = l;
        found = true;
      }
      if (honed > cworst) {
        cworst = honed;
        iworst = c.i;
        jworst = c.j;
      }
    }
    // The honed row stands in the cache until the command is over.
    s.needcua = false;
    const float rowcpu = cpu();
    total += rowcpu;
    const float left = static_cast<float>(na - r);
    const float e1 = rowcpu * left;
    const float e2 = total * left / static_cast<float>(r);
    if (r == 1 || r == na || r % every == 0) {
      float lo = 0, hi = 0;
      mnmx(nu, &s.c_ua(1, j), lo, hi);
      say(j, na, s.ntweak, nu, alpha, lo, hi, " cpu:", nint(total), nint(e2), nint(e1));
    }
  }

  float cmin = 0, cmax = 0;
  mnmx(nu * na, s.c_ua.data(), cmin, cmax);
  // The planet's two coordinates count once: fitted among the tweaked
  // parameters or chosen by the map.
  const int n = std::min(ntw + 2, maxhone);
  say("WITH planet, parameters:", n);
  say("chi2min:", cmin, s.ndata, n, cmin / static_cast<float>(std::max(s.ndata - n, 1)));

  // The best candidate's planet as its refit left it; without one, pixel 1.
  float ubest = std::pow(10.0f, s.ulog_u(ibest)), abest = s.ap_a(jbest);
  float xbest = 0, ybest = 0;
  if (found) {
    xbest = best.planet.xpl;
    ybest = best.planet.ypl;
    float a = 0;
    xy2ua(xbest, ybest, ubest, a);
    abest = xy2deg(xbest, ybest);
  } else {
    ua2xy(ubest, deg2rad(abest), xbest, ybest);
  }
  say(" best ua:", ubest, abest, " DelChi2:", s.chi2fit - cbest);
  say(" best xy:", xbest, ybest);

  // The model left behind is what honing found: the best candidate's refit
  // with its planet when it beats the no-planet fit by the threshold, else
  // the no-planet fit with the user's planet.
  const bool planet = found && lref - lbest > s.delchi2;
  (planet ? best : start).put(s);
  s.dchi2fit = s.chi2fit - cbest;
  const ModelState& lens = found ? best.model : start.model;
  s.smag0fit = lens.smag0;
  s.hjd0fit = lens.hjd0;
  s.tefit = lens.te;
  s.a0fit = lens.a0;
  s.y0fit = lens.y0;
  s.xplfit = xbest;
  s.yplfit = ybest;
  s.qplfit = s.qpl;
  say("worst ua:", s.ulog_u(iworst), s.ap_a(jworst), " DelChi2:", s.chi2fit - cworst);

  cumap(s.chi2fit + s.delchi2);
  int kr = 1, ka = 1;
  for (int k = 2; k <= nu; ++k) {
    if (s.pdet_u(k) > s.pdet_u(kr)) kr = k;
    if (s.p_u(k) > s.p_u(ka)) ka = k;
  }
  say("Prob(det|r)=", s.pdet_u(kr), " at r/Re=", std::pow(10.0f, s.ulog_u(kr)));
  say("Prob(det|a)=", s.p_u(ka), " at a/Re=", std::pow(10.0f, s.ulog_u(ka)));

  // The honed values are no map: the u,a cache is dropped, so that nothing
  // (WUA, a later map) takes them for one.
  s.c_ua = Mat1<float>();
  s.needcua = true;
  say("The honed u,a values are not kept as a map: compute the map again to use or write it.");
  s.npfit = npfit_user;
  cmapsummary(20);
}

}  // namespace zolka
