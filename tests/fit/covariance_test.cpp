// Matrix inversion and the parameter covariance.
#include "fit/covariance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fit/badness.h"
#include "fit/fit_fixture.h"
#include "fit/parameter_listing.h"
#include "support/support.h"

namespace zolka {
namespace {

// Column-major n x n from rows.
std::vector<double> from_rows(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[j * n + i] = rows[i][j];
  return a;
}

TEST(Matinv, KnownInverses) {
  const struct {
    const char* what;
    std::vector<std::vector<double>> a, inv;
    float det;
  } cases[] = {
      {"2x2", {{4, 7}, {2, 6}}, {{0.6, -0.7}, {-0.2, 0.4}}, 10},
      {"swap", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}, -1},
      {"pivoting 3x3",
       {{0, 2, 1}, {1, 0, 0}, {3, 0, 1}},
       {{0, 1, 0}, {0.5, 1.5, -0.5}, {0, -3, 1}},
       -2},
      // Hilbert matrix of order 3 and its integer inverse; det 1/2160.
      {"hilbert",
       {{1, 1.0 / 2, 1.0 / 3}, {1.0 / 2, 1.0 / 3, 1.0 / 4}, {1.0 / 3, 1.0 / 4, 1.0 / 5}},
       {{9, -36, 30}, {-36, 192, -180}, {30, -180, 180}},
       1.0f / 2160},
  };
  for (const auto& c : cases) {
    std::vector<double> a = from_rows(c.a);
    const std::vector<double> want = from_rows(c.inv);
    float det = 0;
    matinv(a.data(), static_cast<int>(c.a.size()), det);
    EXPECT_NEAR(det, c.det, 1e-6 * std::fabs(c.det)) << c.what;
    for (std::size_t k = 0; k < a.size(); ++k)
      EXPECT_NEAR(a[k], want[k], 1e-9 * (1 + std::fabs(want[k]))) << c.what << " element " << k;
  }
}

TEST(Matinv, SingularAndOutOfRange) {
  std::vector<double> a = from_rows({{1, 2}, {2, 4}});
  float det = 5;
  matinv(a.data(), 2, det);
  EXPECT_EQ(det, 0);
  std::vector<double> b = {3};
  const std::vector<double> keep = b;
  matinv(b.data(), 0, det);
  EXPECT_EQ(det, 0);
  EXPECT_EQ(b, keep);
  matinv(b.data(), 501, det);
  EXPECT_EQ(det, 0);
}

class Covariance : public ::testing::Test {
 protected:
  test::CapturedConsole console;
  void SetUp() override { reset_state(); }
  // Five-parameter fluxes of the current model, then its covariance; with
  // fitted, t0, tE, u0 have their positions as after a fit.
  static void fitted_fluxes_then_covariance(bool fitted) {
    ProgramState& s = state();
    s.npfit = 5;
    if (fitted) {
      s.kpar(3) = 1;
      s.kpar(4) = 2;
      s.kpar(5) = 3;
    }
    fitfsfb();
    covcalc();
  }
};

// Inverse of a small symmetric positive-definite matrix by Gauss-Jordan
// elimination without pivoting, in double precision (rows of a vector).
std::vector<std::vector<double>> inverse(std::vector<std::vector<double>> a) {
  const std::size_t n = a.size();
  std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1;
  for (std::size_t c = 0; c < n; ++c) {
    const double p = a[c][c];
    for (std::size_t j = 0; j < n; ++j) {
      a[c][j] /= p;
      inv[c][j] /= p;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (std::size_t j = 0; j < n; ++j) {
        a[r][j] -= f * a[c][j];
        inv[r][j] -= f * inv[c][j];
      }
    }
  }
  return inv;
}

TEST_F(Covariance, OneSiteMatchesTheLinearTheory) {
  // Exact data, so the model sits at the minimum, and the covariance of
  // (t0, tE, u0, fs, f0) is the linear theory's (J^T W J)^-1, with J the
  // derivatives of the model flux F = fs (A - 1) + f0 at every point and
  // W = 1/sigma^2. J is written out here from the point lens,
  //   A(u) = (u^2 + 2)/(u sqrt(u^2 + 4)),  dA/du = -8/(u^2 (u^2 + 4)^1.5),
  //   u^2 = u0^2 + tau^2,  tau = (t - t0)/tE,
  // in double precision, for several models.
  struct Case {
    float te, u0, fs, fb, sig;
    int n;
  };
  const Case cases[] = {{20, 0.3f, 1.5f, 0.5f, 0.01f, 60},
                        {35, 0.05f, 0.8f, 0.1f, 0.02f, 120},
                        {12, 0.8f, 2.0f, 1.0f, 0.005f, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tE " + std::to_string(c.te) + " u0 " + std::to_string(c.u0));
    reset_state();
    const double t0 = 2454000.0;
    const std::vector<test::Pt> pts =
        test::exact_site(t0, c.te, c.u0, c.fs, c.fb, c.n, t0 - 2 * c.te, t0 + 2 * c.te, c.sig);
    test::store_sites({pts});
    test::set_model(t0, c.te, c.u0);
    ProgramState& s = state();
    fitted_fluxes_then_covariance(true);
    ASSERT_EQ(s.ncovdim, 5);
    EXPECT_EQ(s.name_p(1), "t0");
    EXPECT_EQ(s.name_p(4), "fs(S1)");
    EXPECT_EQ(s.name_p(5), "f0(S1)");
    EXPECT_FLOAT_EQ(s.par_p(5), s.fs_l(1) + s.fb_l(1));

    std::vector<std::vector<double>> h(5, std::vector<double>(5, 0));
    for (const test::Pt& p : pts) {
      const double tau = (p.hjd - t0) / c.te;
      const double u = std::sqrt(double(c.u0) * c.u0 + tau * tau);
      const double a = (u * u + 2) / (u * std::sqrt(u * u + 4));
      const double dadu = -8 / (u * u * std::pow(u * u + 4, 1.5));
      const double g[5] = {c.fs * dadu * (-tau / (u * c.te)),
                           c.fs * dadu * (-tau * tau / (u * c.te)), c.fs * dadu * (c.u0 / u), a - 1,
                           1};
      const double w = 1 / (double(p.sig) * p.sig);
      for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 5; ++k) h[j][k] += g[j] * g[k] * w;
    }
    const std::vector<std::vector<double>> cov = inverse(h);
    // Tolerance: the program builds the curvature from single-precision
    // values; relative errors of a few float epsilons grow by the inflation
    // 1/(1 - R^2) of the most correlated parameter (the largest diagonal
    // element of the inverse correlation matrix).
    double inflation = 1;
    for (int k = 0; k < 5; ++k) inflation = std::max(inflation, cov[k][k] * h[k][k]);
    const double tol = 64 * std::numeric_limits<float>::epsilon() * inflation;
    for (int j = 1; j <= 5; ++j) {
      const double sig = std::sqrt(cov[j - 1][j - 1]);
      EXPECT_NEAR(s.sig_p(j), sig, tol * sig) << s.name_p(j);
      EXPECT_FLOAT_EQ(s.cov_pp(j, j), 1) << j;
      for (int k = 1; k < j; ++k) {
        const double r = cov[j - 1][k - 1] / (sig * std::sqrt(cov[k - 1][k - 1]));
        EXPECT_NEAR(s.cov_pp(j, k), r, tol) << s.name_p(j) << " vs " << s.name_p(k);
        EXPECT_EQ(s.cov_pp(j, k), s.cov_pp(k, j));
      }
    }
    EXPECT_NE(console.output().find("OK :)"), std::string::npos);
    // sigm0: the relative error of the baseline flux in magnitudes.
    EXPECT_NEAR(s.sigm0, 1.0857362f * s.sigf0 / (s.fs_l(1) + s.fb_l(1)), 1e-9);
  }
  // Pairs out of 10, listed largest first, each once.
  console.clear();
  showbigcov(0.5f);
  EXPECT_NE(console.output().find(" of 10"), std::string::npos);
}

TEST_F(Covariance, BigCorrelationsInDecreasingOrder) {
  ProgramState& s = state();
  s.ncovdim = 4;
  s.cov_pp.resize(4, 4);
  s.name_p(1) = "a";
  s.name_p(2) = "b";
  s.name_p(3) = "c";
  s.name_p(4) = "d";
  for (int k = 1; k <= 4; ++k) s.cov_pp(k, k) = 1;
  const auto set = [&s](int j, int k, float c) { s.cov_pp(j, k) = s.cov_pp(k, j) = c; };
  set(1, 2, 0.5f);  // exactly the threshold: not listed
  set(1, 3, -0.9f);
  set(2, 4, 0.7f);
  set(3, 4, 0.1f);
  s.resize(1);
  showbigcov(0.5f);
  const std::vector<std::string> lines = test::lines_of(console.output());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " Covariances above 0.5 : 2 of 6");
  EXPECT_EQ(lines[1], "  Cov(  1  3 ) =  -0.900    a vs c");
  EXPECT_EQ(lines[2], "  Cov(  2  4 ) =   0.700    b vs d");
}

