// Relative probabilities of the grid analyses.
#pragma once

#include <algorithm>
#include <cmath>

namespace zolka {

constexpr float lnprobfloor = -50;  // floor of ln P: cells far from the best keep e^-50

// Probability of a grid value with badness v relative to the best value:
//   P = exp(max(-50, (best - v)/2))
// The floor keeps every cell drawable and summable (no underflow to 0).
inline float relprob(float best, float v) {
  return std::exp(std::max(lnprobfloor, 0.5f * (best - v)));
}

}  // namespace zolka
