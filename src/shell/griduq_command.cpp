// The U command: the dialogue of the separation/mass-ratio grid. The grid is
// computed in detect/griduq, its panels and plots are drawn by
// graphics/griduq_plots, its dump written by output; this dialogue is where
// they meet. The page of cell panels is opened here and the panel drawing is
// handed to the calculation as its per-cell callback, so the calculation
// needs no drawing code of its own.
#include "shell/griduq_command.h"

#include <string>

#include "core/console.h"
#include "core/format.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/text.h"
#include "detect/griduq.h"
#include "detect/map_cache.h"
#include "detect/model_start.h"
#include "fit/grid_forecast.h"
#include "graphics/device.h"
#include "graphics/griduq_plots.h"
#include "model/startup.h"
#include "output/dumps.h"
#include "shell/commands.h"

namespace zolka {

namespace {

void griduqmenu() {
  const ProgramState& s = state();
  int nu, nq, naz;
  griduqcounts(nu, nq, naz);
  console::line(freetext(" U ... logU", s.ulog1, s.ulog2, s.dlogu, nu));
  console::line(freetext(" Q ... logQ", s.qlog1, s.qlog2, s.dlogq, nq));
  console::line(freetext(" Z ... aZimuth", s.deg1, s.deg2, s.ddeg, naz));
  console::line(" C ... Calculate");
  if (s.ncalcuq == 1) {
    console::line(" T ... Table");
    console::line(" 2 ... 2D Plot");
    console::line(" 1 ... 1D Plot");
    console::line(" D ... Dump to disk");
  }
  console::line(" A ... Abort");
}

// A range and a step asked in turn; the new values are taken only when the
// setter accepts them all.
void askgrid(const char* range, const char* step, float lo, float hi, float d,
             bool (*set)(float, float, float)) {
  inq2r(range, lo, hi);
  inqr(step, d, d);
  set(lo, hi, d);
}

void calculate() {
  int nu, nq, naz;
  griduqcounts(nu, nq, naz);
  if (!gridforecast(static_cast<double>(nu) * nq * naz, griduqfitseconds())) return;
  griduqaxes();
  griduqpage();
  griduqcalc(griduqpanel);
  pgstop();
}

void dump() {
  say("write to 2d disk file:");
  const std::string file = inqfile("Output file ");
  if (len1(file) == 0) return;
  if (!griduqready()) return;
  ProgramState& s = state();
  dump2d3(file, 3, s.nx, s.ny, s.plotx.data(), s.ploty.data(), s.pic1.data(), s.pic2.data(),
          s.pic3.data());
}

}  // namespace

void griduq() {
  if (!griduqentry()) return;
  ProgramState& s = state();
  // Results for another source than the model's are not offered.
  if (s.ncalcuq == 1 && sourcechanged(s.sourceuq)) s.ncalcuq = 0;
  // Every calculation starts from the model U began with, not from the
  // best cell of an earlier one.
  ModelStart entry;
  entry.take(s);
  for (;;) {
    griduqmenu();
    const std::string reply(trimmed(upcase(inq("What next ?", ""))));
    const bool results = s.ncalcuq == 1;
    if (reply == "C") {
      entry.put(s);
      calculate();
    } else if (reply == "A") {
      return;
    } else if (reply == "U") {
      askgrid("logU range", "log step", s.ulog1, s.ulog2, s.dlogu, setgriduq_u);
    } else if (reply == "Q") {
      askgrid("logq range", "logq step", s.qlog1, s.qlog2, s.dlogq, setgriduq_q);
    } else if (reply == "Z") {
      askgrid("azimuth range", "azimuth step", s.deg1, s.deg2, s.ddeg, setgriduq_z);
    } else if (reply == "T" && results) {
      if (griduqready()) griduqtable();
    } else if ((reply == "2" || reply == "1") && results) {
      griduqplots(reply[0]);
    } else if (reply == "D" && results) {
      dump();
    }
  }
}

void run_griduq(const Reply&) {
  griduq();
  needs();
}

}  // namespace zolka
