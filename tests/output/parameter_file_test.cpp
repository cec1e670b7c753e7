// The parameter file: its line layout (read back by a reader written from
// the keyword table), the W dialogue with its default names, and failures
// that leave older files alone.
#include "output/parameter_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "output/output_checks.h"
#include "output/parameter_reader.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::CapturedConsole;
using test::has_text;
using test::TempDir;

// A fitted three-site event, set by hand.
void three_sites() {
  // Builds every field that writepar1 prints, so the expected lines below can be traced from these
  // numbers.
  test::fresh_state();
  ProgramState& s = state();
  s.event = "OB-08-123";
  s.alias = "MB-08-310";
  s.datfile = "@ob123";
  s.mjd0 = 2450000;
  // T0 is written as hjd0 - mjd0 = 4687.123456789; the expected " T0   4687.12345678918" shows 15
  // significant digits of that 64-bit difference, not the decimal as typed.
  s.hjd0 = 2454687.123456789;
  s.te = 25.12345f;
  s.y0 = 0.05f;
  s.a0 = 20.01f;
  s.smag0 = 17.5f;
  s.sigt0 = 0.0012f;
  s.sigte = 1.5f;
  s.sigy0 = 0.002f;
  s.siga0 = 0.8f;
  s.sigm0 = 0.01f;
  s.prioritymax = 12345678.0f;
  s.npfit = 5;
  s.chi2_4 = 1.01f;
  s.chi2_5 = 0.99f;
  s.chi2_6 = 0.98f;
  s.chi2_7 = 0.97f;
  s.ndata = 600;
  s.nloc = 3;
  const char* names[] = {"OGLE", "MOA", "Danish"};
  for (int l = 1; l <= 3; ++l) {
    s.site_l(l) = names[l - 1];
    s.datfile_l(l) = std::string("site") + std::to_string(l) + ".dat";
    // Sites get 200, 300 and 400 points, so the index ranges run 1..200, 201..500 and 501..900,
    // each starting one past the previous site's it2.
    s.ndat_l(l) = 100 * l + 100;
    s.it1_l(l) = l == 1 ? 1 : s.it2_l(l - 1) + 1;
    s.it2_l(l) = s.it1_l(l) + s.ndat_l(l) - 1;
    // Site 1 gets -29 - 1/3 = -29.3333333333333, the GLAT line expected for OGLE.
    s.glat_l(l) = -29.0 - l / 3.0;
    s.glon_l(l) = -70.7 + 100 * l;
    s.elev_l(l) = 2300.0 + l;
    s.diam_l(l) = 1.3f * l;
    s.fs_l(l) = 0.5f * l;
    s.fb_l(l) = 0.125f * l;
    s.apiv_l(l) = 1.0f + l;
    s.syserr_l(l) = 0.003f;
    s.sigmag0_l(l) = 0.01f * l;
    // Site 3 gets 1.0 + 0.3 = 1.3, the ERBSCL of the very last line of the file.
    s.erbscl_l(l) = 1.0f + 0.1f * l;
  }
  s.b0 = 0.25f;
  // The planet stays at its start position: no planet of the model.
}

TEST(Writepar1, ThreeSitesGive29Plus3Times14Lines) {
  three_sites();
  std::string text;
  writepar1(text);
  const std::vector<std::string> lines = test::lines_of(text);
  // 29 header lines plus a 14-line block per site: 29 + 42 = 71 for three sites.
  ASSERT_EQ(lines.size(), 29u + 3 * 14);
  // Fixed texts, the empty lines, the blend line and the zero after SIG(B0).
  EXPECT_EQ(lines[0], " EVENT OB-08-123");
  EXPECT_EQ(lines[1], " ALIAS MB-08-310");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], " FITCODE ZOLKA");
  EXPECT_EQ(lines[4], " MODEL PSPL");
  EXPECT_EQ(lines[5], " T0   4687.12345678918     ");
  EXPECT_EQ(lines[7], " TE   25.12345    ");
  EXPECT_EQ(lines[9], " U0  5.0000001E-02");
  EXPECT_EQ(lines[15], " B0  0.2500000      = FB/FS");
  EXPECT_EQ(lines[16], " SIG(B0)  0.0000000E+00");
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], " PMAX  1.2345678E+07");
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20], " NPFIT           5");
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26], " INLIST @ob123");
  EXPECT_EQ(lines[28], " NSITE           3");
  EXPECT_EQ(lines[29], "");
  EXPECT_EQ(lines[30], " SITE OGLE");
  EXPECT_EQ(lines[31], " GLAT  -29.3333333333333     ");
  EXPECT_EQ(lines[35], " LCFILE site1.dat");
  // Index 70 is the last line: 29 header lines + 2 full site blocks (28) + 13 lines into the third
  // block.
  EXPECT_EQ(lines[70], " ERBSCL   1.300000    ");
  // Site 1 is left current.
  EXPECT_EQ(state().loc, 1);
  EXPECT_EQ(state().site, "OGLE");
}

