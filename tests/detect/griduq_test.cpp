// The separation/mass-ratio grid: counts and grid values worked by hand from
// the cell-centre rule, the refusals of bad settings, the table's layout, and
// a tiny grid on a simulated planetary event whose planet sits on one of the
// grid's cells.
#include "detect/griduq.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/state.h"
#include "fit/badness.h"
#include "fit/fit_drivers.h"
#include "fit/planet_fixture.h"
#include "lens/planet_geometry.h"
#include "model/startup.h"
#include "numeric/angles.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;

constexpr float value_tol = 2e-6f;  // grid values: a few float operations on numbers of order 1
constexpr float deg_tol = 2e-4f;    // azimuths in degrees: float radians times 57.3

TEST(Griduq, DefaultSettingsGive11ColumnsBy13RowsAnd61Azimuths) {
  test::fresh_state();
  int nu, nq, naz;
  griduqcounts(nu, nq, naz);
  EXPECT_EQ(nu, 11);
  EXPECT_EQ(nq, 13);
  EXPECT_EQ(naz, 61);

  griduqaxes();
  const ProgramState& s = state();
  ASSERT_EQ(s.nx, 11);
  ASSERT_EQ(s.ny, 13);
  EXPECT_EQ(s.pic1.size(), 143);
  for (int i = 1; i <= 11; ++i)
    EXPECT_NEAR(s.plotx(i), -1 + 2 * (i - 0.5) / 11, value_tol) << "i=" << i;
  for (int j = 1; j <= 13; ++j)
    EXPECT_NEAR(s.ploty(j), -4 + 3 * (j - 0.5) / 13, value_tol) << "j=" << j;
  EXPECT_NEAR(s.plotx(1), -0.909091f, value_tol);
  EXPECT_NEAR(s.ploty(13), -1.115385f, value_tol);
  // Azimuths 2.95, 8.85, ..., 357.05 degrees.
  EXPECT_NEAR(rad2deg(griduqazimuth(1, 61)), 2.9508f, deg_tol);
  EXPECT_NEAR(rad2deg(griduqazimuth(2, 61)), 8.8525f, deg_tol);
  EXPECT_NEAR(rad2deg(griduqazimuth(61, 61)), 357.0492f, deg_tol);
}

