/*
 * Writes one cached chi-square map to a text file. writemap loads a kind's map into the working
 * map with fetchgrid, prints its ranges and asks for a file name. It then builds the table with
 * maplines, appends the parameter block from writepar1 and writes it all at once through
 * write_textfile. maplines reads only the working map in the program state, so it gives that
 * kind's map only after fetchgrid.
 */
#include "output/map_file.h"

#include <cmath>
#include <string>

#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "core/text.h"
#include "detect/map_cache.h"
#include "lightcurve/files.h"
#include "numeric/stats.h"
#include "output/file_numbers.h"
#include "output/output_file.h"
#include "output/parameter_file.h"

namespace zolka {

namespace {

// Only the first word counts, in any case: "skip it" and "None" both skip.
bool is_skip(std::string_view reply) {
  const std::string w = upcase(firstword(reply));
  return w == "NONE" || w == "SKIP";
}

}  // namespace

std::string maplines(std::string_view kind) {
  const ProgramState& s = state();
  std::string text;
  keyline(text, "DELTACHI2(" + std::string(kind) + ")", "");
  keyline(text, "CHI2REF", field_real(s.chi2ref));
  keyline(text, "MAPQ", field_real(s.qmap));
  if (s.rhomap > 0) keyline(text, "MAPRHO", field_real(s.rhomap));
  keyline(text, "MAPFIT", field_int(s.mapfit));
  keyline(text, "MAPTWEAK", field_int(s.maptweak));
  keyline(text, "MAPDOF", field_int(s.mapdof));
  keyline(text, "MAPAXIS1", field_int(s.n_1));
  keyline(text, "MAPAXIS2", field_int(s.n_2));
  for (int i = 1; i <= s.n_1; ++i) keyline(text, "", field_int(i) + field_real(s.par_1(i)));
  for (int k = 1; k <= s.n_2; ++k) keyline(text, "", field_int(k) + field_real(s.par_2(k)));
  // The value grid stores i fastest: with n_1 = 3, point i = 2, k = 2 is element (2 - 1) 3 + 2 =
  // 5.
  for (int k = 1; k <= s.n_2; ++k) {
    for (int i = 1; i <= s.n_1; ++i) {
      const float delta = s.chi2_12((k - 1) * s.n_1 + i) - s.chi2ref;
      const bool last = i == s.n_1 && k == s.n_2;
      if (std::fabs(delta) > mapdelmin || last)
        keyline(text, "", field_int(i) + field_int(k) + field_real(delta));
    }
  }
  return text;
}

void writemap(std::string_view kind) {
  ProgramState& s = state();
  const std::string name(kind);
  // A kind without a stored map is refused before fetchgrid, which would
  // leave another kind's map in the working map.
  if (!hasmap(name)) {
    diag("** NO Chi2 MAP TO WRITE.  :(((.");
    return;
  }
  fetchgrid(name);
  // These are the ranges of both axes and of the raw chi-square values, not the deltas, and serve
  // the summary only.
  float lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0, clo = 0, chi = 0;
  mnmx(s.n_1, &s.par_1(1), lo1, hi1);
  mnmx(s.n_2, &s.par_2(1), lo2, hi2);
  mnmx(s.n_1 * s.n_2, &s.chi2_12(1), clo, chi);
  say("DeltaChi2(", name, ") for q", s.qmap);
  if (s.rhomap > 0) say("Source radius rho", s.rhomap);
  say("Chi2ref", s.chi2ref, " Dof", s.mapdof);
  say("Nfit", s.mapfit, " Ntweak", s.maptweak);
  // The kind's two letters name the axes: for "XY" the first line reports X with n_1 and its
  // range, the second Y with n_2.
  say(name.substr(0, 1), " ", s.n_1, lo1, hi1);
  say(name.substr(1, 1), " ", s.n_2, lo2, hi2);
  say("Chi2 min", clo, " max", chi);

  std::string dflt = filenameq(s.qmap) + "_dchi2." + name;
  nospace(dflt);
  say("Reply NONE or SKIP to skip output");
  const std::string file = file_name(inqfile("Write Map to file", dflt));
  if (is_skip(file)) return;

  std::string text = maplines(name);
  // writepar1 makes each site current in turn and ends on site 1, so writing a map changes the
  // current site.
  writepar1(text);
  std::string path;
  if (write_textfile(file, text, path)) say("Closed unit", textunit, " file: ", path);
}

}  // namespace zolka
