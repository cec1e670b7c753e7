// The cached chi-square maps, one per kind ("XY", "UA", "TF", "FQ"; see
// grids.h), and the test of whether a cached map can stand for a new one.
//
// A cached map holds its values (c_xy, c_ua, c_tf, c_fq), shares its axes
// with the kind's grid builder, and keeps a hold record of the grid it was
// made on (counts, first and last axis values, the tweak count, the source
// and, but for "FQ", the mass ratio). The kind's need flag (needcxy, ...) is true while the
// cache must be recomputed: set by a failed reuse test and, for "XY" and
// "UA", by needs() after any command that may change the model; cleared by
// storing a map.
#pragma once

#include <string_view>

#include "core/state/maps.h"

namespace zolka {

// Reuse tests. Each compares the kind's current grid (just built by gridbox)
// and, but for FQ, qpl with the hold record, prints both, then asks
// "Parameters to tweak" (default: the held tweak count for XY, ntweak for the
// others), stores the reply clamped to 0 .. 7 in ntweak, and sets the need
// flag when anything differs: q at all, the source (sourcechanged), an axis
// count (or a count below 1), or an end of an axis by more than 0.002 (XY)
// or 0.001 (the others). With a finite source, now or in the record, it also
// prints "rho old <held>  new <rho>". Returns the need flag.
bool checkcxy();
bool checkcua();
bool checkctf();
bool checkcfq();

// Write the hold record of the map just stored in the kind's cache; the
// first record written in a run also marks the cache as needed. stowcxy
// prints "* stowcxy ntweak" with ntweak and the grid size.
void stowcxy();
void stowcua();
void stowctf();
void stowcfq();

// Records the model's source (rho, and the sites' limb darkening ld_l when
// rho > 0) in h.
void holdsource(SourceHold& h);
// True when the model's source differs from the one held in h: rho at all,
// or, with rho > 0, the number of sites or any site's limb darkening. At
// rho = 0 on both sides the coefficients do not matter (a point source has
// no limb).
bool sourcechanged(const SourceHold& h);

// True when the kind's reuse test passes; false for any other option.
bool useoldmap(std::string_view opt);

// Copies the working map (n_1, n_2, par_1, par_2, chi2_12) into the kind's
// cache, writes its hold record, clears its need flag and files the map's
// metadata (qmap but for FQ, rhomap, mapfit, maptweak, mapdof, chi2ref, cpumap) and
// the working fit record (dchi2fit, qplfit, xplfit, yplfit and the lens
// hjd0fit, tefit, y0fit, a0fit, smag0fit), so that a map fetched later is
// titled and marked with its own best pixel, not another kind's.
// Another option prints "** invalid stowgrid(" and changes nothing.
void stowgrid(std::string_view opt);
// Copies the kind's cache into the working map with its metadata and fit
// record and shows the grid. Another option prints "** invalid fetchgrid(", and a cache that
// holds no map of its grid's size prints an error; both leave the working
// map as it was.
void fetchgrid(std::string_view opt);
// True when the kind's cache holds a map of at least one point on the kind's
// current grid, so that fetchgrid will load it; false for any other option.
bool hasmap(std::string_view opt);

// Forgets every cached map and the u-q grid's results, after a change of
// the data that they were computed on (a load, a rebinning): the maps are
// emptied (hasmap false, so they can be neither reused nor written), their
// hold records cleared and their need flags set, and the u-q grid must be
// calculated again before its table, plots or dump, and the blend grid before
// its plot is drawn again.
void forgetmaps();

}  // namespace zolka
