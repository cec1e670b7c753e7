#include "output/parameter_file.h"

#include <string>

#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/text.h"
#include "model/current_site.h"
#include "output/file_numbers.h"
#include "output/map_file.h"
#include "output/output_file.h"

namespace zolka {

namespace {

constexpr int parunit = 10;  // unit number the messages show

void line(std::string& text, std::string_view keyword, const std::string& value = "") {
  text += ' ';
  text += keyword;
  text += value;
  text += '\n';
}

void empty_line(std::string& text) {
  text += '\n';
}

}  // namespace

void writepar1(std::string& text) {
  ProgramState& s = state();
  line(text, "EVENT ", std::string(trimmed(s.event)));
  line(text, "ALIAS ", std::string(trimmed(s.alias)));
  empty_line(text);
  line(text, "FITCODE ZOLKA");
  line(text, "MODEL PSPL");
  line(text, "T0", field_double(s.hjd0 - s.mjd0));
  line(text, "SIG(T0)", field_real(s.sigt0));
  line(text, "TE", field_real(s.te));
  line(text, "SIG(TE)", field_real(s.sigte));
  line(text, "U0", field_real(s.y0));
  line(text, "SIG(u0)", field_real(s.sigy0));
  line(text, "A0", field_real(s.a0));
  line(text, "SIG(A0)", field_real(s.siga0));
  line(text, "I0", field_real(s.smag0));
  line(text, "SIG(I0)", field_real(s.sigm0));
  line(text, "B0", field_real(s.b0) + "  = FB/FS");
  // No uncertainty of the blend ratio is computed.
  line(text, "SIG(B0)", field_real(0.0f));
  empty_line(text);
  line(text, "PMAX", field_real(s.prioritymax));
  empty_line(text);
  line(text, "NPFIT", field_int(s.npfit));
  line(text, "CHI2_4", field_real(s.chi2_4));
  line(text, "CHI2_5", field_real(s.chi2_5));
  line(text, "CHI2_6", field_real(s.chi2_6));
  line(text, "CHI2_7", field_real(s.chi2_7));
  empty_line(text);
  line(text, "INLIST ", std::string(trimmed(s.datfile)));
  line(text, "NDATA", field_int(s.ndata));
  line(text, "NSITE", field_int(s.nloc));
  for (int l = 1; l <= s.nloc; ++l) {
    setsite(l);
    empty_line(text);
    line(text, "SITE ", std::string(trimmed(s.site)));
    line(text, "GLAT", field_double(s.glat));
    line(text, "GLON", field_double(s.glon));
    line(text, "ELEV", field_double(s.elev));
    line(text, "DIAM", field_real(s.diam));
    line(text, "LCFILE ", std::string(trimmed(s.datfile_l(l))));
    line(text, "NDAT", field_int(s.ndat_l(l)));
    line(text, "FS", field_real(s.fs));
    line(text, "FB", field_real(s.fb));
    line(text, "APIV", field_real(s.apiv));
    line(text, "SYSERR", field_real(s.syserr));
    line(text, "SIG0", field_real(s.sigmag0));
    line(text, "ERBSCL", field_real(s.erbscl));
  }
  setsite(1);
}

bool writeparams(std::string_view file) {
  const std::string name = file_name(file);
  std::string text;
  writepar1(text);
  std::string path;
  int err = 0;
  const Written w = write_openfile(parunit, name, "FORMATTED", text, path, err);
  if (w != Written::ok) {
    diag(w == Written::open_failed ? "** ERROR opening file " : "** ERROR writing file ", name);
    print_reason(err);
    return false;
  }
  say("Output file closed: ", path);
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
    writeparams(inq("Output parameter file", name));
    return;
  }
  const std::string code = upcase(trimmed(reply.substr(1)));
  say("Write Map Option ", code);
  const char first = code.empty() ? ' ' : code[0];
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
