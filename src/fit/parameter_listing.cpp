/*
 * Writes the model's parameters as text lines: showpar and showsitepar build caption lines from
 * the title helpers and send each to the console led by three blanks, while showsite and
 * showparsig print through say. shortparnames fills the name and value tables name_p and par_p
 * from the current model and site fluxes; showparsig then prints those tables with sig_p, so
 * shortparnames has to run before it for the names to match the values.
 */
#include "fit/parameter_listing.h"

#include <cmath>
#include <string>

#include "core/console.h"
#include "core/format.h"
#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "fit/captions.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {
// Listing lines are indented by three blanks.
void listline(const std::string& t) {
  console::line("   " + t);
}
}  // namespace

void showpar() {
  const ProgramState& s = state();
  std::string t;
  title_lens(t);
  title_rho(t);
  listline(t);

  t.clear();
  title_q(t);
  title_plpos(t);
  nogreek(t);
  noupdn(t);
  noeqbl(t);
  listline(t);

  showsitepar();

  t.clear();
  title_pr(t);
  noeqbl(t);
  listline(t);

  t = format("(a,f10.1,a,2f10.1)", {"DelChi2=", s.delchi2, " Clip", s.cliplo, s.cliphi});
  title_see(t);
  title_sky(t);
  noeqbl(t);
  listline(t);
}

void showsitepar() {
  for (int l = 1; l <= state().nloc; ++l) {
    std::string t;
    title_site(t, l);
    noeqbl(t);
    listline(t);
  }
}

void showsite() {
  const ProgramState& s = state();
  // With no current site (loc 0 or beyond nloc) nothing is printed at all.
  if (s.loc < 1 || s.loc > s.nloc) return;
  std::string t = "Site";
  append_i(t, s.loc);
  append(t, "D(m)=");
  append_n(t, s.diam, 2);
  append(t, "Lat(N)=");
  append_f(t, s.glat, "(f15.2)");
  append(t, "Lon(E)=");
  append_f(t, s.glon, "(f15.2)");
  append(t, "Hgt(m)=");
  append_i(t, nint(s.elev));
  append(t, "Ndat");
  append_i(t, s.ndat_l(s.loc));
  noeqbl(t);
  say(t);
  t.clear();
  title_site(t, s.loc);
  listline(t);
}

void shortparnames() {
  ProgramState& s = state();
  // Every position is blanked first, so positions that no put below reaches keep an empty name and
  // value 0.
  for (int k = 1; k <= maxpar; ++k) {
    s.name_p(k).clear();
    s.par_p(k) = 0;
  }
  const auto put = [&s](int k, const std::string& name, float value) {
    // Positions outside 1 .. maxpar are dropped, so kpar(6) = 0 (rho not in the covariance) adds
    // no entry.
    if (k < 1 || k > maxpar) return;
    s.name_p(k) = name;
    s.par_p(k) = value;
  };
  put(s.kpar(3), "t0", static_cast<float>(s.hjd0 - s.mjd0));
  put(s.kpar(4), "tE", s.te);
  put(s.kpar(5), "u0", s.y0);
  put(s.kpar(6), "rho", s.rho);
  // The site fluxes fill the last 2 nloc positions: with ncovdim 7 and nloc 2, first is 3, site 1
  // takes 4 and 5, site 2 takes 6 and 7.
  const int first = s.ncovdim - 2 * s.nloc;
  for (int l = 1; l <= s.nloc; ++l) {
    std::string site(trimmed(s.site_l(l)));
    if (site.empty()) site = std::to_string(l);
    std::string fs = "fs(" + site + ")";
    std::string f0 = "f0(" + site + ")";
    nospace(fs);
    nospace(f0);
    put(first + 2 * l - 1, fs, s.fs_l(l));
    // The second value of each pair is the site's total baseline flux, source plus blend.
    put(first + 2 * l, f0, s.fs_l(l) + s.fb_l(l));
  }
}

void showparsig() {
  const ProgramState& s = state();
  say("Parameters:", s.ncovdim);
  for (int i = 1; i <= s.ncovdim; ++i) say(i, " " + s.name_p(i), s.par_p(i), " +/-", s.sig_p(i));
  say();
  say("Peak magnification A0", s.a0, " +/-", s.siga0);
  say("Baseline magnitude m0", s.smag0, " +/-", s.sigm0);
}

}  // namespace zolka
