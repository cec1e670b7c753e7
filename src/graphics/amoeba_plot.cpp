#include "graphics/amoeba_plot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "graphics/device.h"
#include "graphics/pgplot.h"
#include "numeric/rounding.h"
#include "numeric/stats.h"

namespace zolka {

namespace {

constexpr float charsize = 1.5f;    // character height of the plot
constexpr int framecolour = 5;      // frame, iteration limit and tolerance
constexpr int labelcolour = 7;      // captions and notes
constexpr int dottedstyle = 4;      // PGPLOT line styles: 1 full, 2 dashed, 3 dot-dash, 4 dotted
constexpr float logfloor = 1e-12f;  // smallest value whose logarithm is plotted
constexpr float labelsize = 0.8f;   // the curves' labels, in the plot's character heights

// History series: 1 iteration count, 2 highest value, 3 lowest value,
// 4 their difference, 5 RTOL, 6 PTOL.
const float* series(const ProgramState& s, int j) {
  return &s.amohist(1, j);
}

// Replaces series 2 to 6 by log10(max(floor, |value|)), floor =
// max(1e-12, ftol/100); series 1 stays linear.
void take_logs(ProgramState& s, int nplot) {
  const float floor = std::max(logfloor, s.amoftol / 100);
  for (int j = 2; j <= 6; ++j)
    for (int k = 1; k <= nplot; ++k)
      s.amohist(k, j) = std::log10(std::max(floor, std::fabs(s.amohist(k, j))));
}

// "text value" with the value in a fixed format.
std::string note(const char* text, float v) {
  std::string t = text;
  append_f(t, v, "(f15.2)");
  return t;
}

// The curves' labels beyond the frame's right edge, at x, a little smaller
// than the rest so that the longest ("Ptol 1") stays on the page, and at
// least a line apart, each pushed up from the one below where curves end
// close together.
template <class Label>
void spread_labels(std::vector<Label>& labels, float x, float ymn, float ymx) {
  float vx1 = 0, vx2 = 0, vy1 = 0, vy2 = 0, xch = 0, ych = 0;
  pgsch(labelsize * state().csize);
  pgqvp(vx1, vx2, vy1, vy2);
  pgqcs(xch, ych);
  const float line = vy2 > vy1 ? 1.2f * ych * (ymx - ymn) / (vy2 - vy1) : 0;
  std::stable_sort(labels.begin(), labels.end(),
                   [](const Label& a, const Label& b) { return a.y < b.y; });
  for (std::size_t k = 1; k < labels.size(); ++k)
    labels[k].y = std::max(labels[k].y, labels[k - 1].y + line);
  for (const Label& l : labels) {
    pgsci(l.colour);
    pgtext(x, l.y, l.text);
  }
  pgsch(state().csize);
}

void draw(const std::string& title, int nplot) {
  ProgramState& s = state();
  float xmn = 0, xmx = 0, lo = 0, hi = 0, ymx = 0;
  mnmx(nplot, series(s, 1), xmn, xmx);
  // A run of one entry has no width in iterations: give it one.
  if (!(xmx > xmn)) xmx = xmn + 1;
  mnmx(nplot, series(s, 2), lo, ymx);
  const float logtol = std::log10(std::max(logfloor, s.amoftol));
  float ymn = std::min(lo, logtol);
  for (int j = 3; j <= 4; ++j) {
    mnmx(nplot, series(s, j), lo, hi);
    ymn = std::min(ymn, lo);
  }
  progress_window(ymn, ymx, ymn, ymx);

  pgsci(framecolour);
  const int logy = ymx - ymn <= 10 ? 20 : 0;
  pgenv(xmn, xmx, ymn, ymx, 0, logy);
  pgsls(dottedstyle);
  const float itmax = static_cast<float>(s.amoitmax);
  pgmove(itmax, ymn);
  pgdraw(itmax, ymx);
  pgmove(xmn, logtol);
  pgdraw(xmx, logtol);
  pgsls(1);
  const float dx = (xmx - xmn) / 100;
  pgtext(xmn + 2 * dx, logtol + 0.01f * (ymx - ymn), "Ftol");

  std::string xlabel = "Iterations";
  append_i(xlabel, nint(s.amohist(nplot, 1)));
  const std::string ylabel = logy == 20 ? "Badness of Fit" : "log[ Badness of Fit ]";
  pgsci(labelcolour);
  pglabel(xlabel, ylabel, title);
  std::string np = "N\\dP\\u";
  append_i(np, s.amondim);
  pgmtxt("T", 0.5f, 0.0f, 0.0f, np);
  pgmtxt("T", 0.5f, 1.0f, 1.0f, note("BoF", s.amohistmax));
  pgmtxt("T", -1.7f, 0.93f, 1.0f, note("=>", s.amohistmin));

  const int klabel = progress_label_entry(nplot, s.amonextra);
  struct Label {
    float y;
    int colour;
    std::string text;
  };
  std::vector<Label> labels;
  auto curve = [&](int j, int colour, int style, const std::string& label) {
    pgsci(colour);
    pgsls(style);
    pgline(nplot, series(s, 1), series(s, j));
    if (!label.empty()) labels.push_back({std::max(ymn, s.amohist(klabel, j)), colour, label});
  };
  curve(2, 1, 1, "");
  curve(3, 1, 1, "BoF");
  curve(4, labelcolour, 1, "\\gDBoF");
  curve(5, 3, 2, "Rtol");
  std::string ptol = "Ptol";
  if (s.amojptol > 0) append_i(ptol, s.amojptol);
  curve(6, 4, 3, ptol);
  pgsls(1);
  spread_labels(labels, xmx + dx, ymn, ymx);
}

}  // namespace

void progress_window(float lo, float hi, float& ymn, float& ymx) {
  ymn = 2.0f * static_cast<float>(nint(lo / 2 - 0.5f));
  ymx = 2.0f * static_cast<float>(nint(hi / 2 + 0.5f));
}

int progress_label_entry(int nplot, int nextra) {
  return std::max(1, nplot - nextra - 2);
}

void amoebaplot(std::string_view title) {
  ProgramState& s = state();
  // The history is a ring: a run longer than it keeps only its latest entries.
  const int nplot = std::min(s.namohist, s.amohist.ni());
  say("** amoebaplot **********", nplot);
  if (nplot < 1) return;
  // A fit run while a plot is being drawn (the chi-square caption of a
  // legend refits) must not close that plot to open its own.
  if (pgqopen()) return;
  if (s.amolog) {
    ++s.amokount;
    take_logs(s, nplot);
    s.amolog = false;
  }
  std::string caption(trimmed(title));
  if (caption.empty()) {
    caption = "Amoeba";
    append_i(caption, s.amokount);
  }
  do {
    int nx = 1, ny = 1, isnew = 0;
    pgstart(nx, ny, isnew);
    s.csize = charsize;
    pgsch(s.csize);
    draw(caption, nplot);
    pgstop();
  } while (pgagain());
}

}  // namespace zolka
