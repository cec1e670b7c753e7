// The magnification of the star alone as the model's summaries quote it: the
// peak magnification a0 at the closest approach of the source's track (|y0|
// from the lens) and the magnification at the present moment.
#pragma once

namespace zolka {

// The magnification of the star alone (no planet) for a source at
// separation u (Einstein radii) from it: atotl(u) for a point source; for a
// source disk (rho > 0) the disk's magnification with site 1's limb
// darkening (0 without sites), the light curve the plots draw on site 1's
// scale. Reads rho, nloc and ld_l(1); writes nothing. Where the disk engine
// refuses its arguments (u not finite) it gives the point lens's value.
float star_magnification(float u);

// The peak magnification of the current model: star_magnification(|y0|).
float peak_magnification();

// The impact parameter u0 >= 0 whose peak magnification is a, the inverse of
// peak_magnification: ainv(a) for a point source; for a source disk the u0
// at which the disk's magnification (decreasing in u0) equals a, by
// bisection to a relative 1e-7 or better. -1 when no impact parameter gives
// a: a <= 1, or a above the disk's largest magnification, at u0 = 0.
float peak_impact(float a);

}  // namespace zolka
