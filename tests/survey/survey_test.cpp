// zolka-survey on this machine: the survey file's checks, a local run that
// is whole and resumable, the task's curve against the interactive P panel's
// probability file, the gathered sums against the tasks' own files, and the
// FITS map.
#include <fitsio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/state.h"
#include "model/startup.h"
#include "support/support.h"
#include "support/survey_support.h"
#include "survey/task_run.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::has_text;
using test::read_file;
using test::run_survey;
using test::TempDir;

// Tiny u,a grids (q = 0.1 and 0.05 at a fifth of the usual density) and one
// fit loop, so that a task takes a fraction of a second.
const std::string tiny = "q = [0.1, 0.05]\nsplit = 0.4\nfit_loops = 1\nthresholds = [100, 25]\n";

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double x = 0;
  while (in >> x) v.push_back(x);
  return v;
}

// The data rows of a text (lines not starting with '#').
std::vector<std::string> rows(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : test::lines_of(text))
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}

TEST(SurveyCheck, ProblemsNameTheFileAndLine) {
  TempDir dir;
  const std::vector<std::string> data = test::write_survey_events(dir.path(), 1, 60);
  dir.write("junk.dat", "this is not\na light curve\n");
  struct Case {
    const char* what;
    std::string text;
    std::string expect;
  };
  const std::string ev = "[[event]]\ndata = \"" + data[0] + "\"\n";
  const Case cases[] = {
      {"unknown top-level key", "outptu = \"x\"\n" + ev, "s.toml:1: unknown key 'outptu'"},
      {"unknown setting", "[settings]\nq = [0.01]\nthreshold = 60\n" + ev,
       "s.toml:3: unknown key 'threshold'"},
      {"q out of range", "[settings]\nq = [0.01, 2]\n" + ev,
       "s.toml:2: every mass ratio 'q' must lie between 0 and 1"},
      {"five thresholds", "[settings]\nthresholds = [1, 2, 3, 4, 5]\n" + ev,
       "s.toml:2: 'thresholds' must be a list of 1 to 4 numbers"},
      {"tweak too large", "[settings]\ntweak = 8\n" + ev,
       "s.toml:2: 'tweak' must be a whole number from 0 to 7"},
      {"missing data file", "[[event]]\nname = \"a\"\ndata = \"nowhere/@OB1\"\n",
       "s.toml:3: data file not found: "},
      {"syntax error", "[settings\nq = 1\n", "s.toml:1: "},
      {"unloadable event", "[[event]]\n\ndata = \"junk.dat\"\n",
       "s.toml:3: event 'junk': no data could be loaded from junk.dat"},
      {"same name twice", ev + ev, "s.toml:4: event name 'OB08101' used twice (first on line 2)"},
      {"no events", "[settings]\nq = [0.01]\n", "s.toml:1: no [[event]] tables"},
      {"negative rho", ev + "rho = -0.01\n",
       "s.toml:3: 'rho' must be 0 (a point source) or a positive source radius"},
      {"rho not finite", ev + "rho = inf\n", "s.toml:3: 'rho' must be a finite number"},
      {"rho beyond 32 bits", ev + "rho = 1e39\n",
       "s.toml:3: 'rho' is too large to be a source radius"},
      {"rho not a number", ev + "rho = \"0.01\"\n", "s.toml:3: 'rho' must be a finite number"},
      {"ld above 1", "[settings]\nld = 1.5\n" + ev,
       "s.toml:2: every limb-darkening coefficient 'ld' must lie from 0 to 1"},
      {"negative ld in a list", ev + "ld = [0.5, -0.1]\n",
       "s.toml:3: every limb-darkening coefficient 'ld' must lie from 0 to 1"},
      {"ld not finite", ev + "ld = [nan]\n", "s.toml:3: 'ld' must be a finite number"},
      {"ld not a number", ev + "ld = true\n", "s.toml:3: 'ld' must be a finite number"},
      {"ld an empty list", ev + "ld = []\n", "s.toml:3: 'ld' must be a list of 1 to 50 numbers"},
      {"ld for more sites than the event has", ev + "\nld = [0.5, 0.6, 0.7]\n",
       "s.toml:4: event 'OB08101': 'ld' gives 3 coefficients for 2 site(s)"},
  };
  for (const Case& c : cases) {
    dir.write("s.toml", c.text);
    const auto r = run_survey("check s.toml", dir.path());
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.output;
    EXPECT_TRUE(has_text(r.output, c.expect)) << c.what << "\n" << r.output;
    EXPECT_TRUE(has_text(r.output, "nothing was started")) << c.what;
  }
  // A usage error of the command line.
  EXPECT_EQ(run_survey("frobnicate s.toml", dir.path()).status, 2);
  EXPECT_EQ(run_survey("run", dir.path()).status, 2);
  const auto help = run_survey("submit --help", dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(has_text(help.output, "--dry-run")) << help.output;

  dir.write("s.toml", test::survey_text(data, tiny));
  const auto ok = run_survey("check s.toml", dir.path());
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_TRUE(has_text(ok.output, "task 1 OB08101_q100")) << ok.output;
  EXPECT_TRUE(has_text(ok.output, "task 2 OB08101_q130")) << ok.output;
}

TEST(SurveyRun, WholeResumableAndGatheredFromTheTasksOwnCurves) {
  TempDir dir;
  const std::vector<std::string> data = test::write_survey_events(dir.path(), 2, 100);
  dir.write("s.toml", test::survey_text(data, tiny + "map_file = true\n"));
  const auto first = run_survey("run s.toml", dir.path());
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(has_text(first.output, "4 of 4 task(s) to run")) << first.output;
  EXPECT_TRUE(has_text(first.output, "task 4 OB08102_q130 done in")) << first.output;
  EXPECT_TRUE(has_text(first.output, "4 of 4 done, elapsed")) << first.output;
  const fs::path out = dir.path() / "out";
  // The progress lines reach the run's log as printed.
  EXPECT_TRUE(has_text(read_file(out / "run.log"), "task 3 OB08102_q100 done in"));
  for (const char* t : {"OB08101_q100", "OB08101_q130", "OB08102_q100", "OB08102_q130"}) {
    const std::string name(t);
    EXPECT_TRUE(fs::is_regular_file(out / "results" / (name + ".result"))) << name;
    EXPECT_TRUE(fs::is_regular_file(out / "maps" / (name + ".fits"))) << name;
    EXPECT_TRUE(fs::is_regular_file(out / "maps" / (name + ".UA"))) << name;
    EXPECT_EQ(read_file(out / "status" / (name + ".status")).substr(0, 5), "done ") << name;
    EXPECT_FALSE(fs::exists(out / "work" / name)) << name;
  }

  // A second run does nothing; a run after a lost result does only that task.
  const auto second = run_survey("run s.toml", dir.path());
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(has_text(second.output, "nothing to run, 4 of 4 task(s) done")) << second.output;
  const std::string before = read_file(out / "results" / "OB08101_q130.plog");
  fs::remove(out / "results" / "OB08101_q130.result");
  const auto status = run_survey("status s.toml", dir.path());
  EXPECT_TRUE(has_text(status.output, "task 2 OB08101_q130 missing")) << status.output;
  EXPECT_TRUE(has_text(status.output, "3 done, 0 running or queued, 0 failed, 1 missing"));
  const auto third = run_survey("run s.toml", dir.path());
  EXPECT_EQ(third.status, 0);
  EXPECT_TRUE(has_text(third.output, "1 of 4 task(s) to run")) << third.output;
  EXPECT_TRUE(has_text(third.output, "task 2 OB08101_q130 done")) << third.output;
  EXPECT_EQ(read_file(out / "results" / "OB08101_q130.plog"), before);

  // One task on two threads gives the same map and curves as on one.
  fs::remove(out / "results" / "OB08102_q100.result");
  const std::string map1 = read_file(out / "maps" / "OB08102_q100.UA");
  const std::string plog1 = read_file(out / "results" / "OB08102_q100.plog");
  const auto threads = run_survey("run --task 3 s.toml", dir.path(), "ZOLKA_THREADS=2");
  EXPECT_EQ(threads.status, 0) << threads.output;
  EXPECT_EQ(read_file(out / "maps" / "OB08102_q100.UA"), map1);
  EXPECT_EQ(read_file(out / "results" / "OB08102_q100.plog"), plog1);

  // The gathered sums: per q and threshold, the sum over the two events of
  // P = 10^(log10 P) read from each task's probability file (a separate
  // file, written by the P panel's writer, in log10 P).
  const auto g = run_survey("gather s.toml", dir.path());
  ASSERT_EQ(g.status, 0) << g.output;
  const std::string table = read_file(out / "sensitivity.txt");
  EXPECT_TRUE(has_text(table, "# complete: every task's result is summed"));
  EXPECT_TRUE(has_text(table, "# q 0.05: 2 of 2 events summed"));
  EXPECT_TRUE(has_text(table, "# log10a q0.05_T100 q0.05_T25 q0.1_T100 q0.1_T25")) << table;
  const std::vector<std::string> sums = rows(table);
  ASSERT_EQ(sums.size(), 200u);
  const char* order[2][2] = {{"OB08101_q130", "OB08102_q130"}, {"OB08101_q100", "OB08102_q100"}};
  std::vector<std::vector<std::string>> plogs;
  for (auto& pair : order)
    for (const char* t : pair)
      plogs.push_back(rows(read_file(out / "results" / (std::string(t) + ".plog"))));
  // Tolerance: the probability file keeps 15 characters of log10 P, the
  // table 6 decimals of the sum.
  constexpr double tol = 2e-6;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const std::vector<double> s = numbers(sums[i]);
    ASSERT_EQ(s.size(), 5u) << sums[i];
    for (int iq = 0; iq < 2; ++iq)
      for (int k = 0; k < 2; ++k) {
        double expect = 0;
        for (int e = 0; e < 2; ++e) {
          const std::vector<double> p = numbers(plogs[static_cast<std::size_t>(iq * 2 + e)][i]);
          ASSERT_EQ(p.size(), 3u);
          EXPECT_NEAR(p[0], s[0], 1e-5);
          if (p[1 + k] > -10) expect += std::pow(10.0, p[1 + k]);
        }
        EXPECT_NEAR(s[1 + iq * 2 + k], expect, tol) << "row " << i << " q " << iq << " T " << k;
      }
  }
  EXPECT_TRUE(fs::file_size(out / "sensitivity.ps") > 1000);

  // The FITS table: the same sums.
  fitsfile* f = nullptr;
  int st = 0;
  fits_open_table(&f, (out / "sensitivity.fits").c_str(), READONLY, &st);
  ASSERT_EQ(st, 0);
  long nrow = 0;
  int ncol = 0;
  fits_get_num_rows(f, &nrow, &st);
  fits_get_num_cols(f, &ncol, &st);
  EXPECT_EQ(nrow, 200);
  EXPECT_EQ(ncol, 5);
  std::vector<double> col(200);
  fits_read_col(f, TDOUBLE, 4, 1, 1, 200, nullptr, col.data(), nullptr, &st);
  ASSERT_EQ(st, 0);
  for (std::size_t i = 0; i < 200; ++i) EXPECT_NEAR(col[i], numbers(sums[i])[3], 1e-6);
  fits_close_file(f, &st);

  // A lost result: gather lists it and writes nothing unless asked, and then
  // marks the sums partial.
  fs::remove(out / "sensitivity.txt");
  fs::remove(out / "results" / "OB08102_q130.result");
  const auto lacking = run_survey("gather s.toml", dir.path());
  EXPECT_EQ(lacking.status, 1);
  EXPECT_TRUE(has_text(lacking.output, "task 4 OB08102_q130: missing")) << lacking.output;
  EXPECT_TRUE(has_text(lacking.output, "nothing written")) << lacking.output;
  EXPECT_FALSE(fs::exists(out / "sensitivity.txt"));
  const auto partial = run_survey("gather --partial s.toml", dir.path());
  EXPECT_EQ(partial.status, 1);
  const std::string ptable = read_file(out / "sensitivity-partial.txt");
  EXPECT_TRUE(has_text(ptable, "# PARTIAL: 1 task(s) not summed")) << ptable;
  EXPECT_TRUE(has_text(ptable, "# q 0.05: 1 of 2 events summed")) << ptable;
}

