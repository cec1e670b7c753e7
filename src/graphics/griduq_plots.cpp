#include "graphics/griduq_plots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "detect/griduq.h"
#include "fit/captions.h"
#include "graphics/device.h"
#include "graphics/legend.h"
#include "graphics/pgplot.h"
#include "numeric/rounding.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

constexpr float cellsize = 2;       // character height of the cell panels
constexpr float resultsize = 1.5f;  // character height of the result plots
constexpr float widen = 0.3f;       // share of the -2 ln L span added at both ends of a cell panel
constexpr int contourcolour = 3;
constexpr int logocolour = 4;
constexpr float probtop = 1.2f;            // top of the profile panel
constexpr float levels[] = {0.1f, 0.01f};  // probability contours of the map

// A window edge pair that PGPLOT can draw: equal ends move apart by half.
void spread(float& lo, float& hi, float half) {
  if (lo == hi) {
    lo -= half;
    hi += half;
  }
}

// The frame of the result plots: the ranges of the last calculation.
struct Frame {
  float x1, x2, y1, y2;
};

Frame resultframe() {
  const ProgramState& s = state();
  Frame f{s.plotulog1, s.plotulog2, s.plotqlog1, s.plotqlog2};
  spread(f.x1, f.x2, 0.5f);
  spread(f.y1, f.y2, 0.5f);
  return f;
}

// The panel of the map: greyscale, contours, best cell, current model, ridge.
void mappanel(const Frame& f, const Vec1<float>& ridge) {
  ProgramState& s = state();
  const int nx = s.nx, ny = s.ny;
  say("x", f.x1, f.x2, " y", f.y1, f.y2);
  pgsci(s.kolor_window);
  pgenv(f.x1, f.x2, f.y1, f.y2, 0, 30);
  std::string title = " ";
  title_event(title);
  title_rho(title, s.sourceuq.rho);
  pgsci(s.kolor_label);
  pglabel("u", "q", title);

  const int nbest = griduqbestcell();
  const float bbest = s.pic1(nbest);
  Vec1<float> p;
  griduqprob(p);
  say(nx, ny, " bg", 0, bbest, " fg", 1.5f);
  // Cell (i, j) centred at (plotx(i), ploty(j)); the cell width is the span
  // over the count, which is also the spacing of the centres.
  const float dx = (f.x2 - f.x1) / static_cast<float>(nx);
  const float dy = (f.y2 - f.y1) / static_cast<float>(ny);
  const float tr[6] = {s.plotx(1) - dx, dx, 0, s.ploty(1) - dy, 0, dy};
  pggray(p.data(), nx, ny, 1, nx, 1, ny, 1.5f, 0, tr);
  pgsci(s.kolor_window);
  pgbox("bclst", 0, 0, "bclst", 0, 0);

  const int jb = (nbest - 1) / nx + 1;
  const int ib = nbest - (jb - 1) * nx;
  const float bx = s.plotx(ib), by = s.ploty(jb);
  pgsci(s.kolor_data);
  pgpoint(1, &bx, &by, 5);
  say("2D grid:", std::pow(10.0f, bx), std::pow(10.0f, by), bbest);
  // The current model, when it has a planet to place on the log axes.
  if (s.upl > 0 && s.qpl > 0) {
    const float mx = std::log10(s.upl), my = std::log10(s.qpl);
    pgpoint(1, &mx, &my, 24);
  }
  say("Fit-10:", s.qpl, s.upl, 1);
  pgsci(contourcolour);
  for (float c : levels) {
    // A single row or column has no area to contour.
    if (nx >= 2 && ny >= 2) pgcont(p.data(), nx, ny, 1, nx, 1, ny, &c, 1, tr);
    say("prob contour:", c);
  }
  pgsci(s.kolor_model);
  pgsls(2);
  pgline(nx, s.plotx, ridge);
  pgsls(1);
  pgsci(s.kolor_label);
  legend();
}

