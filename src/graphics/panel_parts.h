// Small pieces shared by the panels of the plot menu: straight reference
// lines in world coordinates and the event captions of their titles.
#pragma once

#include <string>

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

}  // namespace zolka
