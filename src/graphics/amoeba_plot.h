// The simplex progress plot: how the last run of the downhill simplex went,
// drawn from the history the minimiser keeps (one entry per iteration: the
// iteration count, the highest and lowest value of the simplex, their
// difference, and the two convergence measures RTOL and PTOL).
//
// The values are plotted as base-10 logarithms of their absolute values,
// never below max(1e-12, ftol/100). The logarithms replace the history in
// place, once per minimiser run, so a second plot of the same run reuses them.
#pragma once

#include <string>
#include <string_view>

namespace zolka {

// Draws the progress of the last simplex run on a page of one panel, asks the
// device (pgstart) and the plot-again question, and draws it again while
// that is answered yes. A blank title gives "Amoeba <n>", n counting the runs
// plotted so far. Prints "** amoebaplot **********" and the number of history
// entries; with none, or while another plot is open (a fit made for a panel
// being drawn), nothing else happens.
void amoebaplot(std::string_view title = "");

// The plot's y window in decades: from the smallest to the largest of the
// logarithms, each widened to an even number: ymn = 2 nint(lo/2 - 0.5),
// ymx = 2 nint(hi/2 + 0.5) (lo = -2.3 gives -4, hi = 1.0 gives 2).
void progress_window(float lo, float hi, float& ymn, float& ymx);

// The history entry whose values place the curve labels:
// max(1, nplot - nextra - 2), before the extra polishing iterations.
int progress_label_entry(int nplot, int nextra);

}  // namespace zolka
