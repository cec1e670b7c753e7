// Small pieces shared by the panels of the plot menu: straight reference
// lines in world coordinates, the event captions of their titles and the
// colour wedge beside a greyscale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/text.h"
#include "fit/captions.h"
#include "graphics/pgplot.h"

namespace zolka {

// A vertical line at x from y1 to y2, in the current colour and style.
inline void vline(float x, float y1, float y2) {
  pgmove(x, y1);
  pgdraw(x, y2);
}

// A horizontal line at y from x1 to x2.
inline void hline(float x1, float x2, float y) {
  pgmove(x1, y);
  pgdraw(x2, y);
}

// The event caption (title_event) alone.
inline std::string event_title() {
  std::string t;
  title_event(t);
  return t;
}

// The event caption with the peak magnification and the observing priority
// (title_event, title_apm, title_priority), blanks after "=" removed.
inline std::string event_peak_title() {
  std::string t;
  title_event(t);
  title_apm(t);
  title_priority(t);
  noeqbl(t);
  return t;
}

// The colour wedge at the right of a greyscale frame, in character heights:
// its gap from the frame, its width, its label's place beyond it, and the
// room the frame gives up at the right for the wedge, its numbers and label.
constexpr float wedgedisp = 0.2f;
constexpr float wedgewidth = 3.0f;
constexpr float wedgelabel = 2.5f;
constexpr float wedgeroom = 3.5f;

// Narrows the current viewport at the right by the wedge's room (to half
// its width at most), so that the wedge's numbers and label stay on the
// page when the frame fills the width (a portrait page).
inline void wedge_viewport() {
  float vx1 = 0, vx2 = 0, vy1 = 0, vy2 = 0, xch = 0, ych = 0;
  pgqvp(vx1, vx2, vy1, vy2);
  pgqcs(xch, ych);
  pgsvp(vx1, std::max(vx2 - wedgeroom * xch, 0.5f * (vx1 + vx2)), vy1, vy2);
}

// The wedge from fg to bg in the current colour, with its label in colour
// ci just past its numbers (the library's own place for the label is
// farther out, at the page's edge).
inline void labelled_wedge(float fg, float bg, std::string_view label, int ci) {
  pgwedg("RG", wedgedisp, wedgewidth, fg, bg, "");
  pgsci(ci);
  pgmtxt("R", wedgedisp + wedgewidth + wedgelabel, 0.5f, 0.5f, label);
}

}  // namespace zolka