TEST(Griduq, CountsAndValuesFollowTheSpanNotTheStep) {
  struct Case {
    const char* what;
    float end1, end2, step;
    int count;
    float first, last;  // grid values 1 and count
  };
  const Case cases[] = {
      {"half circle of azimuth settings", 0, 180, 6, 31, 0, 0},
      {"equal ends", 0.5f, 0.5f, 0.2f, 1, 0.5f, 0.5f},
      {"reversed ends", 1, -1, 0.2f, 11, 1 - 2 * 0.5f / 11, -1 + 2 * 0.5f / 11},
      {"step not dividing the span", -1, 1, 0.3f, 8, -1 + 2 * 0.5f / 8, 1 - 2 * 0.5f / 8},
      {"step beyond the span", -1, 1, 5, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const int n = griduqcount(c.end1, c.end2, c.step);
    EXPECT_EQ(n, c.count) << c.what;
    if (c.count > 1 && c.first != c.last) {
      EXPECT_NEAR(griduqvalue(c.end1, c.end2, n, 1), c.first, value_tol) << c.what;
      EXPECT_NEAR(griduqvalue(c.end1, c.end2, n, n), c.last, value_tol) << c.what;
    }
  }
  EXPECT_FLOAT_EQ(griduqvalue(0.5f, 0.5f, 1, 1), 0.5f);
  EXPECT_NEAR(griduqvalue(-1, 1, 1, 1), 0, value_tol);
  // 31 azimuths still go round the whole circle: 360/31 apart, from half a step.
  EXPECT_NEAR(rad2deg(griduqazimuth(1, 31)), 180.0f / 31, deg_tol);
  EXPECT_NEAR(rad2deg(griduqazimuth(31, 31)), 360 - 180.0f / 31, deg_tol);
}

TEST(Griduq, BadSettingsAreRefusedAndChangeNothing) {
  test::fresh_state();
  ProgramState& s = state();
  s.ncalcuq = 1;
  struct Case {
    const char* what;
    char axis;
    float end1, end2, step;
    const char* message;
  };
  const Case cases[] = {
      {"zero u step", 'U', -2, 2, 0, "** INVALID STEP"},
      {"negative q step", 'Q', -5, -2, -0.5f, "** INVALID STEP"},
      {"zero azimuth step", 'Z', 0, 90, 0, "** INVALID STEP"},
      {"u columns beyond the row arrays", 'U', -10, 10, 1e-4f, "** TOO MANY COLUMNS"},
      {"azimuths beyond their arrays", 'Z', 0, 360, 1e-3f, "** TOO MANY AZIMUTHS"},
      {"q row count overflowing", 'Q', -30, 30, 1e-30f, "** TOO MANY ROWS"},
      {"cells beyond the map arrays", 'Q', -4, -1, 3e-4f, "** GRID TOO LARGE:"},
      {"q beyond a float", 'Q', -40, -1, 0.25f, "** INVALID RANGE"},
  };
  // 2001 columns, so that 10001 rows make too many cells.
  ASSERT_TRUE(setgriduq_u(-1, 1, 1e-3f));
  s.ncalcuq = 1;
  const GriduqState before = s;
  for (const Case& c : cases) {
    test::CapturedConsole console;
    const bool taken = c.axis == 'U'   ? setgriduq_u(c.end1, c.end2, c.step)
                       : c.axis == 'Q' ? setgriduq_q(c.end1, c.end2, c.step)
                                       : setgriduq_z(c.end1, c.end2, c.step);
    EXPECT_FALSE(taken) << c.what;
    EXPECT_TRUE(has_text(console.output(), c.message)) << c.what << "\n" << console.output();
    EXPECT_EQ(s.ulog1, before.ulog1) << c.what;
    EXPECT_EQ(s.dlogu, before.dlogu) << c.what;
    EXPECT_EQ(s.qlog1, before.qlog1) << c.what;
    EXPECT_EQ(s.dlogq, before.dlogq) << c.what;
    EXPECT_EQ(s.ddeg, before.ddeg) << c.what;
    EXPECT_EQ(s.ncalcuq, 1) << c.what;
  }
}

TEST(Griduq, NewUOrQHidesTheResultsANewAzimuthDoesNot) {
  test::fresh_state();
  ProgramState& s = state();
  s.ncalcuq = 1;
  ASSERT_TRUE(setgriduq_z(0, 180, 6));
  EXPECT_EQ(s.ncalcuq, 1);
  EXPECT_EQ(s.ddeg, 6);
  EXPECT_EQ(s.deg2, 180);
  ASSERT_TRUE(setgriduq_u(1, -1, 0.5f));  // reversed ends are taken
  EXPECT_EQ(s.ncalcuq, 0);
  s.ncalcuq = 1;
  ASSERT_TRUE(setgriduq_q(-2, -2, 1));  // equal ends too
  EXPECT_EQ(s.ncalcuq, 0);
  int nu, nq, naz;
  griduqcounts(nu, nq, naz);
  EXPECT_EQ(nu, 5);
  EXPECT_EQ(nq, 1);
  EXPECT_EQ(naz, 31);
}

// A 3 x 2 grid with hand-made values: the table's layout, the best cell (the
// last of equal smallest values), the relative probabilities and the profile.
void hand_grid() {
  test::fresh_state();
  ProgramState& s = state();
  s.nx = 3;
  s.ny = 2;
  s.plotx = Vec1<float>(3);
  s.ploty = Vec1<float>(2);
  s.plotx(1) = -0.5f;
  s.plotx(2) = 0;
  s.plotx(3) = 0.5f;
  s.ploty(1) = -3.25f;
  s.ploty(2) = -1.75f;
  const float v[] = {110, 104, 130, 100, 140, 100};
  s.pic1 = Vec1<float>(6);
  for (int n = 1; n <= 6; ++n) s.pic1(n) = v[n - 1];
  s.pic2 = Vec1<float>(6);
  s.pic3 = Vec1<float>(6);
}

TEST(Griduq, TableHasAHeaderOfLogUAndOneLinePerRow) {
  hand_grid();
  test::CapturedConsole console;
  ASSERT_TRUE(griduqready());
  griduqtable();
  const auto lines = test::lines_of(console.output());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "  logu= -0.50 0.00 0.50");
  EXPECT_EQ(lines[1], " -3.25 | 110.00 104.00 130.00");
  EXPECT_EQ(lines[2], " -1.75 | 100.00 140.00 100.00");
}

