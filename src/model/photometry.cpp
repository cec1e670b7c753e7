/*
 * Converts between magnitudes and fluxes on one zero point, together with their error bars.
 */
#include "model/photometry.h"

#include <cmath>

#include "core/constants.h"
#include "core/print.h"

namespace zolka {

float blendmag(float a, float b) {
  // Example: a=11, b=1 give -2.5 log10(6), about -1.95. An unmagnified source, a=1, gives 0.
  return -2.5f * std::log10((a + b) / (1 + b));
}

float toflx(float m) {
  return std::pow(10.0f, 0.4f * (magzero - m));
}

float tomag(float f) {
  if (f <= 0) {
    diag("*** ERROR tomag(", f, " ) NEGATIVE FLUX :((((((((((((");
    die();
  }
  return magzero - 2.5f * std::log10(f);
}

void mag_to_flx(float& m, float& sig) {
  const float f = toflx(m);
  sig = f * sig * sigrelflx_sigmag;
  m = f;
}

void flx_to_mag(float& f, float& sig) {
  if (f <= 0) {
    diag("*** ERROR flx_to_mag(", f, sig, " )", " NEGATIVE FLUX :(((((");
    die();
  }
  sig = sig / f * sigmag_sigrelflx;
  f = tomag(f);
}

}  // namespace zolka
