// The error-scale and baseline-noise grid of site 1 (the S command).
//
// The error-bar scale f (erbscl) and the baseline noise sig0 (sigmag0, mag)
// trade off against each other: both widen the error bars. The grid fits the
// lens at every (f, sig0) with the error model held, turns -2 ln L into
// probabilities relative to the best fit, P = exp(-(BoF - best)/2), and adds
// a scan over f with sig0 fitted. The grid is linear in both axes or
// logarithmic in both (axes log10 f and log10 sig0).
//
// Settings and results: state().sigmagrid; the cells in the work arrays
// (pic1, plotx, ploty, nx, ny), the scan in the scratch columns plot(3) and
// plot(4) (see core/state/noise.h). The plots are drawn through the state's
// sigmaplot hook, which the graphics code registers at start-up.
#pragma once

namespace zolka {

// The S command: entry fits and automatic ranges, then the option menu until
// Q. Only the first line without data.
void gridsigma();

// Nearest third of a decade: nint(3 v)/3.
float round3(float v);
// The automatic linear and log-log ranges from the entry fits (bof6 ... f7).
void sigmaautorange();
// The L option's switch of grid mode (0 linear, >= 1 log-log): every range
// end v becomes 10^v on the way to linear; on the way to log-log the upper
// ends become log10 max(2, f) and log10 sig0 with the lower ends 0.60206
// (a factor 4) below. The same mode changes nothing.
void sigmamode(int mode);
// The X (axis 'X') and Y (axis 'Y') options' rules for a new range (a, b):
// linear: the minimum becomes max(0, a), the maximum b only above it;
// log-log: both taken, equal values giving max = min + 0.5. A reply that
// would leave the range reversed or empty, or reach beyond the values a fit
// can take (log10 beyond +-10, linear beyond 1e10), is refused: "** INVALID
// REPLY. :(((." and nothing changes. Returns whether the range was taken.
bool sigmarange(char axis, float a, float b);
// Grid coordinates at the cell centres: plotx(i) = x1 + (i - 0.5)/nx (x2 - x1),
// ploty(j) likewise; sets the work array's nx, ny from the settings.
void sigmaaxes();
// The G option without its plot: the 2-D grid with its restores and saves, the
// scan over f, the three final fits and the relative probabilities; corrects
// the CPU calibration.
void sigmarun();
// The CPU guess of a grid, seconds: nx ny (CPU per 6-parameter fit) calibration.
float sigmaguess();

}  // namespace zolka