// Reads a keyword of a FITS image header as a number.
double fits_key(fitsfile* f, const char* key) {
  double v = 0;
  int st = 0;
  fits_read_key(f, TDOUBLE, key, &v, nullptr, &st);
  EXPECT_EQ(st, 0) << key;
  return v;
}

// A task's FITS map of a source disk states the map's radius in a RHO card
// (after MASSQ); a point source's map has none, its header as it was.
TEST(SurveyMapFits, DiskMapHeaderStatesTheSourceRadius) {
  TempDir dir;
  survey::Survey sv;
  sv.output = dir.path().string();
  fs::create_directories(dir.path() / "maps");
  survey::Event e;
  e.name = "OB08102";
  e.data = "OB08102.dat";
  survey::Task t;
  t.number = 1;
  t.event = &e;
  t.q = 0.01;
  t.name = "OB08102_q200";
  for (const float rho : {0.0f, 0.0042f}) {
    SCOPED_TRACE("rho " + std::to_string(rho));
    test::CapturedConsole console;
    reset_state();
    ProgramState& s = state();
    s.nup = 2;
    s.nap = 3;
    s.ulog_u.assign(2, 0);
    s.ulog_u(2) = 0.1f;
    s.ap_a.assign(3, 0);
    s.ap_a(2) = 120;
    s.ap_a(3) = 240;
    s.c_ua.resize(2, 3, 500);
    s.qpl = 0.01f;
    s.rhomap = rho;
    std::string why;
    ASSERT_TRUE(survey::write_map_fits(sv, t, "parameters 5", why)) << why;
    fitsfile* f = nullptr;
    int st = 0;
    fits_open_image(&f, (dir.path() / "maps" / "OB08102_q200.fits").c_str(), READONLY, &st);
    ASSERT_EQ(st, 0);
    double v = 0;
    char comment[FLEN_COMMENT] = {};
    fits_read_key(f, TDOUBLE, "RHO", &v, comment, &st);
    if (rho > 0) {
      EXPECT_EQ(st, 0);
      EXPECT_NEAR(v, rho, 1e-7 * rho);
      EXPECT_STREQ(comment, "source radius of the map, R_E");
      // The card follows the mass ratio's.
      int nkeys = 0, kq = 0, kr = 0;
      char card[FLEN_CARD] = {};
      fits_read_card(f, "MASSQ", card, &st);
      fits_get_hdrpos(f, &nkeys, &kq, &st);
      fits_read_card(f, "RHO", card, &st);
      fits_get_hdrpos(f, &nkeys, &kr, &st);
      EXPECT_EQ(st, 0);
      EXPECT_EQ(kr, kq + 1);
    } else {
      EXPECT_EQ(st, KEY_NO_EXIST);
    }
    st = 0;
    fits_close_file(f, &st);
  }
}

