// The Bayesian blend analysis of site 1 (the BB command).
//
// The blend ratio b = fb/fs is poorly constrained by a light curve: a brighter
// source with a smaller peak fits a blended event almost as well. The grid
// holds b at each value of a grid in a variable x, refits the other lens
// parameters, adds a split-Gaussian prior on b and turns -2 ln L into a
// posterior in x, whose cumulative gives the median and the 1-sigma range of
// b (the levels 0.16, 0.5 and 0.84). Variables:
//   'B'  x = b              b = x          |db/dx| = 1
//   'L'  x = log10 b        b = 10^x       |db/dx| = b ln 10
//   'F'  x = b/(1 + b)      b = x/(1 - x)  |db/dx| = 1/(1 - x)^2
// (F is the blend fraction fb/(fb + fs)). The prior density in x is the
// prior in b times |db/dx|, so every variable describes the same prior.
//
// Settings and results: state().blendgrid. The plots are drawn through the
// state's blendplot hook, which the graphics code registers at start-up.
#pragma once

namespace zolka {

// The BB command: the option menu until Q. Only the first line without data.
void gridblend();

// b for the grid variable var at x, and |db/dx| in dbdx.
float blendratio(char var, float x, float& dbdx);
// The x range of variable var in the settings.
void blendrange(char var, float& x1, float& x2);
// The B, L and F options' new range (a, b) for variable var: ranges are
// refused (with a message, nothing changed) when they would let the grid reach
// an impossible blend: B below -1 (no baseline flux left), L beyond +-10,
// F outside 0 .. 1 (1 is an infinite blend). Returns whether it was taken.
bool blendsetrange(char var, float a, float b);
// The grid values at the cell centres of the chosen variable's range:
//   x_j = x2 f_j + x1 (1 - f_j),  f_j = (j - 0.5)/max(n_1, 1)
// into par_1 (sizing every per-grid array to n_1).
void blendaxes();
// The G option without its plot: the grid, the restore and the two report
// passes with the adoption of the grid's prior, the final fits, and the
// posterior with its levels and the 1-sigma range of b. When no grid value
// gives a finite -2lnL it says so, puts the model back as it was before the
// grid, adopts no prior and returns false.
bool blendrun();
// The posterior of the last grid: post_1, cum_1 (each grid value standing
// for its cell, the cumulative at a value counts half of that value's
// weight), the prior rescaled to 1 at the best grid value, the levels 0.16,
// 0.5, 0.84 (interpolated between grid values) and blo, bhi; prints the range
// of b around the current b0.
void blendposterior();

}  // namespace zolka
