// Detection probability against orbit radius: the projected-separation
// distribution of random orbits, the thresholds and file names of the curve,
// and the curve itself on hand-made u,a maps whose answer is known.
#include "detect/orbits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/state.h"
#include "model/startup.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;

// Float sums over a few hundred bins agree with 1 to this.
constexpr double sumtol = 1e-5;

// n evenly spaced values from lo to hi, both ends included (the axes of
// the maps and of the orbit picture).
std::vector<float> axis(int n, float lo, float hi) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i)
    v[i] = lo + static_cast<float>(i) / static_cast<float>(n - 1) * (hi - lo);
  return v;
}

// Chance that the projected separation of an orbit of radius a lies between
// u1 and u2 (u1 < u2 <= a): sqrt(1 - (u1/a)^2) - sqrt(1 - (u2/a)^2).
double between(double u1, double u2, double a) {
  return std::sqrt(1 - u1 * u1 / (a * a)) - std::sqrt(1 - u2 * u2 / (a * a));
}

TEST(RanorbU, AGridFromFarInsideToBeyondTheOrbitHoldsAllOfIt) {
  for (float a : {0.3f, 1.0f, 4.0f}) {
    const std::vector<float> lu = axis(400, -4, std::log10(a) + 0.5f);
    std::vector<float> p(lu.size());
    ranorb_u(static_cast<int>(lu.size()), lu.data(), p.data(), a);
    const double sum = std::accumulate(p.begin(), p.end(), 0.0);
    EXPECT_NEAR(sum, 1.0, sumtol) << "a = " << a;
    // A bin inside the orbit holds the share between its edges.
    const int i = 300;
    const double lo = std::pow(10.0, 0.5 * (lu[i - 1] + lu[i]));
    const double hi = std::pow(10.0, 0.5 * (lu[i] + lu[i + 1]));
    if (hi < a) {
      EXPECT_NEAR(p[i], between(lo, hi, a), 1e-6) << "a = " << a;
    }
  }
}

TEST(RanorbU, BinsBeyondTheOrbitAndOrbitsInsideTheGridGetNothing) {
  const std::vector<float> lu = axis(50, 0, 1);  // separations 1 .. 10
  std::vector<float> p(lu.size(), -1);
  ranorb_u(50, lu.data(), p.data(), 0.5f);
  for (float v : p) EXPECT_EQ(v, 0.0f);
  // An orbit of radius 3: nothing beyond it, and all that lies beyond the
  // first edge (log u = -1/98) inside.
  ranorb_u(50, lu.data(), p.data(), 3.0f);
  for (int i = 0; i < 50; ++i)
    if (0.5 * (lu[i] + lu[std::max(i - 1, 0)]) > std::log10(3.0)) {
      EXPECT_EQ(p[i], 0.0f) << i;
    }
  const double edge = std::pow(10.0, -0.5 * (lu[1] - lu[0]));
  EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), std::sqrt(1 - edge * edge / 9), sumtol);
}

// Projected positions of planets on circular orbits of radius a, the orbit's
// normal uniform on the sphere and its phase uniform, counted in the pixels
// (cells centred on the axis values) of an evenly spaced grid; positions off
// the grid are dropped. Share per pixel, x fastest.
std::vector<double> orbit_sample(const std::vector<float>& x, const std::vector<float>& y, double a,
                                 int nsample, unsigned seed) {
  const int nx = static_cast<int>(x.size()), ny = static_cast<int>(y.size());
  const double dx = (double(x.back()) - x.front()) / (nx - 1);
  const double dy = (double(y.back()) - y.front()) / (ny - 1);
  std::vector<double> share(static_cast<std::size_t>(nx) * ny, 0.0);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> uni(0, 1);
  for (int n = 0; n < nsample; ++n) {
    const double cz = 2 * uni(rng) - 1, phi = 2 * std::numbers::pi * uni(rng);
    const double sz = std::sqrt(1 - cz * cz);
    const double nrm[3] = {sz * std::cos(phi), sz * std::sin(phi), cz};
    // e1 = normal x z-axis (any unit vector for a face-on orbit), e2 = normal x e1.
    double e1[3] = {nrm[1], -nrm[0], 0};
    const double l = std::hypot(e1[0], e1[1]);
    if (l < 1e-12) {
      e1[0] = 1;
      e1[1] = 0;
    } else {
      e1[0] /= l;
      e1[1] /= l;
    }
    const double e2[2] = {nrm[1] * e1[2] - nrm[2] * e1[1], nrm[2] * e1[0] - nrm[0] * e1[2]};
    const double psi = 2 * std::numbers::pi * uni(rng);
    const double px = a * (std::cos(psi) * e1[0] + std::sin(psi) * e2[0]);
    const double py = a * (std::cos(psi) * e1[1] + std::sin(psi) * e2[1]);
    const long i = std::lround((px - x.front()) / dx), j = std::lround((py - y.front()) / dy);
    if (i < 0 || i >= nx || j < 0 || j >= ny) continue;
    share[static_cast<std::size_t>(j * nx + i)] += 1.0 / nsample;
  }
  return share;
}