TEST(Writepar1, ReadsBackToTheStateAtThePrintedPrecision) {
  three_sites();
  std::string text;
  writepar1(text);
  const ProgramState& s = state();
  const test::ParameterFile p = test::read_parameters(text);
  EXPECT_EQ(p.text.at("EVENT"), "OB-08-123");
  EXPECT_EQ(p.text.at("INLIST"), "@ob123");
  // 15 digits of a 64-bit value, 7 of a 32-bit one.
  EXPECT_NEAR(p.num.at("T0"), s.hjd0 - s.mjd0, 1e-10);
  const std::map<std::string, float> header = {
      {"SIG(T0)", s.sigt0}, {"TE", s.te},         {"SIG(TE)", s.sigte},    {"U0", s.y0},
      {"SIG(u0)", s.sigy0}, {"A0", s.a0},         {"SIG(A0)", s.siga0},    {"I0", s.smag0},
      {"SIG(I0)", s.sigm0}, {"B0", s.b0},         {"PMAX", s.prioritymax}, {"CHI2_4", s.chi2_4},
      {"CHI2_5", s.chi2_5}, {"CHI2_6", s.chi2_6}, {"CHI2_7", s.chi2_7},    {"NPFIT", 5},
      {"NDATA", 600},       {"NSITE", 3},         {"SIG(B0)", 0}};
  // A relative tolerance of 5e-7 is half a unit in the seventh significant digit of a 32-bit
  // value; for SIG(B0) the value is 0, so the tolerance is 0 and the read-back must be exactly
  // zero.
  for (const auto& [key, v] : header) EXPECT_NEAR(p.num.at(key), v, 5e-7 * std::fabs(v)) << key;
  ASSERT_EQ(p.sites.size(), 3u);
  for (int l = 1; l <= 3; ++l) {
    const auto& b = p.sites[static_cast<std::size_t>(l - 1)];
    EXPECT_EQ(b.text.at("SITE"), s.site_l(l));
    EXPECT_EQ(b.text.at("LCFILE"), s.datfile_l(l));
    // Absolute tolerances scale with the size of each 64-bit value at 15 digits: about 29 for GLAT
    // (1e-13), up to 229.3 for GLON (1e-12), about 2300 for ELEV (1e-11).
    EXPECT_NEAR(b.num.at("GLAT"), s.glat_l(l), 1e-13);
    EXPECT_NEAR(b.num.at("GLON"), s.glon_l(l), 1e-12);
    EXPECT_NEAR(b.num.at("ELEV"), s.elev_l(l), 1e-11);
    EXPECT_EQ(b.num.at("NDAT"), s.ndat_l(l));
    const std::map<std::string, float> site = {{"DIAM", s.diam_l(l)},     {"FS", s.fs_l(l)},
                                               {"FB", s.fb_l(l)},         {"APIV", s.apiv_l(l)},
                                               {"SYSERR", s.syserr_l(l)}, {"SIG0", s.sigmag0_l(l)},
                                               {"ERBSCL", s.erbscl_l(l)}};
    for (const auto& [key, v] : site)
      EXPECT_NEAR(b.num.at(key), v, 5e-7 * std::fabs(v)) << key << " of site " << l;
  }
}