TEST(Griduq, TableLinesAreCutAt128Characters) {
  hand_grid();
  ProgramState& s = state();
  // 20 columns of "1234567.89" (10 characters and a blank each) pass 128.
  s.nx = 20;
  s.ny = 1;
  s.plotx = Vec1<float>(20, 0.25f);
  s.pic1 = Vec1<float>(20, 1234567.89f);
  s.pic2 = Vec1<float>(20);
  s.pic3 = Vec1<float>(20);
  test::CapturedConsole console;
  griduqtable();
  const auto lines = test::lines_of(console.output());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 1u + 128u);  // the blank column, then the buffer
  EXPECT_EQ(lines[1].substr(0, 20), " -3.25 | 1234567.88 ");
  // A value too wide for its field prints as asterisks.
  s.pic1(1) = 1e9f;
  console.clear();
  griduqtable();
  EXPECT_TRUE(has_text(console.output(), "| ********** "));
}

TEST(Griduq, BestCellProbabilitiesAndProfile) {
  hand_grid();
  // 100 twice: the later cell (6) is the best.
  EXPECT_EQ(griduqbestcell(), 6);
  Vec1<float> p;
  griduqprob(p);
  ASSERT_EQ(p.size(), 6);
  EXPECT_FLOAT_EQ(p(4), 1);
  EXPECT_FLOAT_EQ(p(6), 1);
  EXPECT_NEAR(p(2), std::exp(-2.0f), 1e-6f);
  EXPECT_NEAR(p(5), std::exp(-20.0f), 1e-12f);
  // Probabilities stop at exp(-50).
  state().pic1(3) = 1000;
  griduqprob(p);
  EXPECT_FLOAT_EQ(p(3), std::exp(-50.0f));

  Vec1<float> prob, qlog;
  griduqprofile(prob, qlog);
  ASSERT_EQ(prob.size(), 3);
  // Column 1: best 100 at row 2; column 2: 104 at row 1; column 3: 100 at row 2.
  EXPECT_FLOAT_EQ(prob(1), 1);
  EXPECT_NEAR(prob(2), std::exp(-2.0f), 1e-6f);
  EXPECT_FLOAT_EQ(prob(3), 1);
  EXPECT_EQ(qlog(1), -1.75f);
  EXPECT_EQ(qlog(2), -3.25f);
  EXPECT_EQ(qlog(3), -1.75f);
}

TEST(Griduq, NothingToShowWhenTheWorkArraysHoldNoGrid) {
  hand_grid();
  state().pic3 = Vec1<float>(2);  // another grid left fewer values
  test::CapturedConsole console;
  EXPECT_FALSE(griduqready());
  EXPECT_TRUE(has_text(console.output(), "** NO U-Q GRID TO SHOW."));
}

