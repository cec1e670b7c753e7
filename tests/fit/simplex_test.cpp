// The downhill-simplex minimiser on small problems with known minima, and its
// stop rules.
#include "fit/simplex.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/state.h"
#include "support/support.h"

namespace zolka {
namespace {

// Builds a simplex around start with steps dp and evaluates it.
void start_simplex(Mat1<float>& p, Vec1<float>& y, const std::vector<float>& start,
                   const std::vector<float>& dp, const Objective& f) {
  // Vertices are rows 1 to n + 1 of p and coordinates are columns 1 to n. Vertex v ≤ n moves only
  // coordinate v by dp[v - 1], and vertex n + 1 is the start itself. For start {0, 0, 0} with
  // steps 0.5 the vertices are (0.5, 0, 0), (0, 0.5, 0), (0, 0, 0.5) and (0, 0, 0).
  const int n = static_cast<int>(start.size());
  p.resize(n + 1, n);
  y.resize(n + 1);
  for (int v = 1; v <= n + 1; ++v) {
    std::vector<float> x(start);
    if (v <= n) x[v - 1] += dp[v - 1];
    for (int j = 1; j <= n; ++j) p(v, j) = x[j - 1];
    // y(v) holds f at row v of p, so amoeba receives a simplex whose values already match its
    // vertices.
    y(v) = f(x.data());
  }
}

// Because of <=, a tie goes to the later vertex; with all values equal this returns the last
// index.
int best_vertex(const Vec1<float>& y) {
  int b = 1;
  for (int v = 2; v <= y.size(); ++v)
    if (y(v) <= y(b)) b = v;
  return b;
}

// Each test starts from a fresh state because amoeba keeps its history in namohist and amohist and
// reads muteamoeba there; con captures everything it prints.
class Simplex : public ::testing::Test {
 protected:
  void SetUp() override { test::fresh_state(); }
  test::CapturedConsole con;
};

TEST_F(Simplex, FindsTheMinimumOfAQuadraticBowl) {
  // Minimum 3 at (1, -2, 0.5).
  const Objective f = [](const float* x) {
    return 3 + (x[0] - 1) * (x[0] - 1) + 4 * (x[1] + 2) * (x[1] + 2) +
           9 * (x[2] - 0.5f) * (x[2] - 0.5f);
  };
  Mat1<float> p;
  Vec1<float> y;
  start_simplex(p, y, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, f);
  int iter = 500;
  // 4 rows, one more than the 3 dimensions. iter goes in as the limit and comes back as the number
  // of iterations taken.
  amoeba(p, y, 4, 3, 3, 1e-6f, f, iter);
  const int b = best_vertex(y);
  EXPECT_NEAR(p(b, 1), 1, 1e-3);
  EXPECT_NEAR(p(b, 2), -2, 1e-3);
  EXPECT_NEAR(p(b, 3), 0.5, 1e-3);
  EXPECT_NEAR(y(b), 3, 1e-5);
  // A count strictly between 0 and the limit shows that the tolerance ended the run, not the
  // limit.
  EXPECT_GT(iter, 0);
  EXPECT_LT(iter, 500);
  // One history entry per pass: the iterations plus the final check.
  EXPECT_EQ(state().namohist, iter + 1);
  EXPECT_EQ(state().amohist(1, 1), 0.0f);
}

TEST_F(Simplex, WorksOnALineWithTwoVertices) {
  const Objective f = [](const float* x) { return (x[0] - 2.5f) * (x[0] - 2.5f); };
  Mat1<float> p;
  Vec1<float> y;
  // The minimum at 2.5 lies outside the starting segment from 0 to 1, so the two vertices must
  // move beyond it.
  start_simplex(p, y, {0}, {1}, f);
  int iter = 200;
  amoeba(p, y, 2, 1, 1, 1e-6f, f, iter);
  EXPECT_NEAR(p(best_vertex(y), 1), 2.5, 1e-3);
}

TEST_F(Simplex, OneIterationLimitMakesOneStepQuietly) {
  state().muteamoeba = 0;
  int calls = 0;
  const Objective f = [&calls](const float* x) {
    ++calls;
    return x[0] * x[0] + x[1] * x[1] + 1;
  };
  Mat1<float> p;
  Vec1<float> y;
  start_simplex(p, y, {3, 4}, {1, 1}, f);
  // Reset after start_simplex so that only amoeba's own evaluations are counted.
  calls = 0;
  int iter = 1;
  amoeba(p, y, 3, 2, 2, 1e-6f, f, iter);
  // Unlike the flat case below, where reaching the limit prints an "Amoeba Iter" line and adds
  // passes, a limit of 1 returns 1 and prints nothing even unmuted.
  EXPECT_EQ(iter, 1);
  EXPECT_GE(calls, 1);
  EXPECT_EQ(con.output().find("Amoeba Iter"), std::string::npos);
}

TEST_F(Simplex, EqualZeroValuesAvertTheDivision) {
  state().muteamoeba = 0;
  // A constant objective gives equal highest and lowest values of 0, so the relative tolerance
  // would divide zero by zero.
  const Objective f = [](const float*) { return 0.0f; };
  Mat1<float> p;
  Vec1<float> y;
  start_simplex(p, y, {1, 1}, {0.5f, 0.5f}, f);
  int iter = 50;
  amoeba(p, y, 3, 2, 2, 1e-3f, f, iter);
  EXPECT_NE(con.output().find(" ** AMOEBA DIVIDE BY ZERO AVERTED. RTOL= 0.0 /  0"),
            std::string::npos)
      << con.output();
  // The stop then relies on PTOL, which a flat objective never shrinks: the
  // limit is reached and min(limit, ndim + 1) = 3 extra iterations follow.
  EXPECT_NE(con.output().find(" Amoeba Iter 50 max 50"), std::string::npos);
  EXPECT_EQ(iter, 53);
}

// A curved valley with its minimum 0 at (1, 1). The two runs start from separately built,
// identical simplices, so any difference could come only from muteamoeba.
TEST_F(Simplex, MutedRunPrintsNothingAndTakesTheSameSteps) {
  const Objective f = [](const float* x) {
    return (x[0] - 1) * (x[0] - 1) + 10 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]);
  };
  Mat1<float> p1, p2;
  Vec1<float> y1, y2;
  start_simplex(p1, y1, {-1, 1}, {0.3f, 0.3f}, f);
  start_simplex(p2, y2, {-1, 1}, {0.3f, 0.3f}, f);
  int it1 = 300, it2 = 300;
  state().muteamoeba = 1;
  amoeba(p1, y1, 3, 2, 2, 1e-5f, f, it1);
  EXPECT_EQ(con.output(), "");
  state().muteamoeba = 0;
  amoeba(p2, y2, 3, 2, 2, 1e-5f, f, it2);
  EXPECT_NE(con.output(), "");
  EXPECT_EQ(it1, it2);
  // Exact float equality requires the muted run to take bit-for-bit the same steps.
  for (int v = 1; v <= 3; ++v) EXPECT_EQ(y1(v), y2(v));
}

TEST_F(Simplex, InvalidDimensionsDoNothing) {
  const Objective f = [](const float* x) { return x[0]; };
  Mat1<float> p(2, 1);
  Vec1<float> y(2);
  int iter = 10;
  // mp = 1 leaves no room for ndim + 1 = 2 vertices, so amoeba returns with iter untouched.
  amoeba(p, y, 1, 1, 1, 1e-6f, f, iter);  // mp <= ndim
  EXPECT_EQ(iter, 10);
  iter = 0;
  // The dimensions are valid here, but a limit of 0 permits no pass.
  amoeba(p, y, 2, 1, 1, 1e-6f, f, iter);  // no iterations allowed
  EXPECT_EQ(iter, 0);
}

}  // namespace
}  // namespace zolka
