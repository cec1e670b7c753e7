// The whole model an analysis starts every unit of its work from: the lens,
// the planet, and every site's fluxes, blend and error model. A map pixel, a
// honing candidate and a u-q grid cell each put it back before placing their
// planet, so that what they find depends on their own position alone, never
// on the units computed before them (on this thread or another).
#pragma once

#include "core/state.h"

namespace zolka {

struct ModelStart {
  ModelState model;
  PlanetState planet;
  SiteTable sites;

  // Takes the model of s. The magnification reports a planet the first time
  // it enters (aspfirst); in a parallel loop that report would come from
  // whichever unit a thread took first, so the planet counts as reported.
  void take(const ProgramState& s) {
    model = s;
    planet = s;
    sites = s;
    planet.aspfirst = 1;
  }
  // Puts the model back into s. The binary lens's first root search starts
  // cold, whatever the thread solved before.
  void put(ProgramState& s) const {
    static_cast<ModelState&>(s) = model;
    static_cast<PlanetState&>(s) = planet;
    static_cast<SiteTable&>(s) = sites;
    s.warmok = false;
  }
};

}  // namespace zolka
