// Simulated events for the noise and blend grids, put straight into the
// store with the program's starting model.
#pragma once

#include "core/state.h"
#include "fit/guess.h"
#include "model/startup.h"
#include "sim/store_event.h"

namespace zolka::test {

// A well-covered point-lens event: site 1 a survey (O) with n1 points at
// baseline 17.2 with blend ratio b, error-bar scale f and baseline noise sig0;
// site 2 a follow-up telescope (Z) with n2 points near the peak.
inline sim::SimEvent noise_event(int n1, int n2, float b, float f, float sig0, std::uint64_t seed) {
  sim::SimEvent ev;
  ev.event = "OB08321";
  ev.t0 = 4600.3;
  ev.te = 22;
  ev.u0 = 0.08f;
  ev.seed = seed;
  ev.sites.push_back({'O', n1, 17.2f, b, 'I', f, sig0});
  if (n2 > 0) ev.sites.push_back({'Z', n2, 17.0f, 0.1f, 'I', 1.0f, 0});
  return ev;
}

// Loads ev as a fresh run would: start-up values, the event, the starting
// model. The simulator's error bars already hold its 0.003 mag floor, so the
// program's systematic error is switched off and the true error model is
// f = errscale, sig0 = basenoise at site 1. Without fprior the prior on
// log10 f (centred on f = 1) is off too, so that it does not pull f away from
// a simulated truth far from 1.
inline void load_noise_event(const sim::SimEvent& ev, bool fprior = true) {
  reset_state();
  ProgramState& s = state();
  s.syserr = 0;
  if (!fprior) s.siglogf = 0;
  sim::store_event(ev);
  s.qpl = 0;
  guesslens();
}

}  // namespace zolka::test