TEST(Ranorb, PixelsHoldTheOrbitsShareAsRandomOrbitsFallIntoThem) {
  // The orbit picture's grids (x -3 .. 3, y -1.1 .. 1.69 at y0 = 0.35, three
  // pixels per planet Einstein radius) for q = 0.001 and 0.1 and an orbit of
  // R_E, and a square grid with an orbit of radius 2. The pixels' sums over
  // rings about the star (pixels taken by their centres) match the share of
  // a sample of random orbits in the same pixels.
  struct Case {
    int nx, ny;
    float x1, x2, y1, y2, a;
  };
  const Case cases[] = {{569, 265, -3, 3, -1.1f, 1.6899f, 1},
                        {57, 26, -3, 3, -1.1f, 1.6899f, 1},
                        {301, 301, -3, 3, -3, 3, 2}};
  const int nsample = 400000;
  for (const Case& c : cases) {
    const std::vector<float> x = axis(c.nx, c.x1, c.x2), y = axis(c.ny, c.y1, c.y2);
    std::vector<float> p(static_cast<std::size_t>(c.nx) * c.ny);
    ranorb(c.nx, c.ny, x.data(), y.data(), p.data(), c.a);
    const std::vector<double> mc = orbit_sample(x, y, c.a, nsample, 7 + c.nx);
    // Rings in units of a; the last one holds the smoothed rim.
    const double edges[] = {0, 0.3, 0.66, 0.9, 0.97, 2};
    double total = 0;
    for (int k = 0; k + 1 < 6; ++k) {
      double got = 0, want = 0;
      for (int j = 0; j < c.ny; ++j)
        for (int i = 0; i < c.nx; ++i) {
          const double r = std::hypot(double(x[i]), double(y[j])) / c.a;
          if (r < edges[k] || r >= edges[k + 1]) continue;
          got += p[j * c.nx + i];
          want += mc[j * c.nx + i];
        }
      total += got;
      // The sample's binomial error, five sigma, and where a ring's outer
      // edge lies within 2h of the rim (h the pixel's side over a), the
      // smoothing over +-h, which moves a share of order h across it.
      const double sigma = std::sqrt(want * (1 - want) / nsample);
      const double h = (double(c.x2) - c.x1) / (c.nx - 1) / c.a;
      const double tol = 5 * sigma + (edges[k + 1] > 1 - 2 * h ? 0.5 * h : 0.0);
      EXPECT_NEAR(got, want, tol) << c.nx << "x" << c.ny << " a=" << c.a << " ring " << edges[k]
                                  << " .. " << edges[k + 1];
    }
    EXPECT_NEAR(total, 1.0, sumtol) << c.nx << "x" << c.ny;
  }
}

