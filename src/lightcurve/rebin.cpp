#include "lightcurve/rebin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "lens/point_lens.h"
#include "model/photometry.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

constexpr double yeardays = 365.25;  // days per year of the age limit

// Scratch columns of the reports and of the bin times.
enum Column { allcol = 14, samplecol = 15 };

// x = (hjd - hjd0)/te of the current model.
float xof(const ProgramState& s, double hjd) {
  return static_cast<float>((hjd - s.hjd0) / s.te);
}

// The "avg" and "med" lines of a report against the fit magnitude.
void report_lines(const char* head, float avg, float rms, float med, float mad, float mfit) {
  say(head, avg, " rms", rms, " bias", avg - mfit);
  say("         med", med, " mad", mad, " bias", med - mfit);
}

// A mean over the points b .. e with the flux errors as weights (those with
// sigflx <= 0 left out); 0 when none has a positive error.
float weighted(const ProgramState& s, int b, int e, const float* v) {
  float avg = 0, sig = 0;
  optavg(e - b + 1, v, &s.sigflx_t(b), avg, sig);
  return avg;
}

// The end of the bin that starts at point b: the last point e >= b that the
// width w, the clip and the peak zone allow.
int bin_end(const ProgramState& s, int b, int i2, double w) {
  int e = b;
  if (!s.ok_t(b)) return e;
  // The site's last point (the newest) always stays a bin of its own.
  while (e < i2 - 1 && s.ok_t(e + 1) && s.hjd_t(e + 1) - s.hjd_t(b) < w) {
    // Points near the peak are never binned, whatever the first point allows.
    if (s.binte > 0 && std::fabs(xof(s, s.hjd_t(e + 1))) <= s.binte) break;
    ++e;
  }
  return e;
}

// Copies point j into slot k: the ten fields a point keeps when it moves.
void move_point(ProgramState& s, int j, int k) {
  s.loc_t(k) = s.loc_t(j);
  s.hjd_t(k) = s.hjd_t(j);
  s.dwell_t(k) = s.dwell_t(j);
  s.datflx_t(k) = s.datflx_t(j);
  s.datmag_t(k) = s.datmag_t(j);
  s.sigflx_t(k) = s.sigflx_t(j);
  s.sigmag_t(k) = s.sigmag_t(j);
  s.see_t(k) = s.see_t(j);
  s.sky_t(k) = s.sky_t(j);
  s.clip_t(k) = s.clip_t(j);
}

// Moves the sites after l down to follow it directly, each keeping its count.
void move_later_sites(ProgramState& s, int l) {
  int next = s.it2_l(l) + 1;
  for (int j = l + 1; j <= s.nloc; ++j) {
    const int old1 = s.it1_l(j), old2 = s.it2_l(j);
    const int n = s.ndat_l(j);
    for (int k = 0; k < n; ++k) move_point(s, old1 + k, next + k);
    s.it1_l(j) = next;
    s.it2_l(j) = next + n - 1;
    say("Move Site", j, " (", old1, old2, " )=>(", s.it1_l(j), s.it2_l(j), " )", " ndat", n, " =>",
        n, " ", trimmed(s.site_l(j)));
    next += n;
  }
}

}  // namespace

