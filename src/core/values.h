// Reading numbers in free format: values separated by blanks, tabs or commas,
// as a reply or a data line gives them. A "/" ends the values of a line.
// Non-finite values (NaN, Inf) do not read.
//
// A reply to a prompt of several values may leave a value out, as free-format
// input does: a comma with nothing but blanks before it (at the start of the
// line or after another comma) stands for an empty field, which keeps the old
// value (",2" keeps the first and gives the second; "1,,3" keeps the second).
// The reader reports such a field as `empty` only when made with `fields`;
// otherwise separators run together.
#pragma once

#include <string_view>

namespace zolka {

class ValueReader {
 public:
  // a value; no value left on the line; not a number; an empty field
  enum Status { ok, none, bad, empty };
  enum Mode { runs, fields };  // separators run together; commas delimit fields

  explicit ValueReader(std::string_view text, Mode mode = runs) : s_(text), mode_(mode) {}

  Status next(double& v);
  Status next(float& v);
  Status next(int& v);
  // Position just after the last value read (0-based), for the caller's rest.
  std::size_t position() const { return pos_; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  Mode mode_ = runs;
  bool ended_ = false;
  bool field_open_ = true;  // no value since the start or the last comma
  bool empty_field_ = false;

  // The next token, or an empty view when none is left (or when the next
  // field is empty, which sets empty_field_).
  std::string_view token();
};

// Parses a whole token as a real (Fortran forms: 1.5, .5, 1e3, 1d3, 1.5D-2, +3).
bool parse_real(std::string_view tok, double& v);
// Parses a whole token as an integer.
bool parse_int(std::string_view tok, int& v);

}  // namespace zolka