TEST(Ranorb, InsideTheRimAPixelHoldsTheProjectedDensityTimesItsArea) {
  // On the orbit picture's grid for q = 0.001, every pixel more than five
  // pixels inside the rim holds g / (2 pi a sqrt(a^2 - r^2)), g its area, to
  // a per cent (the smoothing averages the density over +-h in radius);
  // nothing lies farther out than a pixel beyond it.
  const int nx = 569, ny = 265;
  const std::vector<float> x = axis(nx, -3, 3), y = axis(ny, -1.1f, 1.6899f);
  const double dx = 6.0 / (nx - 1), dy = (1.6899 + 1.1) / (ny - 1), g = dx * dy;
  const double h = std::sqrt(g);
  std::vector<float> p(static_cast<std::size_t>(nx) * ny);
  constexpr double densitytol = 0.01;
  for (float a : {1.0f, 0.5f}) {
    ranorb(nx, ny, x.data(), y.data(), p.data(), a);
    int inner = 0;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const double r = std::hypot(double(x[i]), double(y[j]));
        const float v = p[j * nx + i];
        if (r > a + h) {
          ASSERT_EQ(v, 0.0f) << "a=" << a << " r=" << r;
        } else if (r < a - 5 * h) {
          const double want = g / (2 * std::numbers::pi * a * std::sqrt(double(a) * a - r * r));
          ASSERT_NEAR(v / want, 1.0, densitytol) << "a=" << a << " r=" << r;
          ++inner;
        }
      }
    EXPECT_GT(inner, 1000) << a;
  }
}

TEST(Ranorb, AnOrbitReachingBeyondTheGridHoldsTheShareInsideIt) {
  // No rescaling: the pixels sum to the share of random orbits of radius 3.5
  // projected into the square -3 .. 3.
  const int n = 301;
  const std::vector<float> x = axis(n, -3, 3);
  std::vector<float> p(static_cast<std::size_t>(n) * n);
  ranorb(n, n, x.data(), x.data(), p.data(), 3.5f);
  const int nsample = 400000;
  const std::vector<double> mc = orbit_sample(x, x, 3.5, nsample, 11);
  const double want = std::accumulate(mc.begin(), mc.end(), 0.0);
  const double got = std::accumulate(p.begin(), p.end(), 0.0);
  EXPECT_LT(want, 0.95);
  EXPECT_NEAR(got, want, 5 * std::sqrt(want * (1 - want) / nsample));
}

TEST(DetectionThresholds, DelchiSquareFirstThenTheStandardOnesThatDiffer) {
  struct Case {
    float delchi2;
    std::vector<float> want;
  };
  const Case cases[] = {{100, {100, 50, 25}}, {60, {60, 100, 50, 25}}, {25, {25, 100, 50}}};
  for (const Case& c : cases) {
    reset_state();
    state().delchi2 = c.delchi2;
    pthresholds();
    ASSERT_EQ(state().nthresh, static_cast<int>(c.want.size())) << c.delchi2;
    for (int k = 1; k <= state().nthresh; ++k)
      EXPECT_EQ(state().thresh(k), c.want[k - 1]) << c.delchi2 << " k=" << k;
  }
}

TEST(ProbabilityFile, DefaultNameIsTheDataFileWithTheMassRatio) {
  struct Case {
    const char* datfile;
    float q;
    const char* want;
  };
  const Case cases[] = {{"ob123.dat", 0.01f, "ob123_q200.plog"},
                        {"ob123.dat", 0.001f, "ob123_q300.plog"},
                        {"ob123.dat", 0, "ob123.plog"},
                        {"@OB08456", 0.005f, "@OB08456_q230.plog"}};
  for (const Case& c : cases) {
    reset_state();
    state().datfile = c.datfile;
    state().qpl = c.q;
    EXPECT_EQ(plogname(), c.want) << c.datfile << " q=" << c.q;
  }
}

// A u,a map of nu separations (log u from lu1 to lu2) and na azimuths at
// chi2fit = 1000, with the pixels for which `beyond` is true set to
// 1000 + delta.
template <class F>
void hand_map(int nu, float lu1, float lu2, int na, float delta, F beyond) {
  reset_state();
  ProgramState& s = state();
  s.chi2fit = 1000;
  s.delchi2 = 100;
  s.nup = nu;
  s.nap = na;
  s.ulog_u.resize(nu);
  s.ap_a.resize(na);
  const std::vector<float> lu = axis(nu, lu1, lu2);
  for (int i = 1; i <= nu; ++i) s.ulog_u(i) = lu[i - 1];
  for (int j = 1; j <= na; ++j) s.ap_a(j) = -90 + 360.0f * static_cast<float>(j - 1) / (na - 1);
  s.c_ua.resize(nu, na, s.chi2fit);
  for (int j = 1; j <= na; ++j)
    for (int i = 1; i <= nu; ++i)
      if (beyond(i, j)) s.c_ua(i, j) = s.chi2fit + delta;
  pthresholds();
}

