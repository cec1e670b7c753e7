#include "shell/command_loop.h"

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "core/interrupt.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/tempfiles.h"
#include "core/text.h"
#include "graphics/amoeba_plot.h"
#include "graphics/device.h"
#include "graphics/noise_plots.h"
#include "graphics/site_style.h"
#include "model/startup.h"
#include "numeric/calendar.h"
#include "output/dumps.h"
#include "shell/commands.h"

namespace zolka {

namespace {

// What the loop does after a command: show the menu or ask again directly.
enum class After { menu, prompt };

// One row of the decision table. Rows are tried in order; the first whose
// test matches wins. A row without a handler shows the menu.
struct Command {
  const char* what;
  std::function<bool(const Reply&)> matches;
  std::function<void(const Reply&)> run;
  After after;
};

bool first_is(const Reply& r, char c) {
  return !r.up.empty() && r.up[0] == c;
}
bool first_two(const Reply& r, const char* two) {
  return r.up.compare(0, 2, two) == 0;
}
bool first_of(const Reply& r, const char* letters) {
  return !r.up.empty() && r.up[0] != ' ' &&
         std::string_view(letters).find(r.up[0]) != std::string_view::npos;
}
bool has_data() {
  return state().ndata >= 1;
}

const std::vector<Command>& table() {
  static const std::vector<Command> rows = {
      {"$ shell command", [](const Reply& r) { return !r.word.empty() && r.word[0] == '$'; },
       run_spawn, After::prompt},
      {"blank: menu", [](const Reply& r) { return len1(r.up) == 0; }, nullptr, After::menu},
      {"MUTE", [](const Reply& r) { return upcase(r.word).rfind("MUTE", 0) == 0; }, run_mute,
       After::prompt},
      {"Q quit", [](const Reply& r) { return first_is(r, 'Q'); }, run_quit, After::menu},
      {"TZ time zone", [](const Reply& r) { return first_two(r, "TZ"); }, run_timezone,
       After::menu},
      {"plot letters",
       [](const Reply& r) {
         return first_of(r, "ACGIKLMNOPRVYZ") || first_two(r, "XY") || first_two(r, "UA") ||
                first_two(r, "TF") || first_two(r, "FQ");
       },
       run_plot, After::menu},
      {"X rebin",
       [](const Reply& r) {
         return r.up.size() >= 1 && r.up[0] == 'X' && (r.up.size() == 1 || r.up[1] == ' ');
       },
       run_rebin, After::menu},
      {"E edit", [](const Reply& r) { return first_is(r, 'E'); }, run_edit, After::menu},
      {"T times", [](const Reply& r) { return first_is(r, 'T'); }, run_times, After::menu},
      {"D data", [](const Reply& r) { return first_is(r, 'D'); }, run_data, After::menu},
      {"no data: menu", [](const Reply&) { return !has_data(); }, nullptr, After::menu},
      {"F fit", [](const Reply& r) { return first_is(r, 'F'); }, run_fit, After::prompt},
      {"S sigma grid", [](const Reply& r) { return first_is(r, 'S'); }, run_sigma, After::menu},
      {"BB blend grid", [](const Reply& r) { return first_two(r, "BB"); }, run_blend, After::menu},
      {"B blend plot", [](const Reply& r) { return first_is(r, 'B'); }, run_plot, After::menu},
      {"U u-q grid", [](const Reply& r) { return first_is(r, 'U'); }, run_griduq, After::menu},
      {"H hone", [](const Reply& r) { return first_is(r, 'H'); }, run_hone, After::menu},
      {"W write", [](const Reply& r) { return first_is(r, 'W'); }, run_write, After::prompt},
  };
  return rows;
}

}  // namespace

void initzolka() {
  initstate();
  siteicons();
  // An open plot is closed, and its file completed, however the run ends.
  state().closeplot = closeplot;
  // The fits draw their simplex progress through this hook unless it is muted.
  state().amoebaplot = [] { amoebaplot(); };
  // The probability curves of the P panel leave their column file through the column dump.
  state().dumpcolumns = [](const std::string& file, int ncol, int nrow, const float* const* cols) {
    dump1d_columns(file, ncol, nrow, std::span<const float* const>(cols, ncol));
  };
  // The noise and blend grids draw through these.
  state().sigmaplot = sigmaplot;
  state().blendplot = blendplot;
}

void banner() {
  const std::string frame(50, '*');
  console::line(frame);
  const char* lines[] = {
      "* ZOLKA - fit binary lens model to lightcurves   *",
      "*       - assess lens star planet detect zones   *",
      "* 1998 Aug - first version: PSPL fits, Chi2 maps *",
      "* 2002 Nov - blending                            *",
      "* 2003 Jul - multi-site baseline mags            *",
      "* 2003 Sep - Prior(f)                            *",
      "* 2003 Dec - seeing                              *",
      "* 2004 Jun - Prior(tE,A0)                        *",
      "* 2007 Mar - more robust guesslens               *",
      "* 2007 Oct - Chi2(x,y) (lnu,theta) (t,f) maps    *",
      "* 2008 Jul - fit fluxes, Priority on mag plot    *",
      "* 2008 Jul - parameter covariancess and writeout *",
      "* 2009 May - baseline rebin and blend prior      *",
  };
  for (const char* l : lines) console::line(l);
  console::line("* " + std::string(trimmed(state().version)) + " = current version");
  console::line(frame);
}

namespace {

// Runs one command so that Ctrl-C can stop it (see core/interrupt.h): the
// state is copied first, and a stopped command gets it back whole, with its
// temporary files removed and any plot it had opened closed.
void run_stoppable(const Command& c, const Reply& r) {
  ProgramState before = state();
  try {
    const Interruptible running;
    c.run(r);
  } catch (const Interrupted&) {
    remove_tempfiles();
    ProgramState& s = state();
    if (s.iopen != 0 && s.closeplot) s.closeplot();
    s = std::move(before);
    clear_interrupt();
    say();
    diag("** INTERRUPTED: " + r.word + " stopped; model, data and maps as before it. :(((.");
  }
}

}  // namespace

bool dispatch(const std::string& reply) {
  Reply r;
  r.raw = reply;
  r.up = upcase(reply);
  r.word = std::string(firstword(reply));
  for (const Command& c : table()) {
    if (!c.matches(r)) continue;
    if (!c.run) return true;
    run_stoppable(c, r);
    return c.after == After::menu;
  }
  // Anything else shows the menu again, without a message.
  return true;
}

int command_line(int argc, const char* const* argv) {
  if (argc < 2) return -1;
  const std::string_view arg = argv[1];
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    std::printf(
        "Usage: zolka [--help | --version]\n"
        "\n"
        "ZOLKA fits point-lens models to microlensing light curves and maps where a\n"
        "planet of the lens star would have been detected. It takes no arguments:\n"
        "it prints a one-letter command menu and reads its commands and replies\n"
        "from standard input, so a session can be typed or piped from a script\n"
        "(zolka < session.txt). It reads light-curve files and @name lists of them\n"
        "(name.lis), and multiples.list in the working directory; it writes the\n"
        "files asked for (parameter file, map files, plots: $SCR or the working\n"
        "directory) and the summary files fort.20, fort.21, fort.22 in the working\n"
        "directory. The commands are described in README.md at the top of the\n"
        "source tree.\n");
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    std::printf("zolka %s\n", programversion);
    return 0;
  }
  std::fprintf(stderr, "zolka: unknown argument '%s' (try zolka --help)\n", argv[1]);
  return 2;
}

