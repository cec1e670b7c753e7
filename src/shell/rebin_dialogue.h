// The baseline rebinning dialogue (command X).
#pragma once

namespace zolka {

// Reports every site's baseline statistics, shows the rebinning menu and
// acts on the replies until Q: S the sites to rebin (reset to all on every
// entry), D the bin width, C the clip, A the age limit, O the |x| limit, P
// the light curve over its residuals, T the plot's time range, B rebin. The
// settings get their first values (7 days, 2 sigma, 0 years, 1 tE) on the
// first entry and keep what the user sets until the program ends; a refused
// value leaves a setting as it was.
void rebindata();

}  // namespace zolka
