// Scripted sessions of a careless user: output names that are directories,
// pipes, devices, loaded inputs or too long; grids that could never finish;
// blend priors that overflow; grids kept after the data changed; absurd
// planets. Each is refused with a message, writes and changes nothing, and
// leaves the data and the fit as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fit/planet_fixture.h"
#include "support/support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::count_text;
using test::has_text;
using test::run_zolka;
using test::TempDir;

// The planet fixture's event, 370 points at three sites, list OB08456.lis.
void write_event(const TempDir& dir) {
  test::write_session_event(dir.path().string(), "zolka::sim::write_event in guarded_session_test");
}

const std::string load = "D\n@OB08456\nF\n5 1\n";
const std::string quit = "Q\nY\n";

// The names in dir, but for the session's own input and output files.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  names.erase(".stdin");
  names.erase(".stdout");
  return names;
}

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last number of a line of the fit summary file: the reduced
// chi-square of the fit with the most parameters.
double last_number(const std::string& line) {
  std::istringstream in(line);
  double v = 0, last = 0;
  std::string word;
  while (in >> word) {
    std::istringstream w(word);
    if (w >> v) last = v;
  }
  return last;
}

// The session's fit is intact when its last fit summary ends with the
// reduced chi-square of its first, within a percent.
void expect_same_fit(const std::string& fort20) {
  const auto lines = test::lines_of(fort20);
  ASSERT_GE(lines.size(), 2u) << fort20;
  const double first = last_number(lines.front());
  EXPECT_GT(first, 0) << fort20;
  EXPECT_NEAR(last_number(lines.back()), first, 0.01 * first) << fort20;
}

// The keyword's value in a parameter file.
std::string keyword(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\n " + key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + 2 + key.size();
  std::istringstream line(text.substr(from, text.find('\n', from) - from));
  std::string v;
  line >> v;
  return v;
}

// W into a directory (as it stands, with a "/" and as "."), a name longer
// than the program holds, a pipe, a device and NONE: each refused, nothing
// written; then a good name is written with the whole data.
TEST(GuardedSession, OutputNamesThatCannotBeWrittenAreRefused) {
  TempDir dir;
  write_event(dir);
  fs::create_directory(dir.path() / "sub");
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  const std::string longname(137, 'p');
  const auto before = entries(dir.path());
  const auto r = run_zolka(load + "W\nsub\nW\nsub/\nW\n.\nW\n" + longname +
                               "\nW\npipe\nW\n/dev/null\nW\nNONE\nW\ngood.par\nF\n5 1\n" + quit,
                           dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_EQ(count_text(out, "** Is a directory"), 3) << out;
  EXPECT_TRUE(has_text(out, "** ERROR opening file sub/\n"));
  EXPECT_TRUE(has_text(out, "** INVALID file name, too long: 137 characters; at most 128\n"))
      << out;
  EXPECT_EQ(count_text(out, "** not a regular file"), 2);
  EXPECT_EQ(count_text(out, "Output file closed:"), 1);
  // Nothing beside or inside the directory, no cut name, no NONE: the only
  // new files are the parameter file and the fit summary.
  auto after = entries(dir.path());
  after.erase("good.par");
  after.erase("fort.20");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe"));
  // The data and the fit are intact.
  const std::string par = dir.read("good.par");
  EXPECT_EQ(keyword(par, "NDATA"), "370") << par;
  expect_same_fit(dir.read("fort.20"));
}

// U's C refuses a grid of eight million fits with its forecast; a tiny grid
// runs and its dump takes NONE as nothing and a directory as a refusal; with
// the limit lowered, S's G refuses its default grid. The fit runs after.
TEST(GuardedSession, GridsForecastAboveTheLimitAreRefused) {
  TempDir dir;
  write_event(dir);
  fs::create_directory(dir.path() / "sub");
  const auto before = entries(dir.path());
  const std::string script = load +
                             "U\nU\n-1 1\n0.0002\nC\n"  // 10001 x 13 x 61 fits
                             "U\n0.9 0.9\n1\nQ\n-4 -4\n1\nZ\n0 360\n180\n"
                             "C\nN\n"     // 1 x 1 x 3 fits
                             "D\nNONE\n"  // nothing written
                             "D\nsub\n"   // a directory: refused
                             "A\n"
                             "E\nCPU\n0.001\n\n"  // a limit no grid can meet
                             "S\nG\nQ\n"
                             "F\n5 1\n" +
                             quit;
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, " Grid of 7930793 fits, CPU forecast")) << out;
  EXPECT_EQ(count_text(out, "** GRID TOO LONG: forecast"), 2) << out;
  EXPECT_TRUE(has_text(out, " Grid of 3 fits, CPU forecast")) << out;
  EXPECT_TRUE(has_text(out, "** Is a directory"));
  EXPECT_FALSE(has_text(out, " 2-D grid cpu"));  // S's grid never started
  auto after = entries(dir.path());
  after.erase("fort.20");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
  EXPECT_FALSE(has_text(out, "FIT ABORTED"));
  EXPECT_EQ(count_text(out, "ZOLKA retired."), 1);
}

