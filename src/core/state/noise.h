// The noise-model and blend analyses: the error-scale and baseline-noise grid
// of site 1 (f = erbscl, sig0 = sigmag0) and the Bayesian grid over the blend
// ratio b = fb/fs of site 1. Their settings persist between uses of the
// commands; the results stay for the plots (and for the blend grid's replot).
//
// The sigma grid's cells live in the shared work arrays (work.h): pic1(i, j)
// at (j - 1) nx + i, the f axis in plotx and the sig0 axis in ploty; its scan
// over f in the per-point scratch columns plot(4) (-2 ln L, then relative
// probability) and plot(3) (the fitted sig0), indexed by the f axis point.
#pragma once

#include "core/array1.h"

namespace zolka {

// Settings and results of the error-scale and baseline-noise grid.
struct SigmaGrid {
  int loglog = 1;        // 1: axes log10 f and log10 sig0; 0: f and sig0 themselves
  int nx = 21;           // grid points along f (copied to the work array's nx for a run)
  int ny = 21;           // grid points along sig0
  float cpufac = 0.7f;   // calibration of the CPU guess, actual over estimated time
  int nsave = 0;         // parameters in the savepar slot
  float x1 = 0, x2 = 0;  // f range of the grid (log10 f in log-log mode)
  float y1 = 0, y2 = 0;  // sig0 range of the grid, mag (log10 sig0 in log-log mode)
  float linx1 = 0, linx2 = 0, liny1 = 0, liny2 = 0;  // automatic linear ranges
  float logx1 = 0, logx2 = 0, logy1 = 0, logy2 = 0;  // automatic log-log ranges
  float bof6 = 0, sig06 = 0;          // -2 ln L and sig0 of the 6-parameter entry fit
  float bof7 = 0, sig07 = 0, f7 = 0;  // -2 ln L, sig0 and f of the 7-parameter entry fit
  float cpufit6 = 0, cpufit7 = 0;     // CPU seconds of the two entry fits
  float best = 0;                     // lowest -2 ln L of the grid, the scan and the final fits
  int ibest = 1, jbest = 1;           // grid indices (f, sig0) of the best grid cell
  int ibest1 = 1;                     // index of the best point of the scan over f
  float cpugrid = 0;                  // CPU seconds of the last 2-D grid
};

constexpr int maxblend = 2048;  // capacity of the blend grid

// Settings and results of the Bayesian blend grid.
struct BlendGrid {
  bool set = false;          // the settings below have their first-use values
  int n_1 = 51;              // number of grid values
  char var = 'L';            // grid variable x: 'B' b, 'L' log10 b, 'F' b/(1 + b)
  float bx1 = -1, bx2 = 10;  // x range of the variable B
  float lx1 = -2, lx2 = 2;   // x range of L
  float fx1 = 0, fx2 = 1;    // x range of F
  float cen = 0;             // centre of the grid's split-Gaussian prior on b
  float sigm = 0;            // its width below the centre
  float sigp = 0;            // its width above the centre
  bool again = false;        // a grid result exists and the settings have not changed since
  int nsave = 0;             // parameters in the savepar slot
  int kgrid = 5;             // parameters of each grid fit: npfit on entry, at least 5
  int kfinal = 5;            // parameters of the final fits, min(kgrid, 7)

  // The last grid, as it was run.
  int n = 0;               // grid values in use
  char gridvar = 'L';      // its variable
  float gx1 = 0, gx2 = 0;  // its x range
  Vec1<float> par_1;       // x at each grid value
  Vec1<float> bof_1;       // -2 ln L at the grid value, prior term included
  Vec1<float> prior_1;     // prior density in x, 1 at the best grid value after the grid
  Vec1<float> post_1;      // relative posterior, 1 at the best grid value
  Vec1<float> cum_1;       // cumulative posterior up to the grid value (half its own weight)
  Vec1<float> b0_i;        // fitted model at each grid value: blend ratio fb/fs of site 1
  Vec1<double> hjd0_i;     // peak time, HJD
  Vec1<float> te_i;        // Einstein time, days
  Vec1<float> y0_i;        // impact parameter, Einstein radii
  Vec1<float> a0_i;        // peak magnification
  Vec1<float> smag0_i;     // baseline magnitude of site 1, mag
  Vec1<float> sigmag0_i;   // baseline noise of site 1, mag
  Vec1<float> erbscl_i;    // error-bar scale of site 1
  int ibest = 1;           // index of the best grid value
  float best = 0;          // its -2 ln L
  Arr1<float, 3> level;    // cumulative levels 0.16, 0.5, 0.84
  Arr1<int, 3> klevel;     // grid index at or below each level's crossing
  Arr1<float, 3> flevel;   // interpolation fraction towards the next grid index
  Arr1<float, 3> xlevel;   // x where the cumulative posterior reaches each level
  float blo = 0, bhi = 0;  // blend ratios at the levels 0.16 and 0.84
  float cpugrid = 0;       // CPU seconds of the grid
};

struct NoiseState {
  SigmaGrid sigmagrid;  // the S command's grid
  BlendGrid blendgrid;  // the BB command's grid
};

}  // namespace zolka
