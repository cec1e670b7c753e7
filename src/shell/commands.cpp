#include "shell/commands.h"

#include <algorithm>

#include "core/console.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/system.h"
#include "core/text.h"
#include "detect/hone.h"
#include "detect/map_cache.h"
#include "fit/captions.h"
#include "fit/covariance.h"
#include "fit/guess.h"
#include "fit/parameter_listing.h"
#include "graphics/plot_menu.h"
#include "lightcurve/ingest.h"
#include "lightcurve/store.h"
#include "model/now.h"
#include "model/startup.h"
#include "noise/blend_grid.h"
#include "noise/sigma_grid.h"
#include "output/parameter_file.h"
#include "shell/command_loop.h"
#include "shell/edit_parameters.h"
#include "shell/fit_command.h"
#include "shell/rebin_dialogue.h"

namespace zolka {

namespace {
constexpr int maxzone = 24;  // largest time-zone offset accepted, hours
}  // namespace

void run_spawn(const Reply& r) {
  // Everything after the "$" keeps its letter case.
  const std::size_t p = r.raw.find('$');
  spawn(std::string_view(r.raw).substr(p + 1));
}

void run_mute(const Reply&) {
  ProgramState& s = state();
  for (;;) {
    say("Mute diagnostics:");
    say("F ... mute Fit0", s.mutefit0);
    say("A ... mute Amoeba", s.muteamoeba);
    say("P ... mute amoebaPlot", s.muteamoebaplot);
    const std::string which(trimmed(upcase(inq("Which to change", ""))));
    int* flag = which == "F"   ? &s.mutefit0
                : which == "A" ? &s.muteamoeba
                : which == "P" ? &s.muteamoebaplot
                               : nullptr;
    if (!flag) return;
    *flag = std::max(0, 1 - *flag);
  }
}

void run_quit(const Reply&) {
  const std::string answer(trimmed(upcase(inq("Do you REALLY want to quit ZOLKA ?", "N"))));
  if (answer == "Y") throw QuitProgram{};
}

void run_timezone(const Reply&) {
  say("local computer date/time:");
  shell_command("date");
  console::line(nowline());
  say("BST +1  GMT 0  EST -5  CST -6  MST -7  PST -8");
  int ival = 0;
  inqi("Time Zone (hours ahead of UTC):", 0, ival);
  // Clocks differ from UTC by at most a day; a larger offset would move the
  // date out of the calendar's years and stop the program at the next menu.
  if (ival < -maxzone || ival > maxzone) {
    diag("** INVALID time zone", ival, " : the offset must lie in", -maxzone, " ..", maxzone,
         " hours.  :((((");
    return;
  }
  state().timezone = ival;
}

void run_edit(const Reply&) {
  editparms();
  needs();
}

void run_times(const Reply&) {
  ProgramState& s = state();
  s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
  say("HJD0-MJD0 =", s.hjd0, " -", s.mjd0, " =", s.t0);
  edittimes();
}

void run_fit(const Reply&) {
  int npf = 0;
  fitlens(npf);
  needs();
  covcalc();
  showbigcov(0.5f);
  showcov();
  showparsig();
}

void run_hone(const Reply&) {
  hone();
  // The honed chi-squares are in the u,a cache: neither map may be reused.
  needs();
}

void run_plot(const Reply& r) {
  mplot(r.raw);
}

void run_rebin(const Reply&) {
  rebindata();
}

void run_sigma(const Reply&) {
  gridsigma();
  needs();
}

void run_blend(const Reply&) {
  gridblend();
  needs();
}

void run_data(const Reply&) {
  if (newdata()) {
    afterload();
    // The maps and grids of the data before are no longer those of the data.
    forgetmaps();
  }
  needs();
}

void run_write(const Reply& r) {
  writeout(r.raw);
  needs();
}

}  // namespace zolka