namespace {

// What every end of the program does: the plot device is closed (a finished
// plot file is put in place), any temporary file still held is removed, and
// the output is flushed. A failure to write standard output makes the exit
// status non-zero.
int finish(int status) {
  ProgramState& s = state();
  if (s.closeplot) s.closeplot();
  remove_tempfiles();
  console::flush();
  return console::failed() ? 1 : status;
}

}  // namespace

int run_program() {
  ProgramState& s = state();
  install_tempfile_cleanup();
  install_interrupt();
  if (!console::output_open()) return 1;
  try {
    s.version = programversion;
    s.muteamoeba = 1;
    s.muteamoebaplot = 1;
    s.mutefit0 = 1;
    banner();
    // The machine's own offset, so that the UT line and "now" are right
    // wherever the program runs; the TZ command overrides it.
    s.timezone = utc_offset_hours();
    initzolka();
    bool show_menu = true;
    for (;;) {
      if (show_menu) menu();
      std::string reply;
      inq("ZOLKA> ", "", reply, replylen);
      show_menu = dispatch(reply);
    }
  } catch (const QuitProgram&) {
    say("ZOLKA retired.");
    console::flush();
    return finish(0);
  } catch (const EndOfInput&) {
    console::line("");
    say("** End of input.  ZOLKA retired.");
    console::flush();
    return finish(0);
  } catch (const FatalStop&) {
    // The message has been printed where the stop was raised.
    return finish(1);
  } catch (const OutputFailed&) {
    // Reported on standard error when the write failed.
    return finish(1);
  }
}

}  // namespace zolka
