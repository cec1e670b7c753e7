// Numbers in the output files (parameter file, map files, column dumps).
//
// Every number takes a fixed field, so the columns line up and a reader may
// split a line by position or by blanks alike:
//   32-bit real  15 characters: plain decimal with 7 significant digits when
//                0.1 <= |v| < 1e7 after rounding ("   25.12345    ", four
//                blanks at the end), otherwise one digit before the point and
//                7 after ("  5.0000001E-02");
//   64-bit real  24 characters: the same with 15 significant digits, plain
//                for 0.1 <= |v| < 1e15 (five blanks at the end), otherwise
//                with a three-digit exponent ("  1.234567890123450E+015");
//   integer      right-aligned in 12 characters.
// Zero is below 0.1 and takes the exponent form.
#pragma once

#include <string>

namespace zolka {

std::string field_real(float v);
std::string field_double(double v);
std::string field_int(int v);

}  // namespace zolka
