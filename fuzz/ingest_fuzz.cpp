// Fuzzes the ingestion path: the bytes are a light-curve file that is listed
// (its first and last lines), goes through the layout trials, the point checks
// and the time ordering, becomes site 1, and has its times normalised, its
// fluxes formed, its initial lens guess made and the chi-square title written,
// as the D command does. A program stop (FatalStop) is a finding, and so is a
// guess that leaves the model non-finite.
//
// Two things keep an input cheap (a few hundred per second under the
// sanitizers) without leaving out any stage that reads the file:
// - the store's columns are sized to their capacity once and kept from input
//   to input (as a session's successive loads keep them); only the rest of the
//   state is reset, so every input starts from the start-up state;
// - the guess's centre grids get tight bounds: the same code runs, with its
//   bounds reached on short files already, but an input costs thousands of
//   bump evaluations where the program allows millions.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/state.h"
#include "core/system.h"
#include "core/text.h"
#include "fit/captions.h"
#include "fit/guess.h"
#include "fuzz_support.h"
#include "lightcurve/ingest.h"
#include "lightcurve/store.h"
#include "model/startup.h"

namespace {

constexpr zolka::GuessBounds fuzzbounds{20, 200};

// The start-up state, with the store's columns of the previous input.
void fresh_state() {
  zolka::ProgramState& s = zolka::state();
  zolka::StoreState kept = std::move(static_cast<zolka::StoreState&>(s));
  zolka::reset_state();
  // The start-up store's scalars, the kept columns.
  zolka::StoreState& store = s;
  kept.ndata = store.ndata;
  kept.mjd0 = store.mjd0;
  kept.jdround = store.jdround;
  kept.tfirst = store.tfirst;
  kept.tlast = store.tlast;
  kept.tbeg = store.tbeg;
  kept.tend = store.tend;
  store = std::move(kept);
  s.resize(zolka::maxdata);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool init = [] {
    zolka::fuzz::quiet_console();
    return true;
  }();
  (void)init;
  const std::string file = zolka::fuzz::input_file(data, size, "OOB08123I.dat");
  fresh_state();
  zolka::ProgramState& s = zolka::state();
  zolka::listends(file, zolka::shell_quote(file));
  if (!zolka::loadsite(file)) return 0;
  zolka::timearray();
  for (int i = 1; i <= s.ndata; ++i) s.clip_t(i) = 1;
  zolka::dat_mag_to_flx();
  zolka::guesslens(fuzzbounds);
  zolka::timearray();
  std::string title;
  zolka::title_chi2(title);
  zolka::nogreek(title);
  zolka::noupdn(title);
  if (!std::isfinite(s.te) || !std::isfinite(s.y0) || !std::isfinite(s.smag0) ||
      !std::isfinite(s.hjd0))
    std::abort();
  return 0;
}
