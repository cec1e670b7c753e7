#include "detect/griduq.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "core/threads.h"
#include "detect/map_cache.h"
#include "detect/model_start.h"
#include "fit/fit_drivers.h"
#include "fit/parameter_listing.h"
#include "lens/planet_geometry.h"
#include "model/stacks.h"
#include "numeric/angles.h"
#include "numeric/clock.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {

constexpr const char* separator = "-----------------------------";

// Largest |log10| of a range end: 10^38 and 10^-38 are still finite, normal floats.
constexpr float maxlog = 38;

// Parameters of every azimuth fit: baseline, t0, tE, impact parameter, blend.
constexpr int nfitaz = 5;

// Fits of the grid timed for its CPU forecast.
constexpr int nforecast = 8;

float pow10f(float x) {
  return std::pow(10.0f, x);
}

// Refuses a new range and step with a message; true when they may be taken.
bool goodstep(float step) {
  if (step > 0) return true;
  diag("** INVALID STEP", step, " : the step must be above 0.  :(((.");
  return false;
}

bool goodlogs(float end1, float end2) {
  if (std::fabs(end1) <= maxlog && std::fabs(end2) <= maxlog) return true;
  diag("** INVALID RANGE", end1, end2, " : log10 must lie within +/-", maxlog, " :(((.");
  return false;
}

// The count of a new axis, or 0 (after a message) when the arrays cannot hold it.
int axiscount(float end1, float end2, float step, const char* what) {
  const int n = griduqcount(end1, end2, step);
  if (n >= 1 && n <= maxlineuq) return n;
  diag("** TOO MANY ", what, " : at most", maxlineuq, " :(((.");
  return 0;
}

bool goodcells(int nu, int nq) {
  if (static_cast<long long>(nu) * nq <= maxcelluq) return true;
  diag("** GRID TOO LARGE:", nu, " x", nq, " cells, at most", maxcelluq, " :(((.");
  return false;
}

}  // namespace

int griduqcount(float end1, float end2, float step) {
  const float r = std::fabs(end2 - end1) / step;
  if (!(r >= 0 && r < 2e9f)) return -1;
  return nint(r) + 1;
}

void griduqcounts(int& nu, int& nq, int& naz) {
  const ProgramState& s = state();
  nu = griduqcount(s.ulog1, s.ulog2, s.dlogu);
  nq = griduqcount(s.qlog1, s.qlog2, s.dlogq);
  naz = griduqcount(s.deg1, s.deg2, s.ddeg);
}

float griduqvalue(float end1, float end2, int n, int i) {
  return end1 + (static_cast<float>(i) - 0.5f) * (end2 - end1) / static_cast<float>(std::max(n, 1));
}

float griduqazimuth(int k, int naz) {
  return (static_cast<float>(k) - 0.5f) / static_cast<float>(std::max(naz, 1)) * twopi;
}

namespace {

// A new log10 range and step of the u axis (columns) or the q axis (rows).
bool setlogaxis(bool uaxis, float end1, float end2, float step) {
  if (!goodstep(step) || !goodlogs(end1, end2)) return false;
  const int n = axiscount(end1, end2, step, uaxis ? "COLUMNS" : "ROWS");
  if (n == 0) return false;
  ProgramState& s = state();
  const int nu = uaxis ? n : griduqcount(s.ulog1, s.ulog2, s.dlogu);
  const int nq = uaxis ? griduqcount(s.qlog1, s.qlog2, s.dlogq) : n;
  if (!goodcells(nu, nq)) return false;
  (uaxis ? s.ulog1 : s.qlog1) = end1;
  (uaxis ? s.ulog2 : s.qlog2) = end2;
  (uaxis ? s.dlogu : s.dlogq) = step;
  s.ncalcuq = 0;
  return true;
}

}  // namespace

bool setgriduq_u(float ulog1, float ulog2, float dlogu) {
  return setlogaxis(true, ulog1, ulog2, dlogu);
}

bool setgriduq_q(float qlog1, float qlog2, float dlogq) {
  return setlogaxis(false, qlog1, qlog2, dlogq);
}

bool setgriduq_z(float deg1, float deg2, float ddeg) {
  if (!goodstep(ddeg)) return false;
  if (axiscount(deg1, deg2, ddeg, "AZIMUTHS") == 0) return false;
  ProgramState& s = state();
  s.deg1 = deg1;
  s.deg2 = deg2;
  s.ddeg = ddeg;
  return true;
}

