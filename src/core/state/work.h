// Work arrays shared by the grid commands (the u-q grid, the error-scale grid,
// the blend grid): the last grid's axes and its per-cell results. A later grid
// replaces what an earlier one left here.
#pragma once

#include "core/array1.h"

namespace zolka {

struct WorkState {
  int nx = 0;         // columns of the last grid (x fastest)
  int ny = 0;         // rows of the last grid
  Vec1<float> pic1;   // per cell (i, j) at (j - 1)*nx + i: the grid's main value
  Vec1<float> pic2;   // per cell: second value (u-q grid: planet x of the best azimuth)
  Vec1<float> pic3;   // per cell: third value (u-q grid: planet y of the best azimuth)
  Vec1<float> plotx;  // column values (the grids' plot1), 1 .. nx
  Vec1<float> ploty;  // row values (the grids' plot2), 1 .. ny
};

}  // namespace zolka
