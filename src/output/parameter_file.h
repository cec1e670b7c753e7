// The keyword parameter file that W writes: the event's names, the
// point-lens model with its uncertainties, the observing priority, the
// chi-square ladder, then one block per site. Every line begins with one
// blank and a keyword, followed directly by its value in the fixed fields of
// file_numbers.h (64-bit: T0, GLAT, GLON, ELEV; integers: NPFIT, NDATA,
// NSITE, NDAT; texts as they stand):
//
//    EVENT <event>           T0 <hjd0 - mjd0>        PMAX
//    ALIAS <alias>           SIG(T0) TE SIG(TE)      (empty)
//    (empty)                 U0 SIG(u0) A0 SIG(A0)   NPFIT
//    FITCODE ZOLKA           I0 SIG(I0)              CHI2_4 .. CHI2_7
//    MODEL PSPL              B0 <b0>  = FB/FS        (empty)
//                            SIG(B0) 0               INLIST <datfile>
//                            (empty)                 NDATA NSITE
//
// 29 lines, then for each site 14 lines: (empty), SITE <name>, GLAT, GLON,
// ELEV, DIAM, LCFILE <file>, NDAT, FS, FB, APIV, SYSERR, SIG0, ERBSCL.
// The same block closes every chi-square map file.
//
// That is the file of a point source and a point lens (MODEL PSPL). A model
// with a planet (has_planet: qpl > 0, not at its start position) is named
// PSBL and carries it in three more lines
// after SIG(B0): QPL, XPL, YPL (mass ratio, position in Einstein radii). A
// finite source (rho > 0) is named FSPL or FSBL and adds, after those, RHO
// and SIG(RHO) (Einstein radii; the uncertainty 0 unless a fit freed rho),
// and in each site's block a last line LD with the site's limb-darkening
// coefficient when that is not 0.
#pragma once

#include <string>
#include <string_view>

namespace zolka {

// Appends the lines of the parameter block to text, each ending in a newline.
// Makes each site current in turn (setsite) for its block and leaves site 1
// current.
void writepar1(std::string& text);

// Writes the parameter block to file (named in the manner of openfile) and
// prints "Output file closed: " with the path; on success parfile becomes
// the name. A failure prints "** ERROR opening file " (or "** ERROR writing
// file ") with the name and its reason, writes nothing and keeps parfile.
// Returns true when the file was written.
bool writeparams(std::string_view file);

// The W command with the reply as typed. A reply of one character writes the
// parameter file under a name asked for ("Output parameter file", offering
// the last name written, else "parameters.dat"; NONE writes nothing); a longer reply is a map
// code: X or C the x,y map, L or UA the u,a map, T the t,f map, K or FQ the
// f,q map, U or UQ the u,q map, written by writemap. Another code lists the
// codes and returns.
void writeout(std::string_view reply);

}  // namespace zolka