BaselineStats baseline_report(int l, double agelimit, float xlimit, bool wholepercent,
                              int minsample) {
  ProgramState& s = state();
  BaselineStats r;
  const int i1 = s.it1_l(l), i2 = s.it2_l(l), n = s.ndat_l(l);
  const double last = s.hjd_t(i2);
  s.f0 = s.fs_l(l) + s.fb_l(l);
  r.mfit = tomag(s.f0);
  Vec1<float>& all = s.plot(allcol);
  Vec1<float>& sample = s.plot(samplecol);
  int nall = 0;
  for (int i = i1; i <= i2; ++i) {
    if (s.sigflx_t(i) > 0) all(++nall) = s.datmag_t(i);
    if (s.sigmag_t(i) > 0 && last - s.hjd_t(i) > agelimit && std::fabs(xof(s, s.hjd_t(i))) > xlimit)
      sample(++r.nbase) = s.datmag_t(i) - r.mfit;
  }
  if (nall > 0) {
    avgrms(nall, &all(1), r.avg, r.rms);
    medmad(nall, &all(1), r.med, r.mad);
  }
  if (r.nbase > 0) {
    avgrms(r.nbase, &sample(1), r.bavg, r.brms);
    medmad(r.nbase, &sample(1), r.bmed, r.bmad);
    r.bavg += r.mfit;
    r.bmed += r.mfit;
  }
  say("Site", l, " (", i1, i2, " )=", n, " ", trimmed(s.site_l(l)));
  const float pct = 100.0f * static_cast<float>(r.nbase) / static_cast<float>(std::max(n, 1));
  if (wholepercent)
    say("Baseline fit", r.mfit, " data:", r.nbase, " =", static_cast<int>(pct), " %");
  else
    say("Baseline fit", r.mfit, " data:", r.nbase, " =", pct, " %");
  report_lines("All data avg", r.avg, r.rms, r.med, r.mad, r.mfit);
  if (r.nbase >= minsample) report_lines("Baseline avg", r.bavg, r.brms, r.bmed, r.bmad, r.mfit);
  return r;
}

