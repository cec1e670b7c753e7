// The orbit panels of the plot menu: the probability of detecting a planet
// of mass ratio qpl against its orbit radius (P), and the projected density
// of a random orbit on the lens plane (O). The computations are in
// detect/orbits.h.
#pragma once

namespace zolka {

// P(det | a) against log10 a/R_E from -1 to 2, on a log10 P axis from -4 to
// 0, for the thresholds delchi2, then 100, 50 and 25 where different. Asks
// for the probability file (default: the data file's name, "_q" and
// nint(-100 log10 q), ".plog"), computes or fetches the u,a map, then for
// each threshold prints the probability at a = R_E and averaged over the
// radii and writes a line to fort.22; the first threshold is drawn as dots
// and a histogram in kolor_data, the others as lines of styles 2, 3, 4 in
// kolor_window. Finally the column file (log10 a and log10 P per threshold)
// unless the name is blank or NONE. Without data, without a planet or when
// the map cannot be made it prints why and leaves the panel empty or bare.
void pplot();

// The projected density of a planet on a random circular orbit of radius a
// (Einstein radii) over the lens plane, three pixels per planet Einstein
// radius, as a greyscale with a wedge, with the star, the Einstein ring,
// the planet and the data's image tracks. Without a planet (qpl <= 0) it
// prints why and leaves the panel empty.
void oplot(float a);

}  // namespace zolka