// The key line of a task's result file.
std::string result_key(const fs::path& result) {
  for (const std::string& l : test::lines_of(read_file(result)))
    if (l.rfind("key ", 0) == 0) return l.substr(4);
  return "";
}

// A source disk set as the editor sets it (E, RHO, then each site's LD)
// gives the task the interactive session's curves; its FITS map states the
// radius and its key differs from the point source's, so a result of another
// radius is never taken for its own.
TEST(SurveyRun, DiskTaskCurveEqualsTheInteractiveProbabilityFile) {
  TempDir dir;
  const std::vector<std::string> data = test::write_survey_events(dir.path(), 2, 30);
  // A small disk (rho 0.002) and a large q (few map pixels) keep both runs short.
  const auto z = test::run_zolka(
      "D\n@OB08102\nE\nRHO\n0.002\n1\nLD\n0.6\n\n2\nLD\n0.4\n\n\nF\n5 "
      "1\nE\nQ\n0.9\n\nP\nN\n\n\n\nQ\nY\n",
      dir.path() / "ev2");
  ASSERT_EQ(z.status, 0) << z.output;
  const std::string interactive = read_file(dir.path() / "ev2" / "@OB08102_q5.plog");
  ASSERT_FALSE(interactive.empty()) << z.output;

  const std::string disk =
      "output = \"out\"\n[settings]\nq = [0.9]\nfit_loops = 1\n\n[[event]]\ndata = \"" + data[1] +
      "\"\nrho = 0.002\nld = [0.6, 0.4]\n";
  dir.write("s.toml", disk);
  const auto r = run_survey("run s.toml", dir.path());
  ASSERT_EQ(r.status, 0) << r.output;
  const fs::path out = dir.path() / "out";
  EXPECT_EQ(read_file(out / "results" / "OB08102_q5.plog"), interactive);
  EXPECT_EQ(result_key(out / "results" / "OB08102_q5.result"),
            "event=OB08102 data=" + data[1] +
                " q=0.9 thresholds=100,50,25 split=2 tweak=0 fit=5x1 rho=0.002 ld=0.6,0.4");

  fitsfile* f = nullptr;
  int st = 0;
  fits_open_image(&f, (out / "maps" / "OB08102_q5.fits").c_str(), READONLY, &st);
  ASSERT_EQ(st, 0);
  double rho = 0;
  fits_read_key(f, TDOUBLE, "RHO", &rho, nullptr, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(rho, 0.002, 1e-8);  // the radius as the program keeps it, in 32 bits
  fits_close_file(f, &st);

  // Another radius, or the point source, is another task: the result above
  // is not theirs, and a run does the task again.
  for (const char* other : {"rho = 0.02\n", "rho = 0\n", ""}) {
    std::string text = disk;
    const std::string mine = "rho = 0.002\n";
    text.replace(text.find(mine), mine.size(), other);
    dir.write("s.toml", text);
    const auto dry = run_survey("run --dry-run s.toml", dir.path());
    EXPECT_TRUE(has_text(dry.output, "would run task 1 OB08102_q5")) << other << dry.output;
  }
  dir.write("s.toml", disk);
  const auto again = run_survey("run --dry-run s.toml", dir.path());
  EXPECT_TRUE(has_text(again.output, "0 of 1 task(s) to run")) << again.output;
}

TEST(SurveyRun, TaskCurveEqualsTheInteractiveProbabilityFile) {
  TempDir dir;
  const std::vector<std::string> data = test::write_survey_events(dir.path(), 2, 100);
  // The interactive session: load, fit 5 parameters in 3 loops, q = 0.3,
  // then the P panel on the null device, the default file and tweak count.
  const auto z =
      test::run_zolka("D\n@OB08102\nF\n5 3\nE\nQ\n0.3\n\nP\nN\n\n\n\nQ\nY\n", dir.path() / "ev2");
  ASSERT_EQ(z.status, 0) << z.output;
  const std::string interactive = read_file(dir.path() / "ev2" / "@OB08102_q52.plog");
  ASSERT_FALSE(interactive.empty()) << z.output;

  // A point source, whether rho is left out or 0 and whatever ld says: the
  // key of every survey before source disks.
  for (const char* source : {"", "rho = 0\nld = 0.5\n"}) {
    dir.write("s.toml", test::survey_text({data[1]}, "q = [0.3]\n" + std::string(source)));
    const auto r = run_survey("run s.toml", dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(dir.path() / "out" / "results" / "OB08102_q52.plog"), interactive)
        << source;
    EXPECT_EQ(
        result_key(dir.path() / "out" / "results" / "OB08102_q52.result"),
        "event=OB08102 data=" + data[1] + " q=0.3 thresholds=100,50,25 split=2 tweak=0 fit=5x3")
        << source;
    fs::remove(dir.path() / "out" / "results" / "OB08102_q52.result");
  }

  // The map as a FITS image: its axes, the task's settings, and pixel values
  // whose least is the best pixel the header names.
  fitsfile* f = nullptr;
  int st = 0;
  fits_open_image(&f, (dir.path() / "out" / "maps" / "OB08102_q52.fits").c_str(), READONLY, &st);
  ASSERT_EQ(st, 0);
  int naxis = 0;
  long size[2] = {};
  fits_get_img_dim(f, &naxis, &st);
  fits_get_img_size(f, 2, size, &st);
  ASSERT_EQ(naxis, 2);
  EXPECT_EQ(size[0], size[1]);
  char text[FLEN_VALUE] = {};
  fits_read_key(f, TSTRING, "CTYPE1", text, nullptr, &st);
  EXPECT_STREQ(text, "LOG10U");
  fits_read_key(f, TSTRING, "CTYPE2", text, nullptr, &st);
  EXPECT_STREQ(text, "ALPHA");
  fits_read_key(f, TSTRING, "EVENT", text, nullptr, &st);
  EXPECT_STREQ(text, "OB08102");
  EXPECT_NEAR(fits_key(f, "MASSQ"), 0.3, 1e-7);
  EXPECT_EQ(fits_key(f, "DELCHI2"), 100);
  EXPECT_EQ(fits_key(f, "FITNPAR"), 5);
  EXPECT_NEAR(fits_key(f, "CRVAL2"), -90, 1e-4);
  EXPECT_NEAR(fits_key(f, "CRVAL2") + (size[1] - 1) * fits_key(f, "CDELT2"), 270, 1e-3);
  std::vector<float> pix(static_cast<std::size_t>(size[0] * size[1]));
  fits_read_img(f, TFLOAT, 1, size[0] * size[1], nullptr, pix.data(), nullptr, &st);
  ASSERT_EQ(st, 0);
  float least = pix[0];
  for (float v : pix) least = std::min(least, v);
  EXPECT_NEAR(least, fits_key(f, "CHI2REF") - fits_key(f, "DCHI2BST"), 0.01);
  fits_close_file(f, &st);
}

TEST(SurveyRun, AnInterruptLeavesNoPartialResultAndTheNextRunFinishes) {
  TempDir dir;
  const std::vector<std::string> data = test::write_survey_events(dir.path(), 1, 150);
  // Maps fine enough that a task lasts long enough (a second or so) to be
  // interrupted.
  dir.write("s.toml", test::survey_text(data, "q = [0.02, 0.01]\nsplit = 1\n"));
  const fs::path out = dir.path() / "out";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    // As from a terminal: a run started in the background of a script
    // inherits SIGINT ignored, and the program rightly keeps it so.
    signal(SIGINT, SIG_DFL);
    const std::string bin = test::survey_binary();
    std::freopen("/dev/null", "w", stdout);
    execl(bin.c_str(), bin.c_str(), "run", "s.toml", static_cast<char*>(nullptr));
    _exit(98);
  }
  // Interrupt while the first task runs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (read_file(out / "status" / "OB08101_q170.status").rfind("running", 0) != 0 &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A load lists its file through the shell, and while the shell runs the
  // program ignores SIGINT, as system() must: like a user whose first Ctrl-C
  // went unseen, press it again until the run ends.
  int wst = 0;
  do {
    kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (waitpid(pid, &wst, WNOHANG) == 0);
  EXPECT_TRUE(WIFSIGNALED(wst) && WTERMSIG(wst) == SIGINT) << wst;
  // No result of the interrupted task, no temporary file anywhere.
  EXPECT_FALSE(fs::exists(out / "results" / "OB08101_q170.result"));
  for (const auto& e : fs::recursive_directory_iterator(out))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  const auto st = run_survey("status s.toml", dir.path());
  EXPECT_EQ(st.status, 1) << st.output;
  EXPECT_TRUE(has_text(st.output, "task 1 OB08101_q170 failed: stopped while running"))
      << st.output;
  const auto again = run_survey("run s.toml", dir.path());
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(has_text(again.output, "2 of 2 done")) << again.output;
}

}  // namespace
}  // namespace zolka