// The profile over u: each column's best cell as a relative probability.
void profilepanel(const Frame& f, const Vec1<float>& prob) {
  ProgramState& s = state();
  const int nx = s.nx;
  say("x", f.x1, f.x2, " y", 0, probtop);
  pgsci(s.kolor_window);
  pgenv(f.x1, f.x2, 0, probtop, 0, 10);
  std::string title = " ";
  title_event(title);
  title_rho(title, s.sourceuq.rho);
  pgsci(s.kolor_label);
  pglabel("u", "relative probability", title);
  pgsci(s.kolor_data);
  pgline(nx, s.plotx, prob);
  const int nbest = griduqbestcell();
  const int ib = nbest - ((nbest - 1) / nx) * nx;
  pgpoint(1, &s.plotx(ib), &prob(ib), 5);
  say("1D grid:", std::pow(10.0f, s.plotx(ib)), prob(ib));
  pgsci(s.kolor_model);
  if (s.upl > 0) {
    const float mx = std::log10(s.upl), one = 1;
    pgmove(mx, 0);
    pgdraw(mx, probtop);
    pgpoint(1, &mx, &one, 24);
  }
  say("Fit-10:", s.qpl, 1);
  pgsci(s.kolor_label);
  legend();
}

// A tick interval for a cell panel's axis, from 0 - widen top to (1 +
// widen) top, that numbers two ticks only, 0 and one in the upper third of
// the values: the largest round value up to top (1, 1.5, 2, 3, 4, 5, 6 or
// 8 times a power of ten; one always lies above 0.65 top, and its double
// beyond the frame). 0, the library's own choice, when top is not positive.
float two_numbers(float top) {
  if (!(top > 0) || !std::isfinite(top)) return 0;
  const float decade = std::pow(10.0f, std::floor(std::log10(top)));
  float tick = decade;
  for (float m : {1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f, 10.0f})
    if (m * decade <= top) tick = m * decade;
  return tick;
}

}  // namespace

void griduqpage() {
  ProgramState& s = state();
  int nx = s.nx, ny = s.ny, isnew = 0;
  pgstart(nx, ny, isnew);
  pgkolors();
  s.csize = cellsize;
  pgsch(s.csize);
}

void griduqpanel() {
  ProgramState& s = state();
  const int naz = s.nazuq;
  // -2 ln L less the cell's best, which the title gives: numbers of a few
  // digits, where the values themselves (1.7e5 and the like) ran into one
  // another on a panel this small.
  Vec1<float> rel(naz);
  for (int k = 1; k <= naz; ++k) rel(k) = s.uqchi2_a(k) - s.bcelluq;
  float x1, x2, y1, y2;
  mnmx(naz, s.uqdeg_a.data(), x1, x2);
  mnmx(naz, rel.data(), y1, y2);
  const float span = y2 - y1;
  y1 -= widen * span;
  y2 += widen * span;
  spread(x1, x2, 1);
  spread(y1, y2, 1);
  pgsci(s.kolor_window);
  pgenv(x1, x2, y1, y2, 0, -2);
  pgbox("bcnst", 0, 0, "bcnst", two_numbers(span), 0);
  pgsci(s.kolor_label);
  pgline(naz, s.uqdeg_a, rel);
  const float ab = s.uqdeg_a(s.kbestuq);
  pgsci(s.kolor_data);
  pgpoint(1, &ab, &rel(s.kbestuq), 17);
  pgsci(s.kolor_model);
  pgmove(ab, y1);
  pgdraw(ab, y2);
  std::string xl = "u=", yl = "logq=", tl = "-2lnL=";
  append_f(xl, s.upl, "(f10.2)");
  append_f(yl, std::log10(s.qpl), "(f10.2)");
  append_i(tl, nint(s.bcelluq));
  noeqbl(xl);
  noeqbl(yl);
  noeqbl(tl);
  pgsci(s.kolor_label);
  pglabel(xl, yl, tl);
}

void griduqplots(char which) {
  if (!griduqready()) return;
  ProgramState& s = state();
  Vec1<float> prob, ridge;
  griduqprofile(prob, ridge);
  do {
    int nx = 1, ny = 2, isnew = 0;
    pgstart(nx, ny, isnew);
    pgkolors();
    s.csize = resultsize;
    pgsch(s.csize);
    s.lwide = 1;
    pgslw(s.lwide);
    const Frame f = resultframe();
    mappanel(f, ridge);
    pgsci(logocolour);
    pgzolka('T');
    if (which == '1') {
      profilepanel(f, prob);
      pgsci(logocolour);
      pgzolka('T');
    }
    pgstop();
  } while (pgagain());
}

}  // namespace zolka
