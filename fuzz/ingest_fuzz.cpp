// Fuzzes the ingestion path: the bytes are a light-curve file that goes
// through the layout trials, the point checks and the time ordering, becomes
// site 1, and has its times normalised, its fluxes formed and its initial lens
// guess made, as the D command does. A program stop (FatalStop) is a finding,
// and so is a guess that leaves the model non-finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/state.h"
#include "fit/guess.h"
#include "fuzz_support.h"
#include "lightcurve/ingest.h"
#include "lightcurve/store.h"
#include "model/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool init = [] {
    zolka::fuzz::quiet_console();
    return true;
  }();
  (void)init;
  const std::string file = zolka::fuzz::input_file(data, size, "OOB08123I.dat");
  zolka::reset_state();
  zolka::ProgramState& s = zolka::state();
  s.ndata = 0;
  s.nloc = 0;
  if (!zolka::loadsite(file)) return 0;
  zolka::timearray();
  for (int i = 1; i <= s.ndata; ++i) s.clip_t(i) = 1;
  zolka::dat_mag_to_flx();
  zolka::guesslens();
  zolka::timearray();
  if (!std::isfinite(s.te) || !std::isfinite(s.y0) || !std::isfinite(s.smag0) ||
      !std::isfinite(s.hjd0))
    std::abort();
  return 0;
}