TEST(DetectionProbability, AnOrbitInsideTheSmallestSeparationIsNeverDetected) {
  // Detectable everywhere, but the grid starts at u = 0.5 (first edge
  // log u = -0.3 - 0.005): radii below it see nothing of the map.
  hand_map(81, std::log10(0.5f), std::log10(0.5f) + 0.8f, 40, 500, [](int, int) { return true; });
  pdeta();
  ProgramState& s = state();
  ASSERT_EQ(s.orblog.size(), norbit);
  EXPECT_FLOAT_EQ(s.orblog(1), -1);
  EXPECT_FLOAT_EQ(s.orblog(norbit), 2);
  EXPECT_EQ(s.prob_a(1), 0.0f);
  EXPECT_EQ(s.plog_a(1), -10.0f);
  EXPECT_EQ(s.plot(3)(1), -10.0f);
  // Within the grid the whole orbit beyond the first edge counts, for every
  // threshold alike (500 is beyond them all).
  const int i = 100;  // log a = 0.508
  const double a = std::pow(10.0, double(s.orblog(i)));
  const double edge = std::pow(10.0, double(s.ulog_u(1)) - 0.005);
  EXPECT_NEAR(s.prob_a(i), std::sqrt(1 - edge * edge / (a * a)), 1e-5);
  for (int k = 2; k <= s.nthresh; ++k) EXPECT_FLOAT_EQ(s.plot(k)(i), s.plog_a(i)) << k;
}

TEST(DetectionProbability, EachThresholdCountsChangesEitherWay) {
  // Half the azimuths favour a planet by 70, the other half exclude it by
  // 40: thresholds 100, 50, 25 see 0, 1/2 and all of the orbit inside the grid.
  hand_map(61, -1.5f, 1.5f, 40, 0, [](int, int) { return false; });
  ProgramState& s = state();
  for (int j = 1; j <= s.nap; ++j)
    for (int i = 1; i <= s.nup; ++i) s.c_ua(i, j) = s.chi2fit + (j <= 20 ? -70.0f : 40.0f);
  pdeta();
  ASSERT_EQ(s.nthresh, 3);
  const double edge = std::pow(10.0, -1.5 - 0.025);  // the grid's first bin edge
  for (int i = 1; i <= norbit; ++i) {
    const double a = std::pow(10.0, double(s.orblog(i)));
    if (a > 20) continue;  // well inside the grid's last edge, 10^1.525
    const double inside = a > edge ? std::sqrt(1 - edge * edge / (a * a)) : 0.0;
    EXPECT_EQ(s.plot(1)(i), -10.0f) << i;
    EXPECT_NEAR(std::pow(10.0, double(s.plot(2)(i))), 0.5 * inside, 1e-5) << i;
    EXPECT_NEAR(std::pow(10.0, double(s.plot(3)(i))), inside, 1e-5) << i;
  }
  // P at a = R_E: the first radius above log a = 0 (log a = 0.01005).
  EXPECT_NEAR(s.pre_k(3), std::sqrt(1 - std::pow(10.0, -3.05) / std::pow(10.0, 2 * 0.01005)), 1e-5);
  EXPECT_EQ(s.pre_k(1), 0.0f);
  EXPECT_NEAR(s.pmean_k(2), 0.5 * s.pmean_k(3), 1e-6);
}