void lcrebin_l(int l) {
  ProgramState& s = state();
  s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
  say("** lcrebin(", l, s.binday, s.binyear, s.binte, " )");
  say("a0", s.a0, " t0", s.t0, " te", s.te, " t1/2", s.te * thalf(s.a0));
  if (l < 1 || l > s.nloc) {
    diag("** ERROR in lcrebin.  Site ", l, " outside 1 -", s.nloc);
    return;
  }
  const int i1 = s.it1_l(l), i2 = s.it2_l(l), n = s.ndat_l(l);
  say();
  say("site", l, " of", s.nloc, " first", i1, " last", i2, " ndat", n, " of", s.ndata);
  if (n <= 0) {
    diag("** WARNING: No data to rebin.");
    return;
  }
  say("Days/bin:", s.binday);
  if (s.binday <= 0) {
    diag("** WARNING: binday must be positive.");
    return;
  }

  const double last = s.hjd_t(i2);
  const double agelimit = s.binyear * yeardays;
  say("Age limit", s.binyear, " years");
  say("HJD range", s.hjd_t(i1), last, " years", (last - s.hjd_t(i1)) / yeardays);
  s.tfirst = static_cast<float>(s.hjd_t(i1) - s.mjd0);
  s.tlast = static_cast<float>(last - s.mjd0);
  say("X limit", s.binte, " t_E");
  say("X range", xof(s, s.hjd_t(i1)), xof(s, last));

  const BaselineStats st = baseline_report(l, agelimit, s.binte, true, 2);
  // The reference only sets the printed magnitude range; the clip is always
  // about the fit's baseline.
  float ref = st.med, dev = st.mad;
  if (st.nbase > 1 && st.bmad > 0) {
    ref = st.bmed;
    dev = st.bmad;
    say("Using Baseline med", ref, " mad", dev, " bias", ref - st.mfit);
  } else {
    say("Using All data med", ref, " mad", dev, " bias", ref - st.mfit);
  }
  say("npfit", s.npfit);
  if (s.npfit > 3 && ref - st.mfit > dev) {
    say("Bias too large.");
    say("Switch to baseline fit ", st.mfit, " mad", dev);
    ref = st.mfit;
  }

  say("Using baseline fit mag", st.mfit, " sigma clip", s.binsigclip);
  float fc = st.mfit, fcsig = 0;
  mag_to_flx(fc, fcsig);
  for (int i = i1; i <= i2; ++i)
    s.ok_t(i) =
        std::fabs(s.datflx_t(i) - fc) / std::sqrt(s.sigflx_t(i) * s.sigflx_t(i) + fcsig * fcsig) <
        s.binsigclip;
  say("Rebin mag range", ref - dev, ref + dev);
  say("      flx range", fc, fc);
  say("      outside", s.binte, " x t_E =", s.te * s.binte, " days.");
  say("      before", last - agelimit, " =", agelimit, " days.");

  Vec1<float>& offset = s.plot(samplecol);
  int k = i1, nbin = 0;
  for (int b = i1; b <= i2;) {
    const double age = last - s.hjd_t(b);
    double w = s.binday * std::clamp(age - agelimit, 0.0, 1.0);
    if (s.binte > 0) w *= std::clamp(std::fabs(xof(s, s.hjd_t(b))) - s.binte, 0.0f, 1.0f);
    const int e = bin_end(s, b, i2, w);
    const int m = e - b + 1;
    const double span = s.hjd_t(e) - s.hjd_t(b);
    const double tm = (s.hjd_t(b) + s.hjd_t(e)) / 2;
    // Times as 32-bit offsets from the middle keep the digits that matter.
    for (int i = b; i <= e; ++i) offset(i) = static_cast<float>(s.hjd_t(i) - tm);
    const double hjd = tm + weighted(s, b, e, &offset(b));
    float flx = 0, sigflx = 0;
    optavg(m, &s.datflx_t(b), &s.sigflx_t(b), flx, sigflx);
    const float see = weighted(s, b, e, &s.see_t(b));
    const float sky = weighted(s, b, e, &s.sky_t(b));
    float dwell = 0;
    for (int i = b; i <= e; ++i)
      if (s.sigflx_t(i) > 0) dwell += s.dwell_t(i);

    // Slot k never passes b: every point is read before it is overwritten.
    s.hjd_t(k) = hjd;
    s.dwell_t(k) = dwell;
    s.datflx_t(k) = flx;
    s.sigflx_t(k) = sigflx;
    s.see_t(k) = see;
    s.sky_t(k) = sky;
    s.clip_t(k) = 1;
    ++nbin;
    if (m > 1) {
      float mag = flx, sigmag = sigflx;
      flx_to_mag(mag, sigmag);
      std::string t = "bin";
      append_i(t, nbin);
      append(t, "(");
      append_i(t, b);
      append_i(t, e);
      append(t, ")=");
      append_i(t, m);
      append(t, "hjd");
      append_f(t, hjd - s.mjd0, "(f15.1)");
      append(t, "dt");
      append_f(t, span, "(f15.1)");
      append(t, "x");
      append_f(t, (hjd - s.hjd0) / s.te, "(f15.1)");
      append(t, "age");
      append_f(t, age, "(f15.1)");
      append(t, "mag");
      append_f(t, mag, "(f15.3)");
      append(t, "+/-");
      append_f(t, sigmag, "(f15.3)");
      say(t);
    }
    ++k;
    b = e + 1;
  }

  const int nnew = k - i1;
  say("Site", l, " (", i1, i2, " )=>(", i1, i1 + nnew - 1, " )", " ndat", n, " =>", nnew, " ",
      trimmed(s.site_l(l)), " scrunch",
      static_cast<float>(n) / static_cast<float>(std::max(nnew, 1)));
  s.ndat_l(l) = nnew;
  s.it2_l(l) = i1 + nnew - 1;
  if (s.ndat_l(l) != s.it2_l(l) - s.it1_l(l) + 1) {
    diag("** ERROR in lcrebin.", s.ndat_l(l), s.it2_l(l) - s.it1_l(l) + 1);
    die();
  }
  move_later_sites(s, l);
  const int total = s.it2_l(s.nloc);
  say("Total data", s.ndata, "=>", total, " scrunch",
      static_cast<float>(s.ndata) / static_cast<float>(std::max(total, 1)));
  s.ndata = total;
}

}  // namespace zolka