// A planet fit used to be written as a point lens with no planet at all (it
// could not be saved); the planet and a finite source now have their lines,
// and each kind of model its name. Only what the model has is written.
TEST(Writepar1, PlanetAndSourceRadiusAddTheirLinesAndReadBack) {
  struct Case {
    float q, rho, ld2;  // mass ratio, source radius, limb darkening of site 2
    const char* model;
    std::vector<std::string> extra;  // keyword lines after SIG(B0), in order
  };
  // The last case has a finite source but site 2 without limb darkening, so it must add no LD
  // line.
  for (const Case& c :
       {Case{0.004f, 0, 0.6f, "PSBL", {"QPL", "XPL", "YPL"}},
        Case{0, 0.00493f, 0.6f, "FSPL", {"RHO", "SIG(RHO)"}},
        Case{0.004f, 0.00493f, 0.6f, "FSBL", {"QPL", "XPL", "YPL", "RHO", "SIG(RHO)"}},
        Case{0.004f, 0.00493f, 0, "FSBL", {"QPL", "XPL", "YPL", "RHO", "SIG(RHO)"}}}) {
    SCOPED_TRACE(c.model);
    three_sites();
    ProgramState& s = state();
    s.qpl = c.q;
    s.xpl = 1.1234567f;
    s.ypl = -0.2345678f;
    s.rho = c.rho;
    s.sigrho = 0.00021f;
    s.ld_l(2) = c.ld2;
    std::string text;
    writepar1(text);
    const std::vector<std::string> lines = test::lines_of(text);
    // An LD line only for a finite source, and only for the site that has one.
    const bool ld = c.rho > 0 && c.ld2 != 0;
    // For example FSBL with LD on site 2: 29 + 5 + 42 + 1 = 77 lines.
    ASSERT_EQ(lines.size(), 29u + c.extra.size() + 3 * 14 + (ld ? 1 : 0));
    EXPECT_EQ(lines[4], std::string(" MODEL ") + c.model);
    // The optional lines start at index 17, right after SIG(B0) at 16, and the header's empty line
    // must follow them.
    for (std::size_t k = 0; k < c.extra.size(); ++k)
      EXPECT_EQ(lines[17 + k].rfind(" " + c.extra[k] + " ", 0), 0u) << lines[17 + k];
    EXPECT_EQ(lines[17 + c.extra.size()], "");

    const test::ParameterFile p = test::read_parameters(text);
    EXPECT_EQ(p.text.at("MODEL"), c.model);
    // Planet keywords are present exactly when q > 0, and RHO exactly when rho > 0, whatever the
    // other setting.
    EXPECT_EQ(p.num.count("QPL"), c.q > 0 ? 1u : 0u);
    EXPECT_EQ(p.num.count("RHO"), c.rho > 0 ? 1u : 0u);
    if (c.q > 0) {
      EXPECT_NEAR(p.num.at("QPL"), s.qpl, 5e-7 * s.qpl);
      EXPECT_NEAR(p.num.at("XPL"), s.xpl, 5e-7 * std::fabs(s.xpl));
      EXPECT_NEAR(p.num.at("YPL"), s.ypl, 5e-7 * std::fabs(s.ypl));
    }
    if (c.rho > 0) {
      EXPECT_NEAR(p.num.at("RHO"), s.rho, 5e-7 * s.rho);
      EXPECT_NEAR(p.num.at("SIG(RHO)"), s.sigrho, 5e-7 * s.sigrho);
    }
    ASSERT_EQ(p.sites.size(), 3u);
    // Only site 2 (index 1) was given a coefficient, so sites 1 and 3 must never carry LD.
    EXPECT_EQ(p.sites[0].num.count("LD"), 0u);
    EXPECT_EQ(p.sites[1].num.count("LD"), ld ? 1u : 0u);
    if (ld) {
      EXPECT_NEAR(p.sites[1].num.at("LD"), 0.6, 5e-7);
    }
    EXPECT_EQ(p.sites[2].num.count("LD"), 0u);
  }
}

TEST(Writepar1, NoEventWritesTheKeywordAlone) {
  test::fresh_state();
  std::string text;
  writepar1(text);
  const auto lines = test::lines_of(text);
  // With no event and no sites only the 29 header lines remain, and NSITE reads 0.
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(lines[0], " EVENT ");
  EXPECT_EQ(lines[28], " NSITE           0");
}

