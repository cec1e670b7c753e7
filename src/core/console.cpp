#include "core/console.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "core/interrupt.h"

namespace zolka::console {

namespace {
std::istream* in_stream = nullptr;
std::ostream* out_stream = nullptr;
thread_local std::ostream* captured = nullptr;  // this thread's capture, if any
bool out_failed = false;  // a write to the output has failed (and was reported)

std::istream& in() {
  return in_stream ? *in_stream : std::cin;
}

// Reports the first failed write on standard error, with the system's reason.
void check() {
  if (out_failed || !out().fail()) return;
  const int err = errno;
  out_failed = true;
  std::cerr << " ** ERROR writing standard output: " << std::strerror(err) << std::endl;
}
}  // namespace

void set_streams(std::istream* in, std::ostream* out) {
  in_stream = in;
  out_stream = out;
  out_failed = false;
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
  check();
}

// Every line is flushed as it is written, so that a long computation's
// progress reaches a log file or a pipe (| tee) as it is printed.
void line(std::string_view text) {
  out() << text << '\n';
  out().flush();
  check();
}

void flush() {
  out().flush();
  check();
}

bool output_open() {
  if (out_stream != nullptr || fcntl(1, F_GETFD) != -1) return true;
  const int err = errno;
  out_failed = true;
  std::cerr << " ** ERROR writing standard output: " << std::strerror(err) << std::endl;
  return false;
}

bool failed() {
  return out_failed;
}

std::string read_line() {
  if (captured) throw EndOfInput();
  flush();
  if (out_failed) throw OutputFailed();
  check_interrupt();
  const AtPrompt waiting;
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
