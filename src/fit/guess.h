// The starting model of a light curve: the initial lens guess.
#pragma once

namespace zolka {

// Bounds of the centre grid of one width, so that the guess stays quick on any
// file: at most maxcentres centres, and at most maxtemplates evaluations of
// the bump (centres times points). The program always uses the defaults; a
// caller that runs the guess on very many inputs (the fuzz target) may
// tighten them.
struct GuessBounds {
  int maxcentres = 5000;
  double maxtemplates = 4e6;
};

// Resets the model and every site's error model to neutral values (no blend,
// no baseline noise, unit error-bar scales, the prior widths and systematic
// error of the settings) and finds a starting point-lens model from site 1's
// magnitudes without any fit: the brightening is modelled as a Gaussian bump
// in time, its width scanned over 20 values from 10^(1/3) to 100 days and its
// centre over the data's time span in steps of a tenth of the width (the span
// of the bulk of the times, see bulkrange, with a bounded number of centres); the best
// bump (smallest -log10 of its likelihood times the prior on log10 te) gives
// the peak time, peak magnification, impact parameter, Einstein time and
// baseline magnitude. A baseline brighter than the median magnitude is moved
// to the median, keeping the peak brightness and its width in days. Finally
// npfit = 1 and the sites' source fluxes are solved (fitfsfb). A planet
// already set is kept. Does nothing without data. Uses the scratch columns
// plot1 and plot2. The centre grids keep within bounds.
void guesslens(const GuessBounds& bounds = {});

// After a load with data: the starting model (guesslens), the times again
// (the starting model may move hjd0), the plot window and the closing
// summary.
void afterload();

// Number of bump centres for a width tsig (days) over a time span (days) of n
// points: one per tenth of the width, at least 2, and bounded so that a width
// costs at most bounds.maxtemplates bump evaluations however long the span.
int guesscentres(float span, float tsig, int n, const GuessBounds& bounds = {});

}  // namespace zolka
