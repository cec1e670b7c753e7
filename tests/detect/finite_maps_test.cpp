// Maps with a finite source (rho > 0) on simulated events: the same map on
// one and several threads, the cached map's record of the source, the
// reconnaissance's conservativeness and the map file's header.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/state.h"
#include "detect/chi2map.h"
#include "detect/grids.h"
#include "detect/map_cache.h"
#include "fit/captions.h"
#include "fit/fit_drivers.h"
#include "fit/planet_fixture.h"
#include "fit/prediction.h"
#include "lens/image_tracks.h"
#include "lens/planet_geometry.h"
#include "lens/point_images.h"
#include "output/map_file.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;

constexpr float qtrue = 0.01f, xtrue = 1.0f, ytrue = 0.95f;
constexpr float rho = 0.02f;  // source radius of the model, Einstein radii

// planet_event's three sites with few points, the model's source a disk of
// radius rho, limb-darkened at site 2.
void load_event() {
  sim::SimEvent ev = test::planet_event(ytrue);
  ev.q = qtrue;
  ev.sites[0].npts = 120;
  ev.sites[1].npts = 100;
  ev.sites[2].npts = 80;
  test::load_planet_event(ev, qtrue, 25.0f, 25.0f, "XY");
  ProgramState& s = state();
  s.rho = rho;
  s.ld_l(2) = 0.6f;
}

void axis(Vec1<float>& a, int n, float first, float step) {
  for (int k = 1; k <= n; ++k) a(k) = first + step * static_cast<float>(k - 1);
}

// Builds the grid of kind, narrows it to n1 x n2 pixels from (first1,
// first2) in steps (step1, step2) when n1 > 0, and runs the map replying
// `tweak` to the reuse test. Returns the console output.
std::string run_map(const char* kind, const std::string& tweak, int n1 = 0, int n2 = 0,
                    float first1 = 0, float step1 = 0, float first2 = 0, float step2 = 0) {
  test::CapturedConsole console(tweak + "\n");
  EXPECT_TRUE(gridbox(kind));
  if (n1 > 0) {
    ProgramState& s = state();
    s.n_1 = n1;
    s.n_2 = n2;
    axis(s.par_1, n1, first1, step1);
    axis(s.par_2, n2, first2, step2);
  }
  chi2map(kind);
  return console.output();
}

// Console lines with the CPU figures cut off, and the map's values.
struct Outcome {
  std::vector<std::string> lines;
  std::vector<float> values;
};

Outcome map_on_threads(int nthreads, const char* kind, const std::string& tweak) {
  load_event();
  ProgramState& s = state();
  s.nthreads = nthreads;
  const std::string k = kind;
  const std::string out = k == "XY" ? run_map(kind, tweak, 4, 3, 0.8f, 0.1f, 0.8f, 0.1f)
                                    : run_map(kind, tweak, 5, 6, -0.1f, 0.05f, 30, 5);
  Outcome o;
  for (std::string line : test::lines_of(out)) {
    for (const char* cut : {"cpu:", "CPU:"})
      if (const std::size_t at = line.find(cut); at != std::string::npos) line.resize(at);
    o.lines.push_back(line);
  }
  o.values.assign(s.chi2_12.data(), s.chi2_12.data() + s.n_1 * s.n_2);
  o.values.insert(o.values.end(), {s.dchi2fit, s.xplfit, s.yplfit, s.te, s.y0, s.smag0, s.rhomap});
  return o;
}

TEST(FiniteSourceMaps, MapsOnTwoThreadsEqualThoseOnOne) {
  test::TempDir dir(true);
  const struct {
    const char* kind;
    const char* tweak;
  } cases[] = {{"XY", "0"}, {"UA", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " tweaking " + c.tweak);
    const Outcome one = map_on_threads(1, c.kind, c.tweak);
    const Outcome two = map_on_threads(2, c.kind, c.tweak);
    EXPECT_EQ(one.values, two.values);
    EXPECT_EQ(one.lines, two.lines);
    // Some pixel saw the planet: the map is not the reference everywhere.
    int changed = 0;
    for (std::size_t p = 0; p + 7 < one.values.size(); ++p)
      if (one.values[p] != state().chi2fit) ++changed;
    EXPECT_GT(changed, 0);
    EXPECT_EQ(state().rhomap, rho);
  }
}

