// Simulated events with a planet of the lens star, put straight into the
// store, for the tests of the fits and maps with a planet.
#pragma once

#include <cmath>
#include <string>

#include "core/state.h"
#include "lens/planet_geometry.h"
#include "lens/point_lens.h"
#include "model/startup.h"
#include "numeric/angles.h"
#include "sim/simulate.h"
#include "sim/store_event.h"

namespace zolka::test {

// Three sites on an event with a q = 0.01 planet at (1, y): at y = 0.95 it
// sits about three of its Einstein radii (0.1) beside the major image's track,
// at y = -0.3 beside the minor image's, so that its anomaly is a smooth bump
// of a few per cent lasting days, which the simplex can follow.
inline sim::SimEvent planet_event(float y) {
  sim::SimEvent ev;
  ev.event = "OB08456";
  ev.t0 = 4600.2;
  ev.te = 25;
  ev.u0 = 0.15f;
  ev.q = 0.01f;
  ev.xp = 1.0f;
  ev.yp = y;
  ev.seed = 11;
  ev.sites = {{'O', 500, 18.5f, 0.2f, 'I', 1.0f},
              {'Z', 400, 18.5f, 0.1f, 'I', 1.0f},
              {'W', 300, 18.5f, 0.0f, 'I', 1.0f}};
  return ev;
}

// The example event ob08456: a q = 0.005 planet on the major image at
// t0 + 0.5 te, bright sites with small errors, so that the anomaly is sharp
// and deep.
inline sim::SimEvent sharp_event() {
  sim::SimEvent ev = planet_event(0.3720f);
  ev.q = 0.005f;
  ev.xp = 1.2399f;
  ev.sites = {{'O', 500, 17.4f, 0.2f, 'I', 1.0f},
              {'Z', 400, 17.1f, 0.1f, 'I', 1.0f},
              {'W', 300, 17.3f, 0.0f, 'I', 1.0f}};
  return ev;
}

// planet_event's three sites with fewer points (150, 100, 80, for quick fits)
// and a planet of mass ratio q at separation u on the azimuth deg (degrees
// from +y towards +x).
inline sim::SimEvent ring_event(float q, float u, float deg) {
  sim::SimEvent ev = planet_event(0);
  ev.q = q;
  ev.xp = u * std::sin(deg2rad(deg));
  ev.yp = u * std::cos(deg2rad(deg));
  ev.sites[0].npts = 150;
  ev.sites[1].npts = 100;
  ev.sites[2].npts = 80;
  return ev;
}

// A fresh state whose store holds the event and whose model is its point
// lens with the planet (q, x, y) held in the representation plpos; npfit = 5.
inline void load_planet_event(const sim::SimEvent& ev, float q, float x, float y,
                              const std::string& plpos) {
  reset_state();
  sim::store_event(ev);
  ProgramState& s = state();
  s.hjd0 = 2450000 + ev.t0;
  s.te = ev.te;
  s.y0 = ev.u0;
  s.a0 = atotl(s.y0);
  s.qpl = q;
  setplxy(x, y);
  s.plpos = plpos;
  s.npfit = 5;
}

// The scripted sessions' event: planet_event(0.95) with 150, 120 and 100
// points, written as data files and a list OB08456.lis into dir.
inline void write_session_event(const std::string& dir, const std::string& made_by) {
  sim::SimEvent ev = planet_event(0.95f);
  ev.sites[0].npts = 150;
  ev.sites[1].npts = 120;
  ev.sites[2].npts = 100;
  sim::write_event(ev, dir, made_by);
}

}  // namespace zolka::test
