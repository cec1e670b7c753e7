// The separation/mass-ratio grid's plots (detect/griduq.h computes the grid):
// the page of per-cell panels drawn while the grid is computed, and the map
// and profile plots of its result.
#pragma once

namespace zolka {

// Opens the page of nx by ny cell panels for the calculation (pgstart with
// the grid's nx, ny), installs the colours and character height 2.
void griduqpage();

// The panel of the cell just computed: -2 ln L against azimuth (uqdeg_a,
// uqchi2_a) joined by a line, the best azimuth marked by symbol 17 and a
// vertical line; labelled "u=" upl, "logq=" log10 qpl and "-2lnL=" the cell's
// best value. Each axis spans the values, the -2 ln L axis widened by 0.3 of
// its span at both ends (a span of zero by 1).
void griduqpanel();

// The result plots, repeated while the plot-again question says yes: which
// '2' draws the map panel, '1' the map panel and the profile panel, on a page
// of 1 x 2 panels.
//   Map: the relative probability of every cell exp(max(-50, (best - v)/2))
//     as a greyscale over log10 u and log10 q (0 background, 1.5 foreground),
//     contours at 0.1 and 0.01 (colour 3), the best cell (symbol 5), the
//     current model (log10 upl, log10 qpl; symbol 24), and dashed in the model
//     colour the best log10 q of each column (the ridge of the map).
//   Profile: for each column the relative probability of its best cell (the
//     profile likelihood over u), its best column marked, and the current
//     model's u as a vertical line with symbol 24 at 1.
// Refuses ("** NO U-Q GRID TO SHOW.") when the work arrays hold no grid.
void griduqplots(char which);

}  // namespace zolka