// A planet of q = 0.005 at u = 1.2 on the azimuth of 45 degrees: the source
// passes that azimuth at t0 + 0.15 tE, where the planet sits just outside the
// major image (1.11 Einstein radii out), so the anomaly is strong.
constexpr float utrue = 1.2f, qtrue = 0.005f, atrue = 45;

void load_event() {
  // The model starts at the simulated point lens without a planet.
  test::load_planet_event(test::ring_event(qtrue, utrue, atrue), 0, 0, 0, "XY");
}

// What a calculation leaves: the cells' results, the model, and the printed
// lines cut at their CPU figures.
struct GridOutcome {
  std::vector<float> values;
  std::vector<std::string> lines;
};

GridOutcome grid_outcome(const std::string& out) {
  const ProgramState& s = state();
  GridOutcome o;
  const int ncell = s.nx * s.ny;
  o.values.assign(s.pic1.data(), s.pic1.data() + ncell);
  o.values.insert(o.values.end(), s.pic2.data(), s.pic2.data() + ncell);
  o.values.insert(o.values.end(), s.pic3.data(), s.pic3.data() + ncell);
  o.values.insert(o.values.end(), {s.t0, s.te, s.y0, s.smag0, s.b0, s.erbscl, s.qpl, s.xpl, s.ypl,
                                   s.upl, s.bcelluq, static_cast<float>(s.nbestuq)});
  for (std::string line : test::lines_of(out)) {
    if (const std::size_t at = line.find("cpu:"); at != std::string::npos) line.resize(at);
    o.lines.push_back(line);
  }
  return o;
}

// The tiny grid of the next test on the given number of threads.
GridOutcome tiny_grid(int nthreads, int* panels) {
  load_event();
  ProgramState& s = state();
  s.nthreads = nthreads;
  // Columns at log10 u = log10 1.2 and 0.3 above; rows at log10 q = log10
  // 0.005 and 1 below; 4 azimuths, the first at 45 degrees.
  const float lu = std::log10(utrue), lq = std::log10(qtrue);
  EXPECT_TRUE(setgriduq_u(lu - 0.15f, lu + 0.45f, 0.6f));
  EXPECT_TRUE(setgriduq_q(lq - 1.5f, lq + 0.5f, 2));
  EXPECT_TRUE(setgriduq_z(0, 360, 120));
  test::CapturedConsole console;
  EXPECT_TRUE(griduqentry());
  griduqaxes();
  EXPECT_EQ(s.nx, 2);
  EXPECT_EQ(s.ny, 2);
  EXPECT_NEAR(s.plotx(1), lu, value_tol);
  EXPECT_NEAR(s.ploty(2), lq, value_tol);
  griduqcalc([&] {
    ++*panels;
    // The panel sees its own cell's scan.
    EXPECT_EQ(s.nazuq, 4);
    EXPECT_EQ(s.bcelluq, s.uqchi2_a(s.kbestuq));
    EXPECT_NEAR(s.upl, std::pow(10.0f, s.plotx((*panels - 1) % 2 + 1)), 1e-5f);
    EXPECT_NEAR(s.qpl, std::pow(10.0f, s.ploty((*panels - 1) / 2 + 1)), 1e-8f);
  });
  return grid_outcome(console.output());
}

