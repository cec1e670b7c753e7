// The forecast of a grid of fits, and the limit above which a grid is not
// started: a step mistyped by a factor of a thousand must not start a
// calculation of days that only a kill would end.
#pragma once

namespace zolka {

// Prints the number of fits of a grid and its CPU forecast, nfits times
// cpufit seconds of one fit (" Grid of N fits, CPU forecast S s"). When the
// forecast exceeds the limit cpulimit (seconds; E, code CPU, sets it) prints
// "** GRID TOO LONG: ..." with the forecast and the limit and returns false;
// the caller then starts nothing.
bool gridforecast(double nfits, double cpufit);

}  // namespace zolka
