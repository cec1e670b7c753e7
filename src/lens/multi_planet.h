// Magnification of a source by the star and its planets.
//
// Each planet is first judged by the single-lens images: a planet changes the
// light only near one of the two images the star alone makes, so its effect is
// estimated as the image's magnification times the excess magnification of a
// point lens of mass ratio q at the image-planet distance (Gould & Loeb 1992).
// Only planets whose estimate reaches 1e-7 of the total get the binary-lens
// solution; at most two planets enter, their excess magnifications adding.
//
// Positions here are in Einstein radii of the star alone, as in the point
// lens of the fits; the binary lens (whose own unit is the Einstein radius of
// star plus planet, sqrt(1 + q) times larger) is called in those units, so a
// planet that hardly matters changes the magnification hardly at all.
#pragma once

#include "lens/finite_point.h"

namespace zolka {

// Magnification of a source at (xs, ys) (star's Einstein radii, star at the origin)
// by the star and npl planets of mass ratios q(i) at (xp(i), yp(i)); xp, yp
// and q point at element 1 of npl values. Planets with q <= 0 are ignored.
// Reads and writes the image list (lens1, then lens2 for the planets that
// matter, its images in the star's units) and aspfirst, the planet that last entered the
// magnification: when another enters, or a magnification falls below 0.999, a report of the source
// and the planets is printed. Stops the program when the single-lens magnification is below 0.999.
float asp(float xs, float ys, int npl, const float* xp, const float* yp, const float* q);

// The same for a source disk of radius rho (star's Einstein radii) with limb
// darkening c (lens/finite_point.h): the star's disk magnification (fspl)
// and, for the planets that matter, the binary lens's (fsbl, in its own units
// as asp calls lens2), the two largest effects entering as in asp, excess
// magnifications adding. A planet matters when asp's estimate, with the
// image-planet distance shortened by the size of the disk's image
// (rho max(1, |theta|/u) for an image at theta), reaches 1e-7. A planet whose
// estimate stays below 1e-5 is far from every image of the disk, so its
// excess is smooth across the disk: it enters by its point-source excess at
// the centre (lens2 in the model's units less the point lens) added to the
// star's disk, without a binary-lens disk. rho = 0 is asp itself, report and all; otherwise nothing
// is printed and the image list is left alone. The status is the worst of the parts' (a = 0 unless
// ok or rough).
[[nodiscard]] FsStatus aspfs(float xs, float ys, int npl, const float* xp, const float* yp,
                             const float* q, float rho, float c, float& a);

}  // namespace zolka
