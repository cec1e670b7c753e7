/*
 * Writes the keyword parameter file and carries out the W command. writepar1 appends the whole
 * parameter block to a string from the program state, visiting each site through setsite.
 * writeparams writes that block alone to a file, while writemap appends it after a map. writeout
 * reads the typed reply: one character asks for a parameter file name, anything longer is a map
 * code turned into a kind for writemap.
 */
#include "output/parameter_file.h"

#include <string>

#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/text.h"
#include "model/current_site.h"
#include "model/startup.h"
#include "output/file_numbers.h"
#include "output/map_file.h"
#include "output/output_file.h"

namespace zolka {

namespace {

// A bare newline, without the leading blank that keyline would add even for an empty keyword.
void empty_line(std::string& text) {
  text += '\n';
}

}  // namespace

void writepar1(std::string& text) {
  ProgramState& s = state();
  // Text values get their separating blank inside the keyword; numeric values rely on the
  // right-aligned padding of their fixed fields.
  keyline(text, "EVENT ", std::string(trimmed(s.event)));
  keyline(text, "ALIAS ", std::string(trimmed(s.alias)));
  empty_line(text);
  keyline(text, "FITCODE ZOLKA");
  // Point or finite source (PS, FS), point or binary lens (PL, BL).
  const bool planet = has_planet(s), disk = s.rho > 0;
  // For example rho = 0.01 with a planet gives "MODEL FSBL"; rho = 0 and no planet gives "MODEL
  // PSPL".
  keyline(text, std::string("MODEL ") + (disk ? "FS" : "PS") + (planet ? "BL" : "PL"));
  // T0 is written relative to mjd0 and in the 64-bit field, keeping 15 significant digits of the
  // date.
  keyline(text, "T0", field_double(s.hjd0 - s.mjd0));
  keyline(text, "SIG(T0)", field_real(s.sigt0));
  keyline(text, "TE", field_real(s.te));
  keyline(text, "SIG(TE)", field_real(s.sigte));
  keyline(text, "U0", field_real(s.y0));
  keyline(text, "SIG(u0)", field_real(s.sigy0));
  keyline(text, "A0", field_real(s.a0));
  keyline(text, "SIG(A0)", field_real(s.siga0));
  keyline(text, "I0", field_real(s.smag0));
  keyline(text, "SIG(I0)", field_real(s.sigm0));
  keyline(text, "B0", field_real(s.b0) + "  = FB/FS");
  // No uncertainty of the blend ratio is computed.
  keyline(text, "SIG(B0)", field_real(0.0f));
  if (planet) {
    keyline(text, "QPL", field_real(s.qpl));
    keyline(text, "XPL", field_real(s.xpl));
    keyline(text, "YPL", field_real(s.ypl));
  }
  if (disk) {
    keyline(text, "RHO", field_real(s.rho));
    keyline(text, "SIG(RHO)", field_real(s.sigrho));
  }
  empty_line(text);
  keyline(text, "PMAX", field_real(s.prioritymax));
  empty_line(text);
  keyline(text, "NPFIT", field_int(s.npfit));
  keyline(text, "CHI2_4", field_real(s.chi2_4));
  keyline(text, "CHI2_5", field_real(s.chi2_5));
  keyline(text, "CHI2_6", field_real(s.chi2_6));
  keyline(text, "CHI2_7", field_real(s.chi2_7));
  empty_line(text);
  keyline(text, "INLIST ", std::string(trimmed(s.datfile)));
  keyline(text, "NDATA", field_int(s.ndata));
  keyline(text, "NSITE", field_int(s.nloc));
  for (int l = 1; l <= s.nloc; ++l) {
    // setsite makes site l current, so the unindexed fields below (site, glat, fs, syserr and the
    // rest) read that site; the _l(l) arrays are indexed directly.
    setsite(l);
    empty_line(text);
    keyline(text, "SITE ", std::string(trimmed(s.site)));
    keyline(text, "GLAT", field_double(s.glat));
    keyline(text, "GLON", field_double(s.glon));
    keyline(text, "ELEV", field_double(s.elev));
    keyline(text, "DIAM", field_real(s.diam));
    keyline(text, "LCFILE ", std::string(trimmed(s.datfile_l(l))));
    keyline(text, "NDAT", field_int(s.ndat_l(l)));
    keyline(text, "FS", field_real(s.fs));
    keyline(text, "FB", field_real(s.fb));
    keyline(text, "APIV", field_real(s.apiv));
    keyline(text, "SYSERR", field_real(s.syserr));
    keyline(text, "SIG0", field_real(s.sigmag0));
    keyline(text, "ERBSCL", field_real(s.erbscl));
    if (disk && s.ld_l(l) != 0) keyline(text, "LD", field_real(s.ld_l(l)));
  }
  setsite(1);
}

bool writeparams(std::string_view file) {
  const std::string name = file_name(file);
  std::string text;
  writepar1(text);
  std::string path;
  if (!write_textfile(name, text, path)) return false;
  say("Output file closed: ", path);
  // parfile keeps the name as typed, trimmed, not the expanded path or one with ".dat" added, so
  // the next W offers the name the user gave.
  state().parfile = name;
  return true;
}

void writeout(std::string_view reply) {
  ProgramState& s = state();
  say("... writeout ...", trimmed(reply));
  if (len1(reply) <= 1) {
    std::string name(trimmed(s.parfile));
    say("Data file ", trimmed(s.datfile));
    if (name.empty()) name = "parameters.dat";
    const std::string reply = inqfile("Output parameter file", name);
    // NONE writes nothing, as at the other output prompts.
    if (upcase(firstword(reply)) != "NONE") writeparams(reply);
    return;
  }
  // The code is the reply after its first character, trimmed and upper-cased, so "w xy" gives
  // "XY".
  const std::string code = upcase(trimmed(reply.substr(1)));
  say("Write Map Option ", code);
  const char first = code.empty() ? ' ' : code[0];
  // Order matters: "UA" starts with U but is caught by the UA test before the U test, so it maps
  // to UA, while "UQ", "U" or "UX" map to UQ; "F" alone matches nothing, since only K or the exact
  // "FQ" selects FQ.
  const char* kind = first == 'X' || first == 'C'   ? "XY"
                     : first == 'L' || code == "UA" ? "UA"
                     : first == 'T'                 ? "TF"
                     : first == 'K' || code == "FQ" ? "FQ"
                     : first == 'U' || code == "UQ" ? "UQ"
                                                    : nullptr;
  if (kind != nullptr) {
    writemap(kind);
    return;
  }
  diag("** Write Map Option not recognised.  Must be one of:");
  say("WXY ... Chi^2(x,y)");
  say("WUA ... Chi^2(lnu,alp)");
  say("WTF ... Chi^2(t,f)");
  say("WFQ ... Chi^2(f,q) NOT YET IMPLEMENTED");
  say("WUQ ... Chi^2(u,q) NOT YET IMPLEMENTED");
  say("Please try again.");
}

}  // namespace zolka
