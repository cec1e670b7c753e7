// The fixed fields of the output files, around the switches between plain
// and exponent form at 0.1 and at 1e7 (1e15 for 64-bit values).
#include "output/file_numbers.h"

#include <gtest/gtest.h>

namespace zolka {
namespace {

// A value paired with the exact 15-character text its field must hold.
struct RealCase {
  float v;
  const char* expected;
};

class RealField : public ::testing::TestWithParam<RealCase> {};

// Both the text and its width are checked, so a field that runs long or short fails even where the
// digits are right.
TEST_P(RealField, Takes15Characters) {
  const RealCase& c = GetParam();
  EXPECT_EQ(field_real(c.v), c.expected) << "value " << c.v;
  EXPECT_EQ(field_real(c.v).size(), 15u);
}

// 0.05f is stored just above 0.05 and 0.09999999f just below 0.1, and the eight significant digits
// of the exponent form show those stored values. Zero falls below 0.1 and so takes the exponent
// form.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RealField,
    ::testing::Values(RealCase{25.12345f, "   25.12345    "},
                      RealCase{-25.12345f, "  -25.12345    "}, RealCase{1.0f, "   1.000000    "},
                      // 0.1 is plain; the float just below it is not.
                      RealCase{0.1f, "  0.1000000    "}, RealCase{0.09999999f, "  9.9999987E-02"},
                      RealCase{0.05f, "  5.0000001E-02"}, RealCase{-0.05f, " -5.0000001E-02"},
                      // 9999999 is plain; 1e7 is not.
                      RealCase{9999999.0f, "   9999999.    "}, RealCase{1e7f, "  1.0000000E+07"},
                      RealCase{123456.7f, "   123456.7    "}, RealCase{0.0f, "  0.0000000E+00"},
                      RealCase{3e-20f, "  2.9999999E-20"}));

struct DoubleCase {
  double v;
  const char* expected;
};

class DoubleField : public ::testing::TestWithParam<DoubleCase> {};

// The 24-character double field writes its exponent with three digits, so 1e-300 fits.
TEST_P(DoubleField, Takes24Characters) {
  const DoubleCase& c = GetParam();
  EXPECT_EQ(field_double(c.v), c.expected) << "value " << c.v;
  EXPECT_EQ(field_double(c.v).size(), 24u);
}

// 999999999999999 is plain and 1e15 is not, just as 9999999 and 1e7 are for reals; zero again
// takes the exponent form.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DoubleField,
    ::testing::Values(DoubleCase{4567.123456789012, "   4567.12345678901     "},
                      DoubleCase{0.1, "  0.100000000000000     "},
                      DoubleCase{0.05, "  5.000000000000000E-002"},
                      DoubleCase{999999999999999.0, "   999999999999999.     "},
                      DoubleCase{1e15, "  1.000000000000000E+015"},
                      DoubleCase{-1e-300, " -1.000000000000000E-300"},
                      DoubleCase{0.0, "  0.000000000000000E+000"},
                      DoubleCase{-33.25, "  -33.2500000000000     "}));

// Integers are right-aligned in 12 characters, with the minus sign directly before the digits.
TEST(IntField, RightAlignedIn12) {
  EXPECT_EQ(field_int(42), "          42");
  EXPECT_EQ(field_int(-3), "          -3");
  EXPECT_EQ(field_int(0), "           0");
}

}  // namespace
}  // namespace zolka