// BB refuses priors whose -2lnL overflows; a grid whose every value is
// infinite adopts nothing and puts the model back; E shows the blend prior,
// refuses an overflowing one and switches it off.
TEST(GuardedSession, BlendPriorsThatOverflowAreNeverAdopted) {
  TempDir dir;
  write_event(dir);
  const std::string script = load +
                             "BB\nP\n0 1e-38 1e-38\nP\n3e38 1 1\n"
                             "N\n3\nB\n1e30 2e30\nG\nQ\n"
                             "F\n5 1\n"
                             "E\nP\n\n\n\n3e38 1 1\nP\n\n\n\n0 0 0\nP\n\n\n\n\n\n" +
                             quit;
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_EQ(count_text(out, " overflow the prior's -2lnL"), 2) << out;
  EXPECT_TRUE(has_text(out, "** ERROR: no grid value gave a finite -2lnL")) << out;
  EXPECT_FALSE(has_text(out, "adopt new split-gaussian blend prior"));
  // The editor shows the start-up prior, refuses the overflowing one, then
  // takes the switch-off.
  EXPECT_TRUE(has_text(out, " Old <b>, sig-(b) and sig+(b) : 0.0 0.01 100.0")) << out;
  EXPECT_EQ(count_text(out, "** INVALID blend prior"), 1);
  EXPECT_TRUE(has_text(out, " Old <b>, sig-(b) and sig+(b) : 0.0 0.0 0.0")) << out;
  EXPECT_FALSE(has_text(out, "FIT ABORTED"));
  expect_same_fit(dir.read("fort.20"));
}

// After a rebinning (X, then B) the u-q grid computed on the data before is
// forgotten: no table, plots or dump until it is calculated again (the maps
// are forgotten alike; see the map cache's tests). The fit runs after.
TEST(GuardedSession, RebinningForgetsTheGrids) {
  TempDir dir;
  write_event(dir);
  const std::string script = load +
                             "U\nU\n0.9 0.9\n1\nQ\n-4 -4\n1\nZ\n0 360\n180\nC\nN\nA\n"
                             "X\nD\n30\nB\nQ\n"
                             "U\nD\nuq.dump\nA\n"  // D is no option without results
                             "F\n5 1\n" +
                             quit;
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, "Total data 370=>")) << out;  // the rebinning merged points
  EXPECT_EQ(count_text(out, " D ... Dump to disk"), 1) << out;
  EXPECT_FALSE(fs::exists(dir.path() / "uq.dump"));
  EXPECT_FALSE(has_text(out, "FIT ABORTED"));
}

// Absurd planets in the editor: each refused with the old planet kept; a
// planet too small for any map is refused with the smallest usable q.
TEST(GuardedSession, PlanetsTheFitsCannotTakeAreRefused) {
  TempDir dir;
  write_event(dir);
  const std::string script = load +
                             "E\nQ\n3e38\nX\n3e38 0\nQ\n1e-45\nQ\n-1\nQ\n0.01\nX\n1 0.95\nQ\n0\n\n"
                             "F\n5 1\n" +
                             quit;
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_TRUE(has_text(out, "** INVALID planet: q = 3.0E+38 is larger than 1.0")) << out;
  EXPECT_TRUE(has_text(out, "lie farther than 100000.0 Einstein radii")) << out;
  EXPECT_TRUE(has_text(out, "the smallest usable q is 1.0E-07")) << out;
  EXPECT_FALSE(has_text(out, "9223372036854775808"));
  EXPECT_FALSE(has_text(out, "FIT ABORTED"));
  // The good planet is taken (shown by the editor), then none: the fit is
  // the first one again.
  EXPECT_TRUE(has_text(out, "q=0.01 ")) << out;
  expect_same_fit(dir.read("fort.20"));
}

// W onto a loaded light-curve file, onto the list (by its name, through
// "./" and through a link) is refused; the files stay as they were and load
// again with every point.
TEST(GuardedSession, LoadedInputsAreNeverOverwritten) {
  TempDir dir;
  write_event(dir);
  fs::create_symlink("OOB08456I.dat", dir.path() / "link");
  const std::string data = slurp(dir.path() / "OOB08456I.dat");
  const std::string list = slurp(dir.path() / "OB08456.lis");
  const std::string script = load +
                             "W\nOOB08456I.dat\nW\nOB08456.lis\nW\n./OB08456.lis\nW\nlink\n"
                             "D\n@OB08456\nF\n5 1\n" +
                             quit;
  const auto r = run_zolka(script, dir.path());
  EXPECT_EQ(r.status, 0);
  const std::string& out = r.output;
  EXPECT_EQ(count_text(out, "** INVALID file name, a loaded input file:"), 4) << out;
  EXPECT_EQ(slurp(dir.path() / "OOB08456I.dat"), data);
  EXPECT_EQ(slurp(dir.path() / "OB08456.lis"), list);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
  EXPECT_EQ(count_text(out, "total data points: 370 sites: 3"), 2) << out;
}

}  // namespace
}  // namespace zolka
