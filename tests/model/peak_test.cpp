// The magnification of the star alone that the summaries quote: the peak
// magnification a0 at |y0|, the present moment's, and the impact parameter
// that gives a peak.
#include "model/peak.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/state.h"
#include "lens/point_lens.h"
#include "support/support.h"

namespace zolka {
namespace {

// One site with limb darkening c, a source of radius rho.
void disk(float rho, float c) {
  test::fresh_state();
  ProgramState& s = state();
  s.nloc = 1;
  s.ld_l(1) = c;
  s.rho = rho;
}

// A point source is Paczynski's, bit for bit, and so is its inverse.
TEST(Peak, PointSourceIsThePointLens) {
  disk(0, 0.5f);
  ProgramState& s = state();
  for (const float y0 : {0.001f, 0.1f, 0.35f, -0.2f, 3.0f}) {
    s.y0 = y0;
    EXPECT_EQ(peak_magnification(), atotl(y0)) << y0;
    EXPECT_EQ(star_magnification(std::fabs(y0)), atotl(std::fabs(y0))) << y0;
    EXPECT_EQ(peak_impact(atotl(std::fabs(y0))), ainv(atotl(std::fabs(y0)))) << y0;
  }
}

// A uniform disk centred on the lens: sqrt(rho^2 + 4)/rho exactly (the
// area inside radius rho of the image plane over the source's); limb
// darkening (site 1's) raises it, the centre being brighter; far from the
// lens the disk is the point to (rho/u)^2.
TEST(Peak, SourceDiskIsTheDisksMagnification) {
  const float rho = 0.01f;
  disk(rho, 0);
  ProgramState& s = state();
  s.y0 = 0;
  const double centre = std::sqrt(double(rho) * rho + 4) / rho;
  const double tol = 1e-6;  // the engine's 1e-7 and a float result
  EXPECT_NEAR(peak_magnification(), centre, tol * centre);
  s.ld_l(1) = 0.6f;
  EXPECT_GT(peak_magnification(), (1 + 10 * tol) * centre);
  s.nloc = 0;  // without sites, no darkening
  EXPECT_NEAR(peak_magnification(), centre, tol * centre);
  s.y0 = -1;
  EXPECT_NEAR(peak_magnification(), atotl(1), 1e-4 * atotl(1));
}

// peak_impact inverts the disk's peak where the peak moves with u0, and has
// no answer above the disk's largest magnification (at u0 = 0) or at 1.
TEST(Peak, ImpactParameterOfADisksPeak) {
  disk(0.05f, 0.5f);
  ProgramState& s = state();
  for (const float y0 : {0.03f, 0.2f, 1.0f}) {
    s.y0 = y0;
    EXPECT_NEAR(peak_impact(peak_magnification()), y0, 1e-4f * y0) << y0;
  }
  EXPECT_EQ(peak_impact(1.001f * star_magnification(0)), -1);
  EXPECT_EQ(peak_impact(1), -1);
}

}  // namespace
}  // namespace zolka
