/*
 * Marks a position from the program state on the open plot: option XY draws a hollow circle of
 * radius sqrt(qpl) crossed at (xpl, ypl); UA draws a cross and ellipse at log10(upl), apl in
 * degrees; any other option draws nothing.
 */
#include "graphics/planet_marker.h"

#include <cmath>
#include <string>

#include "graphics/ellipse.h"
#include "graphics/pgplot.h"
#include "numeric/angles.h"
#include "core/print.h"
#include "core/state.h"
#include "core/text.h"

namespace zolka {

namespace {

// A cross about (x, y) with arms dx along x and dy along y.
void cross(float x, float y, float dx, float dy) {
  pgmove(x - dx, y);
  pgdraw(x + dx, y);
  pgmove(x, y - dy);
  pgdraw(x, y + dy);
}

}  // namespace

void planet(std::string_view opt) {
  const ProgramState& s = state();
  const std::string o(trimmed(upcase(opt)));
  say("planet( ", o, " ) ********");
  // The negated test also returns when qpl is NaN.
  if (!(s.qpl > 0)) return;
  const float r = std::sqrt(s.qpl);
  if (o == "XY") {
    int fs = 1;
    pgqfs(fs);
    pgsfs(2);
    pgcirc(s.xpl, s.ypl, r);
    pgsfs(fs);
    cross(s.xpl, s.ypl, r, r);
  } else if (o == "UA") {
    if (!(s.upl > 0)) return;
    const float lu = std::log10(s.upl);
    const float deg = rad2deg(s.apl);
    // For example, upl 9 and r 1 give log10(10) - log10(9), about 0.046.
    const float dl = std::log10(s.upl + r) - lu;
    const float dd = rad2deg(r);
    cross(lu, deg, dl, dd);
    pgellipse(lu, deg, dl, dd);
  }
}

}  // namespace zolka
