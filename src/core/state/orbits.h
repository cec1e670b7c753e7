// Detection probability against orbit radius: what the u,a map says about a
// planet on a circular orbit of random orientation and phase, and the
// projected density of such an orbit on the lens plane.
#pragma once

#include "core/array1.h"

namespace zolka {

constexpr int norbit = 200;   // orbit radii of the detection-probability curve
constexpr int maxthresh = 4;  // detection thresholds of one curve

struct OrbitState {
  // Per separation of the u,a grid (nup).
  Vec1<float> pdet_u;  // fraction of azimuths where a planet is excluded (cumap)
  Vec1<float> p_u;     // probability of each separation bin for one orbit radius (ranorb_u);
                       // after cumap, the detection probability at orbit radius u
  // Per orbit radius (norbit), log10(a/R_E) from -1 to 2.
  Vec1<float> orblog;  // log10 of the orbit radius, Einstein radii
  Vec1<float> prob_a;  // P(det | a) at the first threshold
  Vec1<float> plog_a;  // log10 of prob_a, at least -10
  // log10 P(det | a) of threshold k is kept in the scratch column plot(k), k = 1 .. 4.
  // Detection thresholds of the last curve: delchi2, then 100, 50, 25 where different.
  int nthresh = 0;                 // thresholds in use
  Arr1<float, maxthresh> thresh;   // delta chi-square of each threshold
  Arr1<float, maxthresh> pre_k;    // P(det | a = R_E) per threshold
  Arr1<float, maxthresh> pmean_k;  // P(det | a) averaged over log a from -1 to 2, per threshold
  Mat1<int> ndet_uk;               // azimuths beyond each threshold, separation by threshold
  // Projected orbit density on the lens plane (oplot), nx by ny of the work grid.
  Vec1<float> x_x;   // x axis, Einstein radii
  Vec1<float> y_y;   // y axis, Einstein radii
  Vec1<float> o_xy;  // probability per pixel, flat with x fastest
};

}  // namespace zolka
