// Chi-square map files: one cached map over two planet coordinates as a
// sparse text table, closed by the parameter block (parameter_file.h). Every
// line begins with one blank; integers take 12 characters, reals 15
// (file_numbers.h):
//
//   DELTACHI2(<kind>)
//   CHI2REF <chi2ref>     MAPQ <qmap>       [MAPRHO <rhomap>]  MAPFIT <mapfit>
//     (MAPRHO only for a map made with a finite source, rhomap > 0)
//   MAPTWEAK <maptweak>   MAPDOF <mapdof>   MAPAXIS1 <n_1>   MAPAXIS2 <n_2>
//   n_1 lines  i par_1(i)
//   n_2 lines  k par_2(k)
//   i k delta  for k = 1 .. n_2 (outer), i = 1 .. n_1 (inner), with
//              delta = chi2_12(i, k) - chi2ref, only where |delta| > 0.001:
//              the chi-square with the planet minus the reference (the fit
//              without it), negative where the planet improves the fit -- the
//              opposite sign of the delta chi-square the screen, fort.20 and
//              the map display show;
//              the last point (n_1, n_2) always, so the extent shows even
//              when the map is flat
//   the parameter block, EVENT .. the last site's ERBSCL
#pragma once

#include <string>
#include <string_view>

namespace zolka {

constexpr float mapdelmin = 0.001f;  // smallest chi-square change a map file lists

// The map lines above (without the parameter block) for the working map of
// the given kind, each ending in a newline.
std::string maplines(std::string_view kind);

// Writes the cached map of a kind ("XY", "UA", "TF", "FQ"; "UQ" has no
// cache): loads it into the working map (fetchgrid), shows its summary, asks
// for the file name ("Write Map to file", offering
// <datfile without extension>_q<nint(-100 log10 q)>_dchi2.<kind>) and
// writes the file, reporting "Closed unit 10 file: ". A kind without a map
// prints "** NO Chi2 MAP TO WRITE.  :(((." and leaves the working map as it
// was; a reply NONE or SKIP (either case) writes nothing. Open and write
// failures are reported and leave no file behind.
void writemap(std::string_view kind);

}  // namespace zolka
