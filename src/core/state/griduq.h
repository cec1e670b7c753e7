// The separation/mass-ratio grid (the U command): its settings, kept between
// uses of the command, and what it remembers of its last calculation. The
// per-cell results themselves go to the shared work arrays (work.h).
#pragma once

#include "core/array1.h"
#include "core/state/maps.h"

namespace zolka {

struct GriduqState {
  // Grid settings; the counts follow from them (nint(|end2 - end1| / step) + 1).
  float ulog1 = -1;  // range of log10 u (u: planet separation, Einstein radii)
  float ulog2 = 1;
  float dlogu = 0.2f;  // requested step of log10 u
  float qlog1 = -4;    // range of log10 q (q: planet-to-star mass ratio)
  float qlog2 = -1;
  float dlogq = 0.25f;  // requested step of log10 q
  float deg1 = 0;       // azimuth range, degrees (sets only how many azimuths)
  float deg2 = 360;
  float ddeg = 6;  // azimuth step, degrees

  int ncalcuq = 0;      // 1 once a calculation has finished; 0 again after a u or q change
  SourceHold sourceuq;  // the source of the last calculation
  int nbestuq = 0;      // running number (j - 1) nx + i of the best cell
  int ibestuq = 0;      // its column (u index) and row (q index)
  int jbestuq = 0;
  int npfsaveuq = 0;  // parameters held in the savepar slot for the grid's restores
  float bcelluq = 0;  // -2 ln L of the last cell done (its best azimuth)

  // Plot ranges of the last calculation: log10 u across, log10 q up.
  float plotulog1 = 0, plotulog2 = 0;
  float plotqlog1 = 0, plotqlog2 = 0;

  // The cell in progress, one entry per azimuth k = 1 .. nazuq.
  int nazuq = 0;         // azimuths of the cell
  int kbestuq = 0;       // the cell's best azimuth
  Vec1<float> uqchi2_a;  // -2 ln L of the fit at azimuth k
  Vec1<float> uqxpl_a;   // planet x of that fit, Einstein radii
  Vec1<float> uqypl_a;   // planet y
  Vec1<float> uqdeg_a;   // the azimuth, degrees (0 .. 360)
};

}  // namespace zolka
