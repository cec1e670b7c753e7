#include "graphics/orbit_plots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/format.h"
#include "core/print.h"
#include "core/prompts.h"
#include "core/state.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "detect/orbits.h"
#include "fit/captions.h"
#include "graphics/device.h"
#include "graphics/image_paths.h"
#include "graphics/lens_plane.h"
#include "graphics/panel_parts.h"
#include "graphics/pgplot.h"
#include "graphics/planet_marker.h"
#include "lens/point_images.h"
#include "lens/point_lens.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {

constexpr float amin = -1, amax = 2;  // log10 a/R_E of the frame
constexpr float pmin = -4, pmax = 0;  // log10 P of the frame
constexpr float markshow = 1e-4f;     // a mean P above this is marked at the frame's ends
constexpr float marklen = 0.3f;       // length of those marks, log10 a
constexpr int dotsymbol = -1;         // the first threshold's points
constexpr int planetcolour = 3;       // colour index of the planet marker
constexpr int perplanet = 3;          // orbit-map pixels per planet Einstein radius

// nint(v) pixels, at least 1, at most maxgrid (an infinite v too).
int pixels(float v) {
  return v < maxgrid ? std::max(nint(v), 1) : maxgrid;
}

void data_tracks() {
  ProgramState& s = state();
  if (s.ndata < 1) return;
  xcalc();
  lcalc(s.ndata, s.x_t.data(), s.y0);
}

// The frame of log10 P against log10 a, with a dotted grid at every decade.
void probability_frame() {
  ProgramState& s = state();
  say("x", amin, amax, " y", pmin, pmax);
  pgsci(s.kolor_window);
  pgenv(amin, amax, pmin, pmax, 0, 30);
  pgsls(4);
  for (float x = amin + 1; x < amax; x += 1) {
    pgmove(x, pmin);
    pgdraw(x, pmax);
  }
  for (float y = pmin + 1; y < pmax; y += 1) {
    pgmove(amin, y);
    pgdraw(amax, y);
  }
  pgsls(1);
  std::string title;
  title_event(title);
  title_q(title);
  title_rho(title, s.rhomap);
  title_delchi2(title);
  for (int k = 2; k <= s.nthresh; ++k) title += "," + free_format(nint(s.thresh(k)));
  say(title);
  pgsci(s.kolor_label);
  pglabel("Orbit Radius a/R\\dE\\u", "Prob( Detection | a )", title);
}

}  // namespace

void pplot() {
  ProgramState& s = state();
  say("pplot ****************");
  say("Mass ratio q", s.qpl, " DelChi2:", s.delchi2);
  if (s.ndata < 1) {
    diag("** WARNING pplot: no data, no detection probability.  :((((");
    empty_panel();
    return;
  }
  pthresholds();
  for (int k = 1; k <= s.nthresh; ++k) say("Detection threshold", k, s.thresh(k));
  const std::string file = inqfile("Probability output file", plogname());

  probability_frame();

  data_tracks();
  if (!gridbox("UA")) return;
  chi2map("UA");
  if (s.nup < 1 || s.nap < 1 || s.c_ua.ni() != s.nup || s.c_ua.nj() != s.nap) {
    diag("** ERROR pplot: no u,a map, no detection probability.  :((((");
    return;
  }
  pdeta();
  say("chi2fit=", s.chi2fit);

  for (int k = 1; k <= s.nthresh; ++k) {
    say("");
    say("Loop", k, " Threshold =", s.chi2fit, " +/-", s.thresh(k));
    if (k == 1) {
      pgsci(s.kolor_data);
      pgpoint(norbit, s.orblog.data(), s.plog_a.data(), dotsymbol);
      pgbin(norbit, s.orblog.data(), s.plot(1).data(), true);
    } else {
      pgsci(s.kolor_window);
      pgsls(k);
      pgline(norbit, s.orblog.data(), s.plot(k).data());
      pgsls(1);
    }
    const float mean = s.pmean_k(k);
    say("Detection prob", s.pre_k(k), " for a = R_E");
    say("Detection prob", mean, " for", static_cast<int>(amin), " < log(a/Re) < ",
        static_cast<int>(amax));
    if (mean > markshow) {
      const float lp = std::log10(mean);
      pgmove(amin, lp);
      pgdraw(amin + marklen, lp);
      pgmove(amax - marklen, lp);
      pgdraw(amax, lp);
    }
    plogline(k);
  }
  plogfile(file);
}

void oplot(float a) {
  ProgramState& s = state();
  say("oplot ****************", a);
  if (!(s.qpl > 0) || !std::isfinite(s.qpl)) {
    diag("** ERROR oplot: no planet, q =", s.qpl, " :((((");
    empty_panel();
    return;
  }
  const float x1 = -3, x2 = 3, y1 = -1.1f;
  const float y2 = std::max(uplus(1.1f), uplus(s.y0 + 0.3f));
  say("x", x1, x2, " y", y1, y2);
  // Equal scales in the standard viewport, less room at the right for the
  // wedge's numbers, which would otherwise run off the page.
  pgsci(s.kolor_window);
  pgpage();
  pgvstd();
  wedge_viewport();
  pgwnad(x1, x2, y1, y2);
  pgbox("bcnst", 0, 0, "bcnst", 0, 0);

  data_tracks();
  const float r = std::sqrt(s.qpl);
  const int nx = pixels((x2 - x1) * perplanet / r);
  const int ny = pixels(std::fabs(y2 - y1) * perplanet / r);
  say("nx,ny:", nx, ny);
  s.x_x.resize(nx);
  s.y_y.resize(ny);
  for (int i = 1; i <= nx; ++i)
    s.x_x(i) = x1 + static_cast<float>(i - 1) / static_cast<float>(std::max(nx - 1, 1)) * (x2 - x1);
  for (int j = 1; j <= ny; ++j)
    s.y_y(j) = y1 + static_cast<float>(j - 1) / static_cast<float>(std::max(ny - 1, 1)) * (y2 - y1);
  s.o_xy.resize(nx * ny);
  ranorb(nx, ny, s.x_x.data(), s.y_y.data(), s.o_xy.data(), a);

  float lo = 0, hi = 0;
  for (int p = 1; p <= nx * ny; ++p) hi = std::max(hi, s.o_xy(p));
  if (!(hi > lo)) hi = lo + 1;  // an empty orbit still needs two distinct levels
  const float dx = nx > 1 ? s.x_x(2) - s.x_x(1) : 1.0f;
  const float dy = ny > 1 ? s.y_y(2) - s.y_y(1) : 1.0f;
  const float tr[6] = {s.x_x(1) - dx, dx, 0, s.y_y(1) - dy, 0, dy};
  pgsci(1);
  pggray(s.o_xy.data(), nx, ny, 1, nx, 1, ny, hi, lo, tr);
  // The wedge reads the probability over its peak, 0 to 1: the
  // probabilities themselves (a few 1e-4 a pixel) gave numbers that ran
  // into one another.
  pgsci(s.kolor_window);
  labelled_wedge(1, 0, "P/P\\dmax\\u", s.kolor_label);
  pgbox("bcst", 0, 0, "bcst", 0, 0);
  const float zero = 0;
  pgpoint(1, &zero, &zero, 2);
  pgsci(s.kolor_label);
  pglabel("x/R\\dE\\u", "y/R\\dE\\u", "Projected Orbit");
  pgsci(s.kolor_window);
  ering("XY");
  pgsci(planetcolour);
  planet("XY");
  pgsci(s.kolor_model);
  impaths(4, 4);
  // The tracks drawn took the data's image positions.
  data_tracks();
}

}  // namespace zolka
