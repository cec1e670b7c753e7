/*
 * Checks the points of one newly read site, held at n0 + 1 .. n0 + n. validpoints drops points
 * with a bad time, error bar or magnitude and packs the rest down. fulltimes lengthens short
 * times, and fartimes warns of times far from the bulk of the site. timeorder sorts the site by
 * time when any time runs backwards. Each function touches only the range it is given, so other
 * sites' points stay put.
 */
#include "lightcurve/validation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/print.h"
#include "core/state.h"
#include "lightcurve/store.h"
#include "numeric/sort.h"

namespace zolka {

namespace {

constexpr int maxpass = 3;      // passes of the time-ordering check
constexpr int maxfarlines = 5;  // far times reported one by one

// Copies the measured columns of store point i into store point j.
void moverow(ProgramState& s, int i, int j) {
  s.hjd_t(j) = s.hjd_t(i);
  s.datmag_t(j) = s.datmag_t(i);
  s.sigmag_t(j) = s.sigmag_t(i);
  s.see_t(j) = s.see_t(i);
  s.sky_t(j) = s.sky_t(i);
  s.dwell_t(j) = s.dwell_t(i);
  s.air_t(j) = s.air_t(i);
  s.code_t(j) = s.code_t(i);
}

// Sorts points n0 + 1 .. n0 + n by time through the holding columns (hold_t
// and plot1 .. plot7), checking the sort's order.
void sortpoints(int n0, int n) {
  // The holding copy is needed because writing the sorted order back in place would overwrite
  // points not yet read. hold and cols pair up by position.
  ProgramState& s = state();
  Vec1<float>* hold[] = {&s.plot(1), &s.plot(2), &s.plot(3), &s.plot(4),
                         &s.plot(5), &s.plot(6), &s.plot(7)};
  Vec1<float>* cols[] = {&s.datmag_t, &s.sigmag_t, &s.see_t, &s.sky_t,
                         &s.dwell_t,  &s.air_t,    &s.code_t};
  for (int k = 1; k <= n; ++k) {
    s.hold_t(k) = s.hjd_t(n0 + k);
    for (int c = 0; c < 7; ++c) (*hold[c])(k) = (*cols[c])(n0 + k);
  }
  // i_t(k) is the holding index of the k-th smallest time; both the check and the write-back read
  // through it.
  quicksort8(n, s.hold_t.data(), s.i_t.data());

  int nbad = 0;
  for (int j = 1; j < n; ++j) {
    const double a = s.hold_t(s.i_t(j));
    const double b = s.hold_t(s.i_t(j + 1));
    if (a > b) {
      ++nbad;
      say(j, a, " not < ", b, " :((");
    }
  }
  // Any inversion left after the sort ends the program.
  if (nbad > 0) {
    diag("** TIMES OUT OF ORDER", nbad);
    diag("quicksort8 failed.  :((.");
    die();
  }
  say("quicksort8 results verified.");

  for (int k = 1; k <= n; ++k) {
    const int from = s.i_t(k);
    s.hjd_t(n0 + k) = s.hold_t(from);
    for (int c = 0; c < 7; ++c) (*cols[c])(n0 + k) = (*hold[c])(from);
  }
  say("re-order", n, " times.", s.hold_t(1), s.hold_t(n));
}

}  // namespace

int validpoints(int n0, int n) {
  ProgramState& s = state();
  int kept = 0, nbaderr = 0, nbadhjd = 0, nbadmag = 0;
  for (int k = 1; k <= n; ++k) {
    const int i = n0 + k;
    const bool goodhjd = s.hjd_t(i) > 0 && s.hjd_t(i) <= maxhjd;
    const bool gooderr = s.sigmag_t(i) > 0 && s.sigmag_t(i) <= maxsigmag;
    const bool goodmag = std::fabs(s.datmag_t(i)) <= maxabsmag;
    // Point k moves to n0 + kept, never above itself, so unread points are not overwritten. A NaN
    // fails every test and is rejected.
    if (goodhjd && gooderr && goodmag) {
      ++kept;
      if (n0 + kept != i) moverow(s, i, n0 + kept);
      continue;
    }
    // A point with several faults counts under each, so the counts can add up to more than the
    // rejected total.
    if (!gooderr) {
      ++nbaderr;
      diag("** INVALID ERROR BAR :((((.");
    }
    if (!goodhjd) {
      ++nbadhjd;
      diag("** INVALID HJD       :((((.");
    }
    if (!goodmag) {
      ++nbadmag;
      diag("** INVALID MAGNITUDE :((((.");
    }
    say(i, " hjd", s.hjd_t(i), " mag", s.datmag_t(i), " +-", s.sigmag_t(i));
  }
  if (kept == n) {
    diag("** All ", n, " data points accepted :)");
  } else {
    if (nbadmag > 0)
      diag("** Invalid error bars:", nbaderr, " Invalid HJD:", nbadhjd, " Invalid mag:", nbadmag);
    else
      diag("** Invalid error bars:", nbaderr, " Invalid HJD:", nbadhjd);
    diag("** Rejected data:", n - kept, " Ndat=", n, "=>", kept);
  }
  return kept;
}

void fulltimes(int n0, int n) {
  ProgramState& s = state();
  for (int i = n0 + 1; i <= n0 + n; ++i)
    if (s.hjd_t(i) < jdshort) s.hjd_t(i) += jdoffset;
}

void bulkrange(int n, const double* t, double& lo, double& hi) {
  if (n < 1) {
    lo = hi = 0;
    return;
  }
  // Quantiles sit at index floor(p (n - 1)); for 101 points these are the 6th and 96th smallest
  // times. The range is widened on each side by farspan times their spread, but never by less than
  // farmin.
  std::vector<double> sorted(t, t + n);
  const auto at = [&](double p) {
    const auto k = static_cast<std::ptrdiff_t>(p * (n - 1));
    std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
    return sorted[static_cast<std::size_t>(k)];
  };
  const double q1 = at(0.05);
  const double q2 = at(0.95);
  const double margin = std::max(farspan * (q2 - q1), farmin);
  lo = q1 - margin;
  hi = q2 + margin;
}

int fartimes(int n0, int n) {
  ProgramState& s = state();
  double lo, hi;
  bulkrange(n, &s.hjd_t(n0 + 1), lo, hi);
  int nfar = 0;
  // Points are only counted and reported, not removed. After the fifth, only the total is printed.
  for (int i = n0 + 1; i <= n0 + n; ++i) {
    if (s.hjd_t(i) >= lo && s.hjd_t(i) <= hi) continue;
    if (++nfar <= maxfarlines)
      diag("** WARNING: HJD(", i, " ) =", s.hjd_t(i), " far from the other times of its site :(");
  }
  if (nfar > 0)
    diag("** WARNING:", nfar, " times outside", lo, " to", hi, "; left out of the initial guess.");
  return nfar;
}

void timeorder(int n0, int n) {
  ProgramState& s = state();
  for (int pass = 1; pass <= maxpass; ++pass) {
    int nident = 0, nrev = 0;
    if (n >= 1) {
      // Each time is compared with the largest before it, not with its neighbour: the times 5, 3,
      // 4 count two reversals.
      int iref = n0 + 1;  // the point with the largest time so far
      for (int i = n0 + 2; i <= n0 + n; ++i) {
        const double tref = s.hjd_t(iref);
        const double t = s.hjd_t(i);
        if (t == tref) {
          ++nident;
          say(" HJD(", iref, " ) =", tref, " HJD(", i, " ) =", t, " IDENTICAL TIMES   :((((  ");
        } else if (t < tref) {
          ++nrev;
          say(" HJD(", iref, " ) =", tref, " HJD(", i, " ) =", t, "    :((((  ", t - tref);
        } else {
          iref = i;
        }
      }
    }
    if (nrev == 0 && nident == 0) {
      diag("** HJD strictly increase.   :)");
      return;
    }
    diag("** WARNING: HJD NOT STRICTLY INCREASING.   :(");
    // Ties alone leave the order as it is; only reversals trigger a sort. After a sort the next
    // pass normally returns, and the program stops only when reversals are still found on the last
    // pass.
    if (nrev == 0) {
      say("Identical time pairs", nident);
      return;
    }
    say("Identical time pairs", nident, " reversed", nrev);
    sortpoints(n0, n);
    if (pass == maxpass) {
      diag("** ERROR - TIME ORDERING FAILED.    :(((");
      die();
    }
  }
}

}  // namespace zolka