TEST(Griduq, TinyGridFindsThePlanetsCellAndKeepsItsBookkeeping) {
  test::TempDir here(true);  // the fits write their summary to fort.20 there
  int panels = 0;
  const GridOutcome one = tiny_grid(1, &panels);
  const ProgramState& s = state();
  std::string out;
  for (const std::string& l : one.lines) out += l + "\n";
  EXPECT_EQ(panels, 4);
  EXPECT_EQ(s.ncalcuq, 1);
  EXPECT_EQ(s.npfit, 5);

  // The planet's cell (column 1, row 2) wins, at the planet's azimuth.
  EXPECT_EQ(s.nbestuq, 3);
  EXPECT_EQ(s.ibestuq, 1);
  EXPECT_EQ(s.jbestuq, 2);
  EXPECT_EQ(griduqbestcell(), 3);
  EXPECT_NEAR(xy2deg(s.pic2(3), s.pic3(3)), atrue, 0.01f);
  EXPECT_NEAR(std::hypot(s.pic2(3), s.pic3(3)), utrue, 1e-5f);
  for (int n : {1, 2, 4}) EXPECT_GT(s.pic1(n), s.pic1(3) + 100) << "cell " << n;

  // The first cell is always the best so far; the planet's cell later.
  EXPECT_TRUE(has_text(out, "\n  1 1 q ")) << out;
  EXPECT_TRUE(has_text(out, "\n  1 2 q ")) << out;
  EXPECT_EQ(test::occurrences(out, " az grid done."), 4);
  EXPECT_EQ(test::occurrences(out, "u grid done."), 2);
  EXPECT_EQ(test::occurrences(out, "u-q grid done."), 1);
  EXPECT_EQ(test::occurrences(out, "fit- 5 -2lnL"), 16);
  EXPECT_TRUE(has_text(out, " 5 parameters saved."));

  // The model is the best cell's best-azimuth fit: its planet, its q, and
  // the -2 ln L the cell reported.
  EXPECT_NEAR(s.upl, utrue, 1e-5f);
  EXPECT_EQ(s.xpl, s.pic2(3));
  EXPECT_EQ(s.ypl, s.pic3(3));
  EXPECT_NEAR(s.qpl, qtrue, 1e-8f);
  // The badness re-evaluated: the same model, float sums of some 300 terms of
  // a -2 ln L of order 3e3.
  constexpr float reevaluation_tol = 0.01f;
  float bof = 0;
  int nd = 0, np = 0;
  badness(bof, nd, np);
  EXPECT_NEAR(bof, s.pic1(3), reevaluation_tol);

  // On two threads: the same cells, model and text.
  panels = 0;
  const GridOutcome two = tiny_grid(2, &panels);
  EXPECT_EQ(panels, 4);
  EXPECT_EQ(one.values, two.values);
  ASSERT_EQ(one.lines.size(), two.lines.size());
  for (std::size_t i = 0; i < one.lines.size(); ++i) EXPECT_EQ(one.lines[i], two.lines[i]);
}

// Every cell starts from the same state, so the planet's cell gives the same
// -2 ln L and stays the best however the grid around it is laid out: three
// separations by two mass ratios, or two separations by one.
TEST(Griduq, ThePlanetsCellIsTheBestForAnyLayoutOfTheGrid) {
  test::TempDir here(true);
  const float lu = std::log10(utrue), lq = std::log10(qtrue);
  struct Layout {
    float u1, u2, du, q1, q2, dq;
    int planet_cell;
  };
  const Layout layouts[] = {{lu - 0.45f, lu + 0.45f, 0.45f, lq - 0.5f, lq + 1.5f, 2, 2},
                            {lu - 0.15f, lu + 0.45f, 0.6f, lq, lq, 1, 1}};
  std::vector<float> planet;
  for (const Layout& g : layouts) {
    load_event();
    ProgramState& s = state();
    ASSERT_TRUE(setgriduq_u(g.u1, g.u2, g.du));
    ASSERT_TRUE(setgriduq_q(g.q1, g.q2, g.dq));
    ASSERT_TRUE(setgriduq_z(0, 360, 120));
    test::CapturedConsole console;
    ASSERT_TRUE(griduqentry());
    griduqaxes();
    ASSERT_NEAR(s.plotx(g.planet_cell), lu, value_tol);
    ASSERT_NEAR(s.ploty(1), lq, value_tol);
    griduqcalc({});
    EXPECT_EQ(s.nbestuq, g.planet_cell);
    EXPECT_NEAR(xy2deg(s.pic2(g.planet_cell), s.pic3(g.planet_cell)), atrue, 0.01f);
    planet.push_back(s.pic1(g.planet_cell));
  }
  EXPECT_EQ(planet[0], planet[1]);
}

