// The one program state. Every program-wide variable lives here, grouped by
// role in the structs of state/; each field's comment gives its meaning, unit
// and index kind. Routines reach it through state(); a test resets everything
// with reset_state() (or state() = ProgramState{} and the start-up values).
#pragma once

#include <functional>
#include <string>

#include "core/constants.h"
#include "core/state/finite.h"
#include "core/state/fit.h"
#include "core/state/graphics.h"
#include "core/state/griduq.h"
#include "core/state/images.h"
#include "core/state/maps.h"
#include "core/state/model.h"
#include "core/state/orbits.h"
#include "core/state/noise.h"
#include "core/state/planet.h"
#include "core/state/plot.h"
#include "core/state/run.h"
#include "core/state/settings.h"
#include "core/state/simplex.h"
#include "core/state/sites.h"
#include "core/state/stacks.h"
#include "core/state/store.h"
#include "core/state/work.h"

namespace zolka {

// Drawings that a computation triggers are registered here by the graphics
// code at start-up, so computation never includes graphics.
struct Hooks {
  std::function<void()> amoebaplot;  // simplex progress plot after a fit
  std::function<void()> closeplot;   // closes an open plot device (end of run, fatal stop)
  // Writes ncol columns of nrow values to a column file (the output layer's
  // dump1d); a blank name asks for one. Registered by the command loop.
  std::function<void(const std::string& file, int ncol, int nrow, const float* const* cols)>
      dumpcolumns;
  std::function<void()> sigmaplot;   // plots of the error-scale and baseline-noise grid
  std::function<void()> blendplot;   // plots of the blend grid
};

struct ProgramState : RunState,
                      ModelState,
                      PlanetState,
                      SettingsState,
                      StoreState,
                      SiteTable,
                      FitState,
                      MapState,
                      PlotState,
                      GraphicsState,
                      ImageList,
                      FiniteState,
                      StackState,
                      SimplexState,
                      WorkState,
                      OrbitState,
                      GriduqState,
                      NoiseState,
                      Hooks {};

// The program's state, created on first use; on a worker thread of a
// parallel computation, that worker's private copy (core/threads.h).
ProgramState& state();

}  // namespace zolka
