// Panels of the residuals against the observing conditions: the sky
// background (Y) and the seeing (Z). Each draws the residuals of the kind
// the sky or seeing correction uses (1 flux, 2 magnitude, 3 normalised) with
// their error bars, each site's correction line y = (x - median) c from its
// correlation coefficient c, and, dashed, the straight line fitted to the
// site's own points with its band of -+1 sigma.
//
// A file without a sky or seeing column stores -1 for every point: such a
// panel draws its frame and labels over a default window and says so.
#pragma once

namespace zolka {

// Residuals of kind ksky against the sky per unit dwell time.
void skyplot();

// Residuals of kind ksee (at least 1 for the plot) against the seeing. Only
// points with seebot < seeing < seetop count as good: the others are drawn
// with negative error bars, which keeps them out of the fitted lines.
void seeplot();

}  // namespace zolka
