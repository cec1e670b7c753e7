// The separation/mass-ratio grid: how well a planet of separation u
// (Einstein radii) and mass ratio q can fit the data. For every cell of a grid
// in log10 u x log10 q the planet is put at a ring of azimuths around the lens
// star at that separation and the point-lens model (baseline, t0, tE, impact
// parameter, blend) is refitted at each azimuth with the planet held in
// place; the cell keeps its best azimuth.
//
// Grid values are the centres of equal cells spanning each range:
//   log10 u_i = ulog1 + (i - 0.5) (ulog2 - ulog1) / nu,  i = 1 .. nu
//   log10 q_j = qlog1 + (j - 0.5) (qlog2 - qlog1) / nq,  j = 1 .. nq
// so the spacing is the span over the count, not the requested step, and
// neither end of a range is itself a grid value. The azimuths always go round
// the whole circle, alpha_k = (k - 0.5) / naz 2 pi, measured from +y towards +x
// (the planet at (u sin alpha, u cos alpha)); the azimuth range and step only
// set how many there are.
//
// Results go to the shared work arrays: nx = nu, ny = nq, plotx(i) = log10 u_i,
// ploty(j) = log10 q_j, and per cell n = (j - 1) nx + i (u fastest) pic1(n) =
// the best -2 ln L over the azimuths, pic2(n), pic3(n) = that azimuth's planet
// x, y. A later grid command may replace them.
#pragma once

#include <functional>

#include "core/array1.h"

namespace zolka {

constexpr int maxcelluq = 2048 * 2048;  // cells of the map arrays pic1 .. pic3
constexpr int maxlineuq = 100000;       // columns, rows or azimuths (the plot columns)

// nint(|end2 - end1| / step) + 1 in single precision, as the menu shows it;
// -1 when the ratio is not finite or beyond two thousand million.
int griduqcount(float end1, float end2, float step);
// The counts of the current settings: columns (u), rows (q) and azimuths.
void griduqcounts(int& nu, int& nq, int& naz);
// Grid value i of n over a range: end1 + (i - 0.5) (end2 - end1) / max(n, 1).
float griduqvalue(float end1, float end2, int n, int i);
// Azimuth k of naz in radians: (k - 0.5) / max(naz, 1) 2 pi.
float griduqazimuth(int k, int naz);

// New settings of the u, q or azimuth grid. Each is refused with a message,
// and nothing changes, when the step is not above zero, when the grid would
// exceed the map arrays (more than maxcelluq cells or maxlineuq a side or
// azimuths), or when a log10 range end lies beyond +/-38 (10^end would not
// be a finite, normal float). A new u or q grid hides the results (ncalcuq =
// 0); a new azimuth grid does not. True when taken.
bool setgriduq_u(float ulog1, float ulog2, float dlogu);
bool setgriduq_q(float qlog1, float qlog2, float dlogq);
bool setgriduq_z(float deg1, float deg2, float ddeg);

// Entry of the command: prints "griduq ************" and ndata; without data
// returns false. Otherwise writes the fit summary to fort.20 and saves the
// first npfit parameters (savepar).
bool griduqentry();

// CPU seconds (of the calling thread) of one fit of the grid that the
// current settings make, measured: the mean of up to 8 of the grid's own
// five-parameter fits, the planet at cells and azimuths spread evenly over
// the grid, each from the model as it stands. A fit with a planet costs far
// more than one without (the binary-lens magnification), and its cost
// varies over the grid. The fits run quietly on the state, which is put
// back whole afterwards; 0 for an empty grid.
double griduqfitseconds();

// Calculation, first step: nx, ny, plotx, ploty and the plot ranges from the
// current settings; sizes pic1 .. pic3 to the grid.
void griduqaxes();

// Calculation, the grid itself (after griduqaxes and once the page of panels
// is open). Every fit of every cell starts from the model as it is at the
// call (every site's fluxes, blend and error model), with the planet placed
// at the cell's separation and azimuth and q at the cell's; so the cells
// are independent and run on threadcount() threads (core/threads.h), with
// the same results and printed text as on one. Each cell prints its azimuth
// fits and its report (its best azimuth's model shown); the calling thread
// then, cell by cell in order, fills the cell's azimuth scan (uqchi2_a,
// uqxpl_a, uqypl_a, uqdeg_a, kbestuq, nazuq) with bcelluq, upl and qpl and
// calls panel (may be empty; how the drawing of the cell's panel reaches
// this computation), stores the cell's best in pic1 .. pic3, keeps the best
// cell (a later equal one replaces it) and after each row prints the row's
// summary with the CPU time used and the forecast for the remaining rows.
// Leaves the model at the best cell's best-azimuth fit, with that cell's q
// and planet, npfit = 5, the primary pair as it was, and ncalcuq = 1.
void griduqcalc(const std::function<void()>& panel);

// True when the work arrays hold a grid of nx by ny cells with its axes
// (pic1 .. pic3, plotx, ploty large enough); otherwise prints
// "** NO U-Q GRID TO SHOW." and returns false.
bool griduqready();

// The table: a line " logu=" with the nx values of log10 u, then one line per
// row: log10 q, "|" and the row's pic1 values, every number "(f10.2)", built
// in a 128-character buffer (what passes its end is cut off).
void griduqtable();

// The cell with the smallest pic1 (the last of equal values, as the running
// best of the calculation keeps it) and its relative probability map p(n) =
// exp(max(-50, 0.5 (pic1(nbest) - pic1(n)))), n = 1 .. nx ny.
int griduqbestcell();
void griduqprob(Vec1<float>& p);

// The profile over u: for each column i, the row j with the smallest pic1 (the
// best mass ratio at that separation); prob(i) = exp(max(-50, 0.5 (best -
// that value))) with best the smallest pic1 of the whole grid, so the best
// column has 1; qlog(i) = ploty of that row.
void griduqprofile(Vec1<float>& prob, Vec1<float>& qlog);

}  // namespace zolka