TEST(Cumap, ExcludedShareAtEachSeparationAndItsOrbitAverage) {
  // Azimuths 1 .. 10 of 40 exclude the planet at separations 21 .. 40 only.
  hand_map(61, -1.5f, 1.5f, 40, 150, [](int i, int j) { return i > 20 && i <= 40 && j <= 10; });
  cumap(1100);
  const ProgramState& s = state();
  for (int k = 1; k <= s.nup; ++k)
    EXPECT_FLOAT_EQ(s.pdet_u(k), k > 20 && k <= 40 ? 0.25f : 0.0f) << k;
  // An orbit of the smallest radius is seen at the first separation.
  EXPECT_EQ(s.p_u(1), s.pdet_u(1));
  // An orbit of radius u_40 is seen beyond u_20 with the chance
  // sqrt(1 - (u_20/u_40)^2), and there it is excluded at a quarter of the azimuths.
  const double u20 = std::pow(10.0, double(s.ulog_u(20))),
               u40 = std::pow(10.0, double(s.ulog_u(40)));
  EXPECT_NEAR(s.p_u(40), 0.25 * std::sqrt(1 - u20 * u20 / (u40 * u40)), 1e-5);
}

TEST(ProbabilityFile, SummaryLineLayout) {
  test::TempDir dir(true);
  hand_map(61, -1.5f, 1.5f, 40, 0, [](int, int) { return false; });
  ProgramState& s = state();
  s.datfile = "ob123.dat";
  s.qpl = 0.004f;
  for (int j = 1; j <= s.nap; ++j)
    for (int i = 1; i <= s.nup; ++i) s.c_ua(i, j) = s.chi2fit + (j <= 20 ? -70.0f : 40.0f);
  pdeta();
  for (int k = 1; k <= s.nthresh; ++k) plogline(k);
  const std::vector<std::string> lines = test::lines_of(dir.read("fort.22"));
  ASSERT_EQ(lines.size(), 3u);
  // (1X, A, I4, F10.5, F10.6, F10.6, F10.3): read back by columns.
  const std::string& l = lines[2];
  ASSERT_EQ(l.size(), 1 + 9 + 4 + 10 + 10 + 10 + 10u) << l;
  EXPECT_EQ(l.substr(0, 10), " ob123.dat");
  EXPECT_EQ(std::stoi(l.substr(10, 4)), 25);
  EXPECT_FLOAT_EQ(std::stof(l.substr(14, 10)), 0.004f);
  EXPECT_NEAR(std::stod(l.substr(24, 10)), s.pre_k(3), 1e-6);
  EXPECT_NEAR(std::stod(l.substr(34, 10)), s.pmean_k(3), 1e-6);
  EXPECT_NEAR(std::stod(l.substr(44, 10)), std::log10(s.pmean_k(3)), 1e-3);
  // Threshold 100 sees nothing: a mean of 0 has no logarithm, shown as the
  // field's asterisks.
  EXPECT_EQ(lines[0].substr(10, 4), " 100");
  EXPECT_EQ(lines[0].substr(44), "**********");
}

TEST(ProbabilityFile, BlankOrNoneSkipsOnlyTheColumnFile) {
  hand_map(21, -1, 1, 10, 200, [](int, int) { return true; });
  ProgramState& s = state();
  pdeta();
  int calls = 0, ncol = 0, nrow = 0;
  std::string file;
  s.dumpcolumns = [&](const std::string& f, int nc, int nr, const float* const* cols) {
    ++calls;
    file = f;
    ncol = nc;
    nrow = nr;
    EXPECT_EQ(cols[0][0], -1.0f);
    EXPECT_EQ(cols[1][norbit - 1], s.plog_a(norbit));
  };
  for (const char* skip : {"", "  ", "none", "NONE"}) {
    test::CapturedConsole console;
    plogfile(skip);
    EXPECT_TRUE(has_text(console.output(), "ASCII output skipped.")) << skip;
    EXPECT_TRUE(has_text(console.output(), "Detection probability logged on unit 22"));
  }
  EXPECT_EQ(calls, 0);
  test::CapturedConsole console;
  plogfile("curve.plog");
  EXPECT_TRUE(has_text(console.output(), "Probability output file : curve.plog"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(file, "curve.plog");
  EXPECT_EQ(ncol, 4);
  EXPECT_EQ(nrow, norbit);
}

}  // namespace
}  // namespace zolka
