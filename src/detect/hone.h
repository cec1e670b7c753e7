// Honing binary-lens fits: the u,a chi-square map's candidate planet
// positions turned into proper fits.
#pragma once

namespace zolka {

// The H command. Computes (or fetches) the u,a map for the current qpl, fits
// the point lens without a planet again (five parameters) for the reference
// chi2fit, asks "Parameters to tweak" (default 9, taken into 0 .. 9; with 8
// and 9 the planet's coordinates are refitted too), and at every pixel that
// is a local minimum of the map (below its four neighbours) and beats the
// no-planet fit by more than delchi2 refits that many parameters from the
// no-planet model with the planet placed there; the refitted chi-square
// replaces the pixel's in c_ua. Reports the best and worst refitted pixels
// (both start at pixel 1), sets the fit record (dchi2fit, smag0fit ..
// y0fit, xplfit, yplfit, qplfit) to the best, runs cumap at chi2fit +
// delchi2 and prints the largest detection probabilities. The user's planet
// and npfit are restored and the map summary goes to fort.20. Without data,
// without a planet or when the map cannot be made it prints why and returns.
// The caller marks the x,y and u,a caches out of date afterwards (needs), so
// that the honed values do not pass for a plain map.
void hone();

}  // namespace zolka