bool griduqentry() {
  ProgramState& s = state();
  say("griduq ************", s.ndata);
  if (s.ndata < 1) return false;
  fitsummary(20);
  s.npfsaveuq = s.npfit;
  savepar(s.npfsaveuq);
  say(s.npfsaveuq, " parameters saved.");
  return true;
}

void griduqaxes() {
  ProgramState& s = state();
  int nu, nq, naz;
  griduqcounts(nu, nq, naz);
  s.plotulog1 = s.ulog1;
  s.plotulog2 = s.ulog2;
  s.plotqlog1 = s.qlog1;
  s.plotqlog2 = s.qlog2;
  s.nx = nu;
  s.ny = nq;
  s.plotx.assign(nu, 0);
  s.ploty.assign(nq, 0);
  for (int i = 1; i <= nu; ++i) s.plotx(i) = griduqvalue(s.ulog1, s.ulog2, nu, i);
  for (int j = 1; j <= nq; ++j) s.ploty(j) = griduqvalue(s.qlog1, s.qlog2, nq, j);
  s.pic1.assign(nu * nq, 0);
  s.pic2.assign(nu * nq, 0);
  s.pic3.assign(nu * nq, 0);
}

namespace {

// One cell's results, kept until the calling thread has reported it: the fit
// at each azimuth and the model of its best one.
struct CellScan {
  std::vector<float> chi2, xpl, ypl, deg;
  int kbest = 0;
  std::unique_ptr<ModelStart> bestfit;
};

// The start of one azimuth's fit: the grid's start model with a planet of
// mass ratio q at separation u and azimuth alpha (radians).
void place_planet(const ModelStart& start, float u, float q, float alpha) {
  ProgramState& s = state();
  start.put(s);
  s.upl = u;
  s.qpl = q;
  float x, y;
  ua2xy(u, alpha, x, y);
  // All four coordinate pairs follow the new position, so that whatever
  // pair is primary, a later re-derivation gives this planet back.
  setplxy(x, y);
}

// The fits of cell n at separation 10^plotx(i) and mass ratio 10^ploty(j):
// one five-parameter fit per azimuth, each from the grid's start with the
// planet held in place, and the cell's report. Runs on any thread, on that
// thread's state; what it prints follows the cell's number.
void cellscan(int n, const ModelStart& start, CellScan& cell) {
  ProgramState& s = state();
  const int nx = s.nx, ny = s.ny, naz = s.nazuq;
  const int j = (n - 1) / nx + 1, i = n - (j - 1) * nx;
  if (i == 1) say(separator, " q", j, " /", ny);
  say(separator, " q", j, " /", ny, " u", i, " /", nx);
  const float u = pow10f(s.plotx(i)), q = pow10f(s.ploty(j));
  say("x", i, nx, " y", j, ny, " q", q, " u", u);
  cell.chi2.assign(static_cast<std::size_t>(naz), 0);
  cell.xpl = cell.ypl = cell.deg = cell.chi2;
  cell.kbest = 0;
  float b = 0;  // the cell's best so far
  for (int k = 1; k <= naz; ++k) {
    const float alpha = griduqazimuth(k, naz);
    place_planet(start, u, q, alpha);
    const float deg = rad2deg(alpha);
    say(" q", j, " /", ny, " u", i, " /", nx, " az", k, " /", naz, " deg", nint(deg));
    s.npfit = nfitaz;
    say("fit-", nfitaz);
    int nits = 0;
    float bof = 0;
    fit1(nits, nfitaz, bof);
    say("fit-", s.npfit, " -2lnL", b, " +", bof - b);
    const auto kk = static_cast<std::size_t>(k - 1);
    cell.chi2[kk] = bof;
    cell.xpl[kk] = s.xpl;
    cell.ypl[kk] = s.ypl;
    cell.deg[kk] = deg;
    // A later azimuth with an equal value replaces the earlier one.
    if (k == 1 || bof <= b) {
      b = bof;
      cell.kbest = k;
      if (!cell.bestfit) cell.bestfit = std::make_unique<ModelStart>();
      cell.bestfit->take(s);
      say("az:", k, naz, nint(deg), " -2lnL:", bof);
    }
  }

  // The cell's report, with its best azimuth's model.
  say(separator, " az grid done.");
  const auto kb = static_cast<std::size_t>(cell.kbest - 1);
  for (int k = 1; k <= naz; ++k) {
    const auto kk = static_cast<std::size_t>(k - 1);
    say(k, " az:", nint(xy2deg(cell.xpl[kk], cell.ypl[kk])), " -2lnL:", cell.chi2[kk],
        cell.chi2[kk] - b);
  }
  say("best az:", cell.kbest, nint(xy2deg(cell.xpl[kb], cell.ypl[kb])), " -2lnL:", b);
  if (cell.bestfit) cell.bestfit->put(s);
  showpar();
}

}  // namespace