TEST(Writeout, FirstOffersParametersDatThenTheLastNameWritten) {
  three_sites();
  TempDir dir(true);
  {
    // A blank reply takes the offered default name.
    CapturedConsole con("\n");
    writeout("W");
    const std::string out = con.output();
    EXPECT_TRUE(has_text(out, " ... writeout ...W\n Data file @ob123\n")) << out;
    EXPECT_TRUE(has_text(out, " Output parameter file [parameters.dat] ")) << out;
    EXPECT_TRUE(has_text(out, " Output file closed: parameters.dat\n")) << out;
  }
  // The default-named file holds the full 71-line, three-site layout.
  EXPECT_EQ(test::lines_of(dir.read("parameters.dat")).size(), 71u);
  {
    // A typed name is stored in parfile and becomes the default offered next, also for the
    // lower-case command.
    CapturedConsole con("event.par\n");
    writeout("W");
    EXPECT_TRUE(has_text(con.output(), " Output file closed: event.par\n"));
  }
  EXPECT_EQ(state().parfile, "event.par");
  {
    CapturedConsole con("\n");
    writeout("w");
    EXPECT_TRUE(has_text(con.output(), " Output parameter file [event.par] "));
  }
  // Only the two named files may exist afterwards; nothing else is left in the directory.
  EXPECT_EQ(test::names_in(dir.path()), (std::set<std::string>{"event.par", "parameters.dat"}));
}

TEST(Writeout, BadNamesReportAndKeepParfileAndOlderFiles) {
  three_sites();
  TempDir dir(true);
  // parfile and an existing file of that name must both survive every failing reply below.
  state().parfile = "kept.par";
  dir.write("kept.par", "older\n");
  std::filesystem::create_directory(dir.path() / "adir");
  std::filesystem::create_directory(dir.path() / "adir.dat");
  struct Case {
    const char* reply;
    const char* message;
  };
  // Each reply fails, either on opening or as an invalid name, and parfile stays kept.par.
  for (const Case& c :
       {Case{"nodir/p.par", " ** ERROR opening file nodir/p.par\n"},
        Case{"adir", " ** ERROR opening file adir\n"},
        // A directory nobody may write in, even as root.
        Case{"/proc/p.par", " ** ERROR opening file /proc/p.par\n"},
        Case{"my file.par", " ** INVALID file name, blanks inside: my file.par\n"},
        Case{"$ZOLKA_UNSET_VARIABLE", " ** ERROR opening file $ZOLKA_UNSET_VARIABLE\n"},
        Case{"/dev/full", " ** ERROR opening file /dev/full\n"}}) {
    CapturedConsole con(std::string(c.reply) + "\n");
    writeout("W");
    EXPECT_TRUE(has_text(con.output(), c.message)) << c.reply << "\n" << con.output();
    EXPECT_EQ(state().parfile, "kept.par") << c.reply;
  }
  {
    // A full disk: the older file stays as it was.
    CapturedConsole con("kept.par\n");
    // The 71-line file is longer than 200 bytes, so its write fails before completion; the older
    // kept.par must still read "older".
    test::FileSizeLimit limit(200);
    writeout("W");
    EXPECT_TRUE(has_text(con.output(), " ** ERROR writing file kept.par\n")) << con.output();
  }
  EXPECT_EQ(dir.read("kept.par"), "older\n");
  // The failures leave no new or partial files next to the existing entries.
  EXPECT_EQ(test::names_in(dir.path()), (std::set<std::string>{"adir", "adir.dat", "kept.par"}));
  // /dev/full must still be a character device, not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(Writeout, UnknownMapCodesListTheCodes) {
  test::fresh_state();
  CapturedConsole con;
  // The letters after W are taken as a map code; an unknown one prints the whole list of codes and
  // writes nothing.
  writeout("WZZ");
  EXPECT_EQ(con.output(),
            " ... writeout ...WZZ\n"
            " Write Map Option ZZ\n"
            " ** Write Map Option not recognised.  Must be one of:\n"
            " WXY ... Chi^2(x,y)\n"
            " WUA ... Chi^2(lnu,alp)\n"
            " WTF ... Chi^2(t,f)\n"
            " WFQ ... Chi^2(f,q) NOT YET IMPLEMENTED\n"
            " WUQ ... Chi^2(u,q) NOT YET IMPLEMENTED\n"
            " Please try again.\n");
}

}  // namespace
}  // namespace zolka
