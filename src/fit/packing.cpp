#include "fit/packing.h"

#include <algorithm>
#include <cmath>

#include "core/print.h"
#include "core/state.h"
#include "lens/planet_geometry.h"
#include "lens/point_lens.h"
#include "model/peak.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {

constexpr float y0floor = 1e-5f;       // smallest impact parameter a fit may reach
constexpr float sigmag0floor = 0.01f;  // baseline noise packed from at least this, mag
constexpr float maxtimeloss = 50;      // seconds a packed peak time may lose
// The source radius a fit may reach, Einstein radii: below the smallest a
// light curve resolves, and a disk as large as the Einstein ring.
constexpr float logrhomin = -7;
constexpr float logrhomax = 0;
// With a source disk the planet's starting steps are scaled to it: a caustic
// crossing's valley in the planet's position and mass ratio is of the order
// of the source radius wide, far narrower than the planet's Einstein radius.
constexpr float planetsteprho = 2;   // largest planet shift of a step, in rho
constexpr float logqstepmax = 0.5f;  // step of log10 q, dex

// Lens-plane shift of the planet's first simplex steps: a quarter of its
// Einstein radius sqrt(q), for a source disk at most planetsteprho rho.
float planet_shift(const ProgramState& s, float r) {
  const float w = 0.25f * r;
  return s.rho > 0 ? std::min(w, planetsteprho * s.rho) : w;
}

// Step of log10 q: 0.5 dex; for a source disk at most the step that moves the
// caustic's edge by planetsteprho rho. The caustic's size scales as
// sqrt(q) (its edge about 2 sqrt(q) from its centre), so a step d moves the
// edge by about sqrt(q) ln10 d.
float logq_step(const ProgramState& s, float r) {
  if (!(s.rho > 0) || !(r > 0)) return logqstepmax;
  return std::min(logqstepmax, planetsteprho * s.rho / (r * std::log(10.0f)));
}

// Peak magnification of the packing: the point lens at max(|y0|, 1e-5).
float packing_a0(const ProgramState& s) {
  return atotl(std::max(std::fabs(s.y0), y0floor));
}

}  // namespace

HeldErrors::HeldErrors() {
  state().errheld = true;
}
HeldErrors::~HeldErrors() {
  state().errheld = false;
}
bool errors_held() {
  return state().errheld;
}

int nonlinear_count(int n) {
  if (n <= 0) return 0;
  return n <= 4 ? n - 1 : n - 2;
}

void safe(float* p, float* dp) {
  ProgramState& s = state();
  const int n = s.npfit;
  s.nonlinpar = nonlinear_count(n);
  s.safety(1) = 1;
  s.safety(2) = y0floor;
  s.kpar(3) = 1;
  s.kpar(4) = 2;
  s.kpar(5) = 3;
  const float a0 = packing_a0(s);
  if (n >= 2) {
    // The offset from the nearest whole day is taken in double precision:
    // formed from the single-precision t0 (spacing about 0.0005 d near 4500)
    // it would move the peak time by up to 20 s at every repacking.
    const double t0 = s.hjd0 - s.mjd0;
    const int k = nint(t0);
    s.safety(3) = k;
    p[0] = static_cast<float>(t0 - k);
    dp[0] = 0.05f * s.te * thalf(a0);
  }
  if (n >= 3) {
    p[1] = std::log10(s.te);
    dp[1] = 0.05f;
  }
  if (n >= 4) {
    p[2] = std::log10(a0 - 1);
    dp[2] = 0.1f;
  }
  // A held error model keeps its slots with no step: the simplex never
  // leaves their values.
  if (n >= 6) {
    p[3] = std::log10(std::max(s.sigmag0, sigmag0floor));
    dp[3] = errors_held() ? 0.0f : 0.05f;
  }
  if (n >= 7) {
    p[4] = std::log10(s.erbscl);
    dp[4] = errors_held() ? 0.0f : 0.15f;
  }
  if (n >= 8) {
    const float r = std::sqrt(std::fabs(s.qpl));
    const float w = planet_shift(s, r);
    float v6 = 0, d6 = 0, v7 = 0, d7 = 0;
    if (s.plpos == "XY") {
      v6 = s.xpl;
      d6 = w;
      v7 = s.ypl;
      d7 = w;
    } else if (s.plpos == "UA") {
      // A step in ln u of the same relative size as the step in azimuth.
      v6 = s.apl;
      d6 = w / std::max(r, s.upl);
      v7 = std::log(s.upl);
      d7 = d6;
    } else if (s.plpos == "TF") {
      v6 = s.tpl;
      d6 = w * s.te;
      v7 = std::log(std::fabs(s.fpl));
      d7 = w;
    }
    p[5] = v6;
    dp[5] = d6;
    if (n >= 9) {
      p[6] = v7;
      dp[6] = d7;
    }
  }
  if (n >= 10) {
    p[7] = std::log10(s.qpl);
    dp[7] = logq_step(s, std::sqrt(std::fabs(s.qpl)));
  }
  // A finite source's radius rides on top of whatever the count frees.
  s.rhoslot = 0;
  if (n >= 1 && s.fitrho && s.rho > 0) {
    s.rhoslot = ++s.nonlinpar;
    p[s.rhoslot - 1] = std::log10(s.rho);
    dp[s.rhoslot - 1] = 0.1f;
  }
}

void desafe(const float* p) {
  ProgramState& s = state();
  const int n = s.npfit;
  if (n >= 2) {
    const double k = s.safety(3);
    s.hjd0 = static_cast<double>(p[0]) + (s.mjd0 + k);
    s.t0 = static_cast<float>(s.hjd0 - s.mjd0);
    const float kept = s.t0 - static_cast<float>(k);
    const float loss = p[0] - kept;
    const float seconds = loss * 86400;
    if (std::fabs(seconds) > maxtimeloss)
      diag("** WARNING desafe( t0 )", static_cast<int>(k), " +", p[0], " -", kept, " =", loss, " =",
           nint(seconds), " s");
  }
  if (n >= 3) s.te = std::pow(10.0f, p[1]);
  if (n >= 4) {
    // A0 - 1 below the resolution of A0 would give A0 = 1 and an infinite
    // impact parameter: A0 stays at least one step above 1.
    const float a = std::max(std::pow(10.0f, p[2]) + 1, std::nextafter(1.0f, 2.0f));
    s.y0 = std::max(ainv(a), y0floor);
    s.a0 = peak_magnification();
  }
  if (n >= 6 && !errors_held()) {
    s.sigmag0 = std::pow(10.0f, p[3]);
    s.sigmag0_l(1) = s.sigmag0;
  }
  if (n >= 7 && !errors_held()) {
    s.erbscl = std::pow(10.0f, p[4]);
    s.erbscl_l(1) = s.erbscl;
  }
  if (n >= 8) {
    if (s.plpos == "XY") {
      s.xpl = p[5];
      if (n >= 9) s.ypl = p[6];
    } else if (s.plpos == "UA") {
      s.apl = p[5];
      if (n >= 9) s.upl = std::exp(p[6]);
    } else if (s.plpos == "TF") {
      s.tpl = p[5];
      if (n >= 9) s.fpl = std::copysign(std::exp(p[6]), s.fpl);
    }
  }
  if (n >= 10) s.qpl = std::pow(10.0f, p[7]);
  if (n >= 8) setplpos();
  if (s.rhoslot > 0) s.rho = std::pow(10.0f, std::clamp(p[s.rhoslot - 1], logrhomin, logrhomax));
}

}  // namespace zolka