void griduqcalc(const std::function<void()>& panel) {
  ProgramState& s = state();
  const int nx = s.nx, ny = s.ny, ncell = nx * ny;
  int nu, nq, naz;
  griduqcounts(nu, nq, naz);
  s.nazuq = naz;
  s.uqchi2_a.assign(naz, 0);
  s.uqxpl_a.assign(naz, 0);
  s.uqypl_a.assign(naz, 0);
  s.uqdeg_a.assign(naz, 0);

  // The grid places the planet by x and y; while it runs they are the
  // primary pair, so that every fit keeps exactly the planet placed,
  // whatever pair the user works in.
  const std::string plpos = s.plpos;
  s.plpos = "XY";
  // Every fit of every cell starts from the model as it is now, so that a
  // cell's result depends on its own u and q alone.
  const auto start = std::make_unique<ModelStart>();
  start->take(s);
  // The cells' fits draw no simplex progress plot: workers never draw, and
  // one thread must draw what several do.
  const int muteplot = s.muteamoebaplot;
  s.muteamoebaplot = 1;

  std::vector<CellScan> cells(static_cast<std::size_t>(std::max(ncell, 0)));
  std::unique_ptr<ModelStart> bestfit;  // the best cell's best azimuth
  cpu();
  float used = 0;
  s.nbestuq = 1;
  s.ibestuq = 1;
  s.jbestuq = 1;
  // The calling thread reports each cell in turn, as soon as it and every
  // cell before it are done.
  const auto report = [&](int n) {
    CellScan& cell = cells[static_cast<std::size_t>(n - 1)];
    const int j = (n - 1) / nx + 1, i = n - (j - 1) * nx;
    s.upl = pow10f(s.plotx(i));
    s.qpl = pow10f(s.ploty(j));
    for (int k = 1; k <= naz; ++k) {
      const auto kk = static_cast<std::size_t>(k - 1);
      s.uqchi2_a(k) = cell.chi2[kk];
      s.uqxpl_a(k) = cell.xpl[kk];
      s.uqypl_a(k) = cell.ypl[kk];
      s.uqdeg_a(k) = cell.deg[kk];
    }
    s.kbestuq = cell.kbest;
    const float b = s.uqchi2_a(s.kbestuq);
    s.bcelluq = b;
    if (panel) panel();
    s.pic1(n) = b;
    s.pic2(n) = s.uqxpl_a(s.kbestuq);
    s.pic3(n) = s.uqypl_a(s.kbestuq);
    if (n == 1 || b <= s.pic1(s.nbestuq)) {
      s.nbestuq = n;
      s.ibestuq = i;
      s.jbestuq = j;
      bestfit = std::move(cell.bestfit);
      say(i, j, " q", s.qpl, " u", s.upl, " az", nint(xy2deg(s.pic2(n), s.pic3(n))), " -2lnL", b);
    }
    cell = CellScan{};
    if (i < nx) return;
    say(separator, "u grid done.");
    for (int ii = 1; ii <= nx; ++ii) {
      const int m = (j - 1) * nx + ii;
      say(ii, " logu:", s.plotx(ii), " az:", nint(xy2deg(s.pic2(m), s.pic3(m))),
          " -2lnL:", s.pic1(m), s.pic1(m) - s.bcelluq);
    }
    used += cpu();
    const float left = static_cast<float>(ny - j) * used / static_cast<float>(j);
    say(j, ny, " -2lnL", s.pic1(s.nbestuq), " q", pow10f(s.ploty(s.jbestuq)), " u",
        pow10f(s.plotx(s.ibestuq)), " cpu:", nint(used), nint(left));
  };
  std::vector<int> rowend(static_cast<std::size_t>(std::max(ncell, 0)));
  for (int n = 1; n <= ncell; ++n) rowend[static_cast<std::size_t>(n - 1)] = n;
  Workers workers(threadcount());
  ordered_loop(
      workers, ncell, rowend,
      [&](int n) { cellscan(n, *start, cells[static_cast<std::size_t>(n - 1)]); }, report);
  workers.gather();
  s.muteamoebaplot = muteplot;
  say(separator, "u-q grid done.");

  // The model is the best cell's best azimuth's fit, with its planet and q.
  (bestfit ? *bestfit : *start).put(s);
  s.npfit = nfitaz;
  s.plpos = plpos;
  setplxy(s.xpl, s.ypl);
  s.ncalcuq = 1;
  holdsource(s.sourceuq);
}

