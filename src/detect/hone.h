// Honing binary-lens fits: the u,a chi-square map's candidate planet
// positions turned into proper fits.
#pragma once

namespace zolka {

// The order in which the candidates are honed: the map's (rows of azimuth,
// separation fastest) or its reverse. Every candidate starts from the same
// state, so the order changes only the order of the printed lines.
enum class HoneOrder { map, reversed };

// The H command. Computes (or fetches) the u,a map for the current qpl, fits
// the point lens without a planet again (five parameters) for the reference
// chi2fit, asks "Parameters to tweak" (default 9, taken into 0 .. 9; from 6
// the error model and with 8 and 9 the planet's coordinates are refitted
// too). The candidates are the pixels that are local minima of the map
// (below their four neighbours) and beat the no-planet fit by more than
// delchi2, chosen before any is honed.
//
// Every candidate starts from the same whole no-planet state (the fit's
// lens, every site's fluxes, blend and error model) with the planet at its
// pixel, and refits that many parameters: with the error model among them,
// first with the error model held, then (with the planet among them) the
// lens and error model with the planet held, then all, then the error model
// alone; and again from the start with all of them freed at once, then the
// error model alone, keeping the better of the two. A refit that ends worse
// than its start keeps the start. Candidates are ranked by their -2 ln
// L, against the no-planet model's with as much of the error model fitted
// (lref): the pixel takes chi2fit + (-2 ln L - lref), so that the map's
// chi-square differences and the honed gains are one quantity. A candidate
// whose planet moves the start's chi-square by at most 2 % of delchi2 is not
// refitted: it is evaluated on that reference model with its planet, so that
// a planet that changes nothing comes out at lref whatever error model the
// user gave. Each
// candidate prints its map line and then its refitted planet, -2 ln L and
// gain (positive: the planet fits better).
//
// Reports the best and worst honed pixels (both start at pixel 1; the best
// with its refitted planet) with the gain chi2fit - value, sets the fit
// record (dchi2fit, smag0fit .. y0fit, xplfit, yplfit, qplfit) to the best,
// runs cumap at chi2fit + delchi2 and prints the largest detection
// probabilities. The model left is the best candidate's refit with its
// planet when it beats the no-planet fit by more than delchi2, else the
// no-planet fit with the user's planet; npfit is restored and the map
// summary goes to fort.20. Without data, without a planet or when the map
// cannot be made it prints why and returns. The honed values are no map:
// hone drops the u,a cache at the end (it is needed again, and WUA has
// nothing to write), and the caller marks the x,y cache out of date too
// (needs).
void hone(HoneOrder order = HoneOrder::map);

}  // namespace zolka
