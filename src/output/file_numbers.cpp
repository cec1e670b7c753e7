#include "output/file_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/format.h"

namespace zolka {

namespace {

// Digits before the point of |v| rounded to sig significant digits (0 for
// 0.1 <= |v| < 1), or -1 when the rounded value lies outside [0.1, 10^sig),
// where the exponent form is taken.
int plain_digits(double v, int sig) {
  if (v == 0) return -1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", sig - 1, std::fabs(v));
  const int e = std::atoi(std::strchr(buf, 'E') + 1);  // rounded |v| = m 10^e, 1 <= m < 10
  if (e < -1 || e >= sig) return -1;
  return e + 1;
}

// Right-aligns s in a field w wide (asterisks when it does not fit).
std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

}  // namespace

std::string field_real(float v) {
  if (!std::isfinite(v)) return fmt_e(v, 15, 7, 1);
  const int k = plain_digits(v, 7);
  if (k >= 0) return fmt_f(v, 11, 7 - k) + "    ";
  return fmt_e(v, 15, 7, 1);
}

std::string field_double(double v) {
  if (!std::isfinite(v)) return fmt_e(v, 24, 15, 1);
  const int k = plain_digits(v, 15);
  if (k >= 0) return fmt_f(v, 19, 15 - k) + "     ";
  // d.ddddddddddddddd then the exponent, widened to three digits: the
  // exponent form marks it "E+dd" up to 99 and "+ddd" beyond.
  std::string s = fmt_e(v, 40, 15, 1);
  s.erase(0, s.find_first_not_of(' '));
  const std::size_t sign = s.find_last_of("+-");
  const int e = std::atoi(s.c_str() + sign + 1);
  std::string mant = s.substr(0, sign);
  if (!mant.empty() && mant.back() == 'E') mant.pop_back();
  char ex[16];
  std::snprintf(ex, sizeof ex, "E%c%03d", s[sign], e);
  return right(mant + ex, 24);
}

std::string field_int(int v) {
  return fmt_i(v, 12);
}

}  // namespace zolka