TEST_F(Covariance, SingularCurvatureGivesZerosAndWarnings) {
  // Site 2 has a single point: its fs and f0 cannot both be determined.
  test::store_sites({test::exact_site(2454000.0, 20, 0.3f, 1, 0, 40, 2453960, 2454040, 0.01f),
                     {{2454001.0, 2.0f, 0.02f}}});
  test::set_model(2454000.0, 20, 0.3f);
  ProgramState& s = state();
  fitted_fluxes_then_covariance(true);
  const std::string out = console.output();
  EXPECT_NE(out.find("** WARNING: SINGULAR HESSIAN MARTIX :((((."), std::string::npos) << out;
  EXPECT_NE(out.find("no uncertainties"), std::string::npos) << out;
  for (int k = 1; k <= s.ncovdim; ++k) {
    EXPECT_EQ(s.sig_p(k), 0) << k;
    for (int j = 1; j <= s.ncovdim; ++j) EXPECT_EQ(s.cov_pp(j, k), 0);
  }
}

TEST_F(Covariance, BeforeAnyFitTheLensRowsAreEmpty) {
  // kpar all zero: t0, tE, u0 have no position, so no curvature.
  test::store_sites(
      {test::exact_site(2454000.0, 20, 0.3f, 1.5f, 0.5f, 60, 2453960, 2454040, 0.01f)});
  test::set_model(2454000.0, 20, 0.3f);
  ProgramState& s = state();
  fitted_fluxes_then_covariance(false);
  const std::string out = console.output();
  EXPECT_NE(out.find("** WARNING: SINGULAR HESSIAN MARTIX"), std::string::npos);
  EXPECT_NE(out.find("no data constrain parameter 1"), std::string::npos);
  EXPECT_EQ(s.sig_p(1), 0);
  EXPECT_EQ(s.cov_pp(1, 1), 0);
  // The fluxes are still determined, with a unit diagonal.
  EXPECT_GT(s.sig_p(4), 0);
  EXPECT_FLOAT_EQ(s.cov_pp(4, 4), 1);
  console.clear();
  showparsig();
  EXPECT_NE(console.output().find(" Parameters: 5"), std::string::npos);
  EXPECT_NE(console.output().find("Peak magnification A0"), std::string::npos);
}

}  // namespace
}  // namespace zolka
