#include "core/console.h"

#include <iostream>

namespace zolka::console {

namespace {
std::istream* in_stream = nullptr;
std::ostream* out_stream = nullptr;
thread_local std::ostream* captured = nullptr;  // this thread's capture, if any

std::istream& in() {
  return in_stream ? *in_stream : std::cin;
}
}  // namespace

void set_streams(std::istream* in, std::ostream* out) {
  in_stream = in;
  out_stream = out;
}

std::ostream& out() {
  if (captured) return *captured;
  return out_stream ? *out_stream : std::cout;
}

void capture(std::ostream* to) {
  captured = to;
}

void write(std::string_view text) {
  out() << text;
}

// Every line is flushed as it is written, so that a long computation's
// progress reaches a log file or a pipe (| tee) as it is printed.
void line(std::string_view text) {
  out() << text << '\n';
  out().flush();
}

void flush() {
  out().flush();
}

std::string read_line() {
  if (captured) throw EndOfInput();
  flush();
  std::string s;
  if (!std::getline(in(), s)) {
    // A last line without a newline still counts as a line.
    if (!s.empty()) return s;
    throw EndOfInput();
  }
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

}  // namespace zolka::console
