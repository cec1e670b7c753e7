/*
 * Runs the baseline rebinning dialogue. Each pass prints every site's baseline report and the
 * menu, reads one reply, and then changes a setting, plots, picks the site range or rebins. The
 * settings live in the shared program state, so they keep their values between entries. The site
 * range is local and restarts at all sites on each entry. A rebin drops the cached maps, because
 * those were computed from the data as it was before.
 */
#include "shell/rebin_dialogue.h"

#include <algorithm>
#include <string>

#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/text.h"
#include "detect/map_cache.h"
#include "graphics/plot_menu.h"
#include "lightcurve/rebin.h"
#include "lightcurve/store.h"
#include "shell/edit_parameters.h"

namespace zolka {

namespace {

constexpr float fixedxlimit = 2;  // |x| beyond which the report's baseline sample lies

// A real reply that replaces setting v when it passes the test.
template <class Test>
void ask_setting(const char* prompt, float& v, Test ok) {
  // The reply starts at the current value. If ok refuses it, v is left as it was; for example,
  // Days/bin 0 fails v > 0.
  float reply = v;
  inqr(prompt, v, reply);
  if (ok(reply)) v = reply;
}

void report() {
  const ProgramState& s = state();
  say();
  say("BASELINE REBINNING  Sites", s.nloc, " Data", s.ndata);
  // The report's sample: every point beyond |x| = 2, whatever its age.
  for (int l = 1; l <= s.nloc; ++l)
    if (s.ndat_l(l) > 0) baseline_report(l, -1, fixedxlimit, false, 1);
}

void show_menu(int first, int last) {
  const ProgramState& s = state();
  say(" S ... Sites to rebin", first, last, " of", s.nloc);
  say(" D ... Days/bin", s.binday);
  say(" C ... CLIP", s.binsigclip, " sigma");
  say(" A ... AGE >", s.binyear, " yr");
  say(" O ... Outside", s.binte, " t_E =", s.binte * s.te, " days");
  say(" P ... Plot lightcurve");
  say(" T ... Time range on plot", s.tbeg, s.tend);
  say(" B ... Bin <", s.binday, " d. Age >", s.binyear, " yr. Outside", s.binte, " t_E");
  say(" Q ... Quit");
}

void choose_sites(int& first, int& last) {
  const int nloc = state().nloc;
  // With one site or none there is no range to choose, so first and last stay as they are.
  if (nloc <= 1) return;
  int f = first, l = last;
  inq2i("First and Last site to rebin", f, l);
  // A first site outside 1..nloc discards the whole reply.
  if (f < 1 || f > nloc) return;
  first = f;
  // last is clamped into first..nloc. With nloc 4, a reply of 3 9 gives 3..4 and a reply of 3 1
  // gives 3..3.
  last = std::max(std::min(l, nloc), first);
}

void rebin_sites(int first, int last) {
  for (int l = first; l <= last; ++l) {
    lcrebin_l(l);
    // timearray runs after each site's rebin, before the next site is handled.
    timearray();
  }
  // Runs once, after every chosen site has been rebinned.
  dat_flx_to_mag();
}

}  // namespace

void rebindata() {
  ProgramState& s = state();
  // binset makes these defaults apply only on the first entry in a program run.
  if (!s.binset) {
    s.binday = 7;
    s.binyear = 0;
    s.binsigclip = 2;
    s.binte = 1;
    s.binset = true;
  }
  int first = 1, last = s.nloc;
  for (;;) {
    report();
    show_menu(first, last);
    const std::string reply(trimmed(upcase(inq("Rebin >", ""))));
    if (reply == "Q") return;
    if (reply == "P") {
      mplot("MR");
    } else if (reply == "T") {
      edittimes();
    } else if (reply == "S") {
      choose_sites(first, last);
    } else if (reply == "D") {
      ask_setting("Days/bin", s.binday, [](float v) { return v > 0; });
    } else if (reply == "A") {
      ask_setting("Bin data older (years) than", s.binyear, [](float v) { return v >= 0; });
    } else if (reply == "C") {
      ask_setting("Bin data up to how many sigma of the baseline", s.binsigclip,
                  [](float v) { return v >= 0; });
    } else if (reply == "O") {
      // t0 is refreshed from hjd0 so that the t_0 shown matches the current model.
      s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
      say("t_0", s.t0, " t_E", s.te);
      ask_setting("Bin data outside |X| = |(t-t_0)/t_E| > ", s.binte,
                  [](float v) { return v >= 0; });
    } else if (reply == "B") {
      rebin_sites(first, last);
      // The maps and grids were computed on the data before the rebinning.
      forgetmaps();
    }
  }
}

}  // namespace zolka