bool griduqready() {
  const ProgramState& s = state();
  const long long ncell = static_cast<long long>(s.nx) * s.ny;
  if (s.nx >= 1 && s.ny >= 1 && s.plotx.size() >= s.nx && s.ploty.size() >= s.ny &&
      s.pic1.size() >= ncell && s.pic2.size() >= ncell && s.pic3.size() >= ncell)
    return true;
  diag("** NO U-Q GRID TO SHOW.  :(((.");
  return false;
}

void griduqtable() {
  const ProgramState& s = state();
  std::string line = " logu=";
  for (int i = 1; i <= s.nx; ++i) append_f(line, s.plotx(i), "(f10.2)");
  say(line);
  for (int j = 1; j <= s.ny; ++j) {
    line.clear();
    append_f(line, s.ploty(j), "(f10.2)");
    append(line, "|");
    for (int i = 1; i <= s.nx; ++i) append_f(line, s.pic1((j - 1) * s.nx + i), "(f10.2)");
    say(line);
  }
}

int griduqbestcell() {
  const ProgramState& s = state();
  int nbest = 1;
  for (int n = 2; n <= s.nx * s.ny; ++n)
    if (s.pic1(n) <= s.pic1(nbest)) nbest = n;
  return nbest;
}

namespace {

// Relative probability of a -2 ln L value v against the best value b.
float relprob(float b, float v) {
  return std::exp(std::max(-50.0f, 0.5f * (b - v)));
}

}  // namespace

void griduqprob(Vec1<float>& p) {
  const ProgramState& s = state();
  const int ncell = s.nx * s.ny;
  const float b = s.pic1(griduqbestcell());
  p.assign(ncell, 0);
  for (int n = 1; n <= ncell; ++n) p(n) = relprob(b, s.pic1(n));
}

void griduqprofile(Vec1<float>& prob, Vec1<float>& qlog) {
  const ProgramState& s = state();
  const float b = s.pic1(griduqbestcell());
  prob.assign(s.nx, 0);
  qlog.assign(s.nx, 0);
  for (int i = 1; i <= s.nx; ++i) {
    int jb = 1;
    for (int j = 2; j <= s.ny; ++j)
      if (s.pic1((j - 1) * s.nx + i) <= s.pic1((jb - 1) * s.nx + i)) jb = j;
    prob(i) = relprob(b, s.pic1((jb - 1) * s.nx + i));
    qlog(i) = s.ploty(jb);
  }
}

double griduqfitseconds() {
  ProgramState& s = state();
  int nu, nq, naz;
  griduqcounts(nu, nq, naz);
  const double nfits = static_cast<double>(nu) * nq * naz;
  if (!(nfits >= 1)) return 0;
  // The samples run on a copy of the whole state, quietly, and leave the
  // program as it was whatever happens in them.
  struct Restore {
    ProgramState& s;
    const ProgramState kept;
    std::ostringstream text;
    explicit Restore(ProgramState& st) : s(st), kept(st) { console::capture(&text); }
    ~Restore() {
      console::capture(nullptr);
      // A sample that stops the program shows why.
      if (std::uncaught_exceptions() > 0) console::write(text.str());
      s = kept;
    }
  } restore(s);
  s.plpos = "XY";
  s.muteamoebaplot = 1;
  ModelStart start;
  start.take(s);
  const int m = static_cast<int>(std::min<double>(nforecast, nfits));
  double seconds = 0;
  for (int k = 0; k < m; ++k) {
    // Sample k is fit number (k + 1/2) nfits / m of the grid, counted with
    // the azimuth fastest and then u, so the samples spread over the cells
    // and azimuths alike.
    const double f = std::floor((k + 0.5) * nfits / m);
    const double cell = std::floor(f / naz);
    const int kaz = static_cast<int>(f - cell * naz) + 1;
    const int j = static_cast<int>(std::floor(cell / nu)) + 1;
    const int i = static_cast<int>(cell - (j - 1) * static_cast<double>(nu)) + 1;
    place_planet(start, pow10f(griduqvalue(s.ulog1, s.ulog2, nu, i)),
                 pow10f(griduqvalue(s.qlog1, s.qlog2, nq, j)), griduqazimuth(kaz, naz));
    s.npfit = nfitaz;
    int nits = 0;
    float bof = 0;
    fit1(nits, nfitaz, bof);
    seconds += s.cpufit;
  }
  return seconds / m;
}

}  // namespace zolka
