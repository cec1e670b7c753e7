// The point lens's finite-source magnification against the source's
// brightness integrated over the image plane (finite_reference.h), which
// solves no equation and integrates no angle. With cells of 4e-3 rho it lies
// within about 3e-5 (uniform) and 5e-5 (limb-darkened) of the true value
// (halving the cells moves it by less than that in every case below).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lens/finite_point.h"
#include "lens/finite_reference.h"
#include "lens/point_lens.h"

namespace zolka {
namespace {

constexpr double tolu = 1e-4;  // uniform disks, relative
constexpr double told = 3e-4;  // limb-darkened disks, relative

double reference(double u, double rho, double c) {
  return test::image_plane_magnification({{1, {0, 0}}}, {u, 0}, rho, c, rho * 4e-3);
}

TEST(FinitePoint, MatchesTheImagePlaneIntegral) {
  struct Case {
    double u, rho, c;
  };
  // The lens inside the disk, at its limb, outside, and far outside (the
  // series), uniform and darkened.
  const Case cases[] = {{0.3 * 0.05, 0.05, 0},  {0.3 * 0.05, 0.05, 0.5}, {0.98 * 0.05, 0.05, 0},
                        {1.02 * 0.05, 0.05, 0.6}, {1.5 * 0.05, 0.05, 0},   {10 * 0.002, 0.002, 0.5},
                        {0, 0.05, 0.5},           {0.4, 0.1, 0.3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "u=" << k.u << " rho=" << k.rho << " c=" << k.c);
    const double want = reference(k.u, k.rho, k.c);
    const double got = fspl_disk(k.u, k.rho, k.c);
    EXPECT_NEAR(got / want, 1, k.c == 0 ? tolu : told) << got << " vs " << want;
  }
}

TEST(FinitePoint, MeetsClosedForms) {
  // A uniform disk centred on the lens: the images fill the annulus between
  // theta-(rho) and theta+(rho), of area pi rho sqrt(rho^2 + 4), so
  // A = sqrt(rho^2 + 4)/rho.
  for (const double rho : {1e-4, 0.01, 0.5, 3.0}) {
    const double want = std::sqrt(rho * rho + 4) / rho;
    EXPECT_NEAR(fspl_disk(0, rho, 0) / want, 1, 1e-9) << rho;
  }
  // A small disk far out is the point source to second order:
  // A = A(u) + (rho^2/8) Lap A.
  const double u = 0.7, rho = 1e-3, s = u * u;
  const double lap = 32 * (s + 1) / (std::pow(s, 1.5) * std::pow(s + 4, 2.5));
  const double a0 = (s + 2) / std::sqrt(s * (s + 4));
  EXPECT_NEAR(fspl_disk(u, rho, 0), a0 + rho * rho / 8 * lap, 1e-12);
}

TEST(FinitePoint, ZeroRadiusIsThePointSource) {
  for (const float u : {1e-4f, 0.05f, 0.3f, 1.0f, 7.5f}) {
    float a = 0;
    ASSERT_EQ(fspl(u, 0, 0.5f, a), FsStatus::ok);
    EXPECT_EQ(a, atotl(u)) << u;  // bit for bit
    // And the disk's magnification goes over into it as rho shrinks.
    ASSERT_EQ(fspl(u, 1e-6f * u, 0.5f, a), FsStatus::ok);
    EXPECT_NEAR(a / atotl(u), 1, 1e-6) << u;
  }
}

TEST(FinitePoint, LimbDarkeningChangesTheValueNearTheLens) {
  // Near the lens a darkened disk puts more of its light where the
  // magnification differs: the values must differ by several tolerances.
  const double rho = 0.02;
  for (const double u : {0.0, 0.5 * rho, 0.98 * rho, 1.02 * rho, 2 * rho}) {
    const double au = fspl_disk(u, rho, 0), ad = fspl_disk(u, rho, 0.6);
    EXPECT_GT(std::fabs(ad / au - 1), 5 * told) << u;
  }
}

TEST(FinitePoint, BadInputIsReported) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float u, rho, c;
  };
  for (const Case k : {Case{0.1f, -1e-3f, 0}, Case{0.1f, 1e-3f, -0.1f}, Case{0.1f, 1e-3f, 1.5f},
                       Case{nan, 1e-3f, 0}, Case{0.1f, inf, 0}, Case{0.1f, 1e-3f, nan}}) {
    float a = 5;
    EXPECT_EQ(fspl(k.u, k.rho, k.c, a), FsStatus::bad_input) << k.u << " " << k.rho << " " << k.c;
    EXPECT_EQ(a, 0);
  }
  EXPECT_STRNE(fs_status_text(FsStatus::bad_input), "ok");
}

}  // namespace
}  // namespace zolka
