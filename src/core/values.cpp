/*
 * Splits a reply or data line into tokens and converts them to numbers. token() walks the text
 * once, keeping its position, whether a "/" has ended the line and, in fields mode, whether a
 * comma has opened a field that no value has filled yet. The typed next() overloads turn each
 * token into a status: a parsed value, none left, a bad token or an empty field.
 */
#include "core/values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zolka {

namespace {
bool separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}
}  // namespace

bool parse_real(std::string_view tok, double& v) {
  // The 64-character cap keeps the copy inside buf.
  if (tok.empty() || tok.size() > 64) return false;
  char buf[72];
  std::size_t n = 0;
  std::size_t i = 0;
  if (tok[0] == '+') i = 1;  // from_chars takes no plus sign
  for (; i < tok.size(); ++i) {
    const char c = tok[i];
    // Fortran exponent letters become 'e' for from_chars: "1.5D-2" reads as "1.5e-2".
    buf[n++] = (c == 'd' || c == 'D' || c == 'q' || c == 'Q') ? 'e' : c;
  }
  if (n == 0) return false;
  // Only digits, one sign, a point and an exponent: no "nan", "inf" or hex.
  for (std::size_t k = 0; k < n; ++k) {
    const char c = buf[k];
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return false;
  }
  double x = 0;
  const auto r = std::from_chars(buf, buf + n, x, std::chars_format::general);
  // The whole token must be consumed, so "1.5x" fails; an out-of-range value fails through ec.
  if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(x)) return false;
  v = x;
  return true;
}

bool parse_int(std::string_view tok, int& v) {
  if (tok.empty()) return false;
  std::size_t i = tok[0] == '+' ? 1 : 0;
  if (i == tok.size()) return false;
  int x = 0;
  const auto r = std::from_chars(tok.data() + i, tok.data() + tok.size(), x);
  if (r.ec != std::errc() || r.ptr != tok.data() + tok.size()) return false;
  v = x;
  return true;
}

std::string_view ValueReader::token() {
  empty_field_ = false;
  if (ended_) return {};
  if (mode_ == fields) {
    for (;;) {
      while (pos_ < s_.size() && separator(s_[pos_]) && s_[pos_] != ',') ++pos_;
      if (pos_ >= s_.size() || s_[pos_] != ',') break;
      ++pos_;
      // A second comma with no value since the first is an empty field: in "1,,3" the first comma
      // opens a field and the second reports it empty.
      if (field_open_) {
        empty_field_ = true;
        return {};
      }
      field_open_ = true;
    }
  } else {
    while (pos_ < s_.size() && separator(s_[pos_])) ++pos_;
  }
  if (pos_ >= s_.size()) return {};
  if (s_[pos_] == '/') {
    // ended_ makes every later call report none, so text after "/" is never read.
    ended_ = true;
    return {};
  }
  const std::size_t b = pos_;
  while (pos_ < s_.size() && !separator(s_[pos_]) && s_[pos_] != '/') ++pos_;
  field_open_ = false;
  return s_.substr(b, pos_ - b);
}

ValueReader::Status ValueReader::next(double& v) {
  const std::string_view t = token();
  if (empty_field_) return empty;
  if (t.empty()) return none;
  return parse_real(t, v) ? ok : bad;
}

ValueReader::Status ValueReader::next(float& v) {
  double d = 0;
  const Status st = next(d);
  if (st != ok) return st;
  // A double beyond float range is reported bad rather than cast to infinity.
  if (std::fabs(d) > std::numeric_limits<float>::max()) return bad;
  v = static_cast<float>(d);
  return ok;
}

ValueReader::Status ValueReader::next(int& v) {
  const std::string_view t = token();
  if (empty_field_) return empty;
  if (t.empty()) return none;
  return parse_int(t, v) ? ok : bad;
}

}  // namespace zolka