// Processor seconds of the whole process (every thread), user and system.
double process_cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// The CPU forecast comes from fits with the planet, measured before the
// grid on the grid's own cells: after a fit without a planet (whose CPU time
// an older forecast took) the forecast of a tiny grid is within a factor of
// 3 of the CPU time the grid then takes. The measuring fits print nothing
// and leave the state as it was.
TEST(Griduq, ForecastComesFromFitsWithThePlanet) {
  test::TempDir here(true);  // the fits write their summary to fort.20 there
  load_event();
  ProgramState& s = state();
  s.nthreads = 1;
  const float lu = std::log10(utrue), lq = std::log10(qtrue);
  ASSERT_TRUE(setgriduq_u(lu - 0.15f, lu + 0.45f, 0.6f));
  ASSERT_TRUE(setgriduq_q(lq - 1.5f, lq + 0.5f, 2));
  ASSERT_TRUE(setgriduq_z(0, 360, 120));
  test::CapturedConsole console;
  int nits = 0;
  float bof = 0;
  s.qpl = 0;
  fit1(nits, 5, bof);
  s.qpl = qtrue;
  ASSERT_TRUE(griduqentry());
  const ProgramState before = s;
  const std::string printed = console.output();
  const double perfit = griduqfitseconds();
  EXPECT_EQ(console.output(), printed);
  EXPECT_EQ(s.cpufit, before.cpufit);
  EXPECT_EQ(s.qpl, before.qpl);
  EXPECT_EQ(s.xpl, before.xpl);
  EXPECT_EQ(s.te, before.te);
  EXPECT_EQ(s.hjd0, before.hjd0);
  EXPECT_EQ(s.plpos, before.plpos);

  int nu = 0, nq = 0, naz = 0;
  griduqcounts(nu, nq, naz);
  ASSERT_EQ(nu * nq * naz, 16);
  const double forecast = 16 * perfit;
  griduqaxes();
  const double cpu0 = process_cpu();
  griduqcalc({});
  const double actual = process_cpu() - cpu0;
  RecordProperty("forecast", std::to_string(forecast));
  RecordProperty("actual", std::to_string(actual));
  RecordProperty("noplanet_forecast", std::to_string(16 * before.cpufit));
  ASSERT_GT(actual, 0);
  EXPECT_LT(forecast, 3 * actual);
  EXPECT_GT(forecast, actual / 3);
}

TEST(Griduq, PlanetStaysPutWhateverPairIsPrimary) {
  test::TempDir here(true);  // the fits write their summary to fort.20 there
  // With "TF" primary and the planet on the x axis, where (tpl, fpl) cannot
  // describe it, the grid still fits the planet it set, leaves the best
  // azimuth's, and the primary pair stays "TF".
  load_event();
  ProgramState& s = state();
  s.plpos = "TF";
  ASSERT_TRUE(setgriduq_u(0, 0, 1));
  ASSERT_TRUE(setgriduq_q(-2.3f, -2.3f, 1));
  ASSERT_TRUE(setgriduq_z(0, 360, 360));  // 90 and 270 degrees
  test::CapturedConsole console;
  ASSERT_TRUE(griduqentry());
  griduqaxes();
  griduqcalc({});
  EXPECT_EQ(s.plpos, "TF");
  const float xbest = s.kbestuq == 1 ? 1.0f : -1.0f;
  EXPECT_NEAR(s.xpl, xbest, 1e-6f);
  EXPECT_NEAR(s.ypl, 0, 1e-6f);
  EXPECT_NEAR(s.upl, 1, 1e-6f);
  EXPECT_NEAR(s.pic2(1), xbest, 1e-6f);
  EXPECT_NEAR(s.pic3(1), 0, 1e-6f);
}

}  // namespace
}  // namespace zolka