// The cached map stands for a new one only while rho and, with rho > 0, every
// site's limb darkening are those it was made with. Each change is judged
// against the map stored again (stowgrid) with the source it undoes.
TEST(FiniteSourceMaps, ACachedMapIsRecomputedWhenTheSourceChanges) {
  test::TempDir dir(true);
  load_event();
  ProgramState& s = state();
  run_map("XY", "0", 3, 2, 0.9f, 0.1f, 0.9f, 0.1f);
  // The reuse test on the stored map's own grid, replying 0 to the tweaks.
  const auto reuse = [](std::string* out = nullptr) {
    test::CapturedConsole console("0\n");
    const bool old = useoldmap("XY");
    if (out != nullptr) *out = console.output();
    return old;
  };
  const auto restow = [] {
    test::CapturedConsole console("");
    stowgrid("XY");
  };
  std::string out;
  EXPECT_TRUE(reuse(&out)) << out;
  EXPECT_TRUE(has_text(out, "rho old 0.02  new 0.02")) << out;

  const struct {
    const char* what;
    void (*change)(ProgramState&);
    void (*undo)(ProgramState&);
  } changes[] = {
      {"rho", [](ProgramState& t) { t.rho *= 1.5f; }, [](ProgramState& t) { t.rho = rho; }},
      {"rho to 0", [](ProgramState& t) { t.rho = 0; }, [](ProgramState& t) { t.rho = rho; }},
      {"ld of site 1", [](ProgramState& t) { t.ld_l(1) = 0.3f; },
       [](ProgramState& t) { t.ld_l(1) = 0; }},
      {"ld of site 2", [](ProgramState& t) { t.ld_l(2) = 0.61f; },
       [](ProgramState& t) { t.ld_l(2) = 0.6f; }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change(s);
    EXPECT_FALSE(reuse());
    restow();
    EXPECT_TRUE(reuse());
    c.undo(s);
    EXPECT_FALSE(reuse());
    restow();
  }
  // A point source has no limb: at rho = 0 the coefficients do not matter,
  // and the reuse test prints nothing of the source.
  s.rho = 0;
  restow();
  s.ld_l(3) = 0.5f;
  EXPECT_TRUE(reuse(&out)) << out;
  EXPECT_FALSE(has_text(out, "rho")) << out;
}

// The planetary caustic of a planet at p lies at the source position
// c = p - p / |p|^2, whose major image is p (|p| > 1) and whose minor image
// is -p / |p|^2 ... the planet at the minor image's place, |p| < 1, has its
// caustics beside c as well. Planets put so that c lies within rho of the
// source of some data point are always marked.
TEST(FiniteSourceMaps, APlanetWhoseCausticComesWithinRhoOfTheTrackIsComputed) {
  test::TempDir dir(true);
  load_event();
  ProgramState& s = state();
  const float rhobig = 0.05f;
  s.rho = rhobig;
  s.qpl = 1e-4f;
  xcalc();
  lcalc(s.ndata, s.x_t.data(), s.y0);
  for (int i = 1; i <= s.ndata; ++i) s.erbmag_t(i) = erbmag(i, premag(s.hjd_t(i)));
  int cases = 0;
  for (int i = 1; i <= s.ndata; i += 7) {
    for (const float side : {-0.9f, 0.9f}) {
      const float cx = s.x_t(i), cy = s.y0 + side * rhobig;
      const float c = std::hypot(cx, cy);
      for (const bool major : {true, false}) {
        // |p| - 1/|p| = c on the major side, 1/|p| - |p| = c on the minor.
        const float pm = major ? (c + std::sqrt(c * c + 4)) / 2 : (std::sqrt(c * c + 4) - c) / 2;
        const float sgn = major ? 1.0f : -1.0f;
        const float px = sgn * pm * cx / c, py = sgn * pm * cy / c;
        const float u = std::hypot(px, py), alpha = std::atan2(px, py);
        EXPECT_TRUE(imclose(u, alpha)) << "point " << i << " caustic at " << cx << " " << cy;
        ++cases;
      }
    }
  }
  EXPECT_GT(cases, 40);
}

// Skipped pixels keep the reference chi-square: computed in full (the planet
// there, with the finite source), none of them differs from it by more than
// the detection threshold. The skipped pixels checked are those next to a
// computed one, where the test decides most narrowly.
TEST(FiniteSourceMaps, PixelsTheReconnaissanceSkipsDoNotChangeByTheThreshold) {
  test::TempDir dir(true);
  load_event();
  ProgramState& s = state();
  // A small planet on a wide grid, so that most pixels are skipped.
  s.rho = 0.03f;
  s.qpl = 1e-4f;
  run_map("XY", "0", 20, 18, -4.0f, 0.42f, -4.0f, 0.47f);
  ASSERT_GT(s.delchi2, 0);
  const Vec1<float> map = s.chi2_12;
  const int n1 = s.n_1, n2 = s.n_2;
  const float chi2ref = s.chi2fit;
  const auto skipped = [&](int i, int j) {
    return i >= 1 && i <= n1 && j >= 1 && j <= n2 && map((j - 1) * n1 + i) == chi2ref;
  };
  int checked = 0, computed = 0;
  for (int j = 1; j <= n2; ++j) {
    for (int i = 1; i <= n1; ++i) {
      if (!skipped(i, j)) {
        ++computed;
        continue;
      }
      const bool border =
          !skipped(i - 1, j) || !skipped(i + 1, j) || !skipped(i, j - 1) || !skipped(i, j + 1);
      if (!border || (i + j) % 3 != 0) continue;
      s.qpl = s.qmap;
      setplxy(s.par_1(i), s.par_2(j));
      float chi2 = 0;
      int nd = 0;
      chi2calc(chi2, nd);
      EXPECT_LE(std::fabs(chi2 - chi2ref), s.delchi2) << "pixel " << i << " " << j;
      ++checked;
    }
  }
  EXPECT_GT(checked, 5);
  EXPECT_GT(computed, 0);
  EXPECT_LT(computed, n1 * n2);
}

// The map file states the source radius in its header only for a map made
// with a finite source; the captions say "rho=" only then.
TEST(FiniteSourceMaps, MapFilesAndTitlesStateRhoOnlyForAFiniteSource) {
  test::TempDir dir(true);
  load_event();
  ProgramState& s = state();
  run_map("XY", "0", 3, 2, 0.9f, 0.1f, 0.9f, 0.1f);
  std::string text = maplines("XY");
  const std::vector<std::string> lines = test::lines_of(text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2].substr(0, 6), " MAPQ ") << text;
  EXPECT_EQ(lines[3].substr(0, 8), " MAPRHO ") << text;
  EXPECT_FLOAT_EQ(std::stof(lines[3].substr(8)), rho) << text;
  std::string t;
  title_rho(t, s.rhomap);
  EXPECT_EQ(t, "rho=0.0200");

  s.rho = 0;
  run_map("XY", "0", 3, 2, 0.9f, 0.1f, 0.9f, 0.1f);
  EXPECT_EQ(s.rhomap, 0);
  text = maplines("XY");
  EXPECT_FALSE(has_text(text, "RHO")) << text;
  EXPECT_EQ(test::lines_of(text)[3].substr(0, 8), " MAPFIT ") << text;
  t.clear();
  title_rho(t, s.rhomap);
  EXPECT_EQ(t, "");
}

}  // namespace
}  // namespace zolka
