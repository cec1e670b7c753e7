// The console: the program's standard input and output. Every line the program
// prints and every reply it reads goes through here; tests replace the streams.
//
// End of input at any prompt ends the program in order: read_line() throws
// EndOfInput, which the main program turns into a one-line message and exit
// status 0.
//
// A failure to write the output (a closed pipe or file, a full disk) is
// reported once on standard error with the system's reason; the next read
// then stops the program (OutputFailed), and the exit status is non-zero.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zolka {

struct EndOfInput : std::runtime_error {
  EndOfInput() : std::runtime_error("end of input") {}
};

struct OutputFailed : std::runtime_error {
  OutputFailed() : std::runtime_error("standard output failed") {}
};

namespace console {

// Replace the streams (tests); nullptr restores std::cin / std::cout.
void set_streams(std::istream* in, std::ostream* out);
std::ostream& out();

// While set, the calling thread's output goes to `to` instead (nullptr ends
// the capture). Worker threads of a parallel computation capture their lines
// so that the calling thread can write them in order (core/threads.h); a
// capturing thread reads no input: read_line() there throws EndOfInput.
void capture(std::ostream* to);

// Writes text without a newline (a prompt; the cursor stays on the line).
void write(std::string_view text);
// Writes text and a newline, and flushes the output (line by line, also
// into a file or a pipe).
void line(std::string_view text);
// Flushes the output, for example before the shell takes the terminal.
void flush();
// Reads one line (without its newline, carriage return dropped); throws
// EndOfInput at end of input, OutputFailed when the output could not be
// written.
std::string read_line();
// True once a write to the output has failed.
bool failed();
// Checks at start-up that standard output is open (a closed one would be
// taken over by the next file the program opens); false after the report.
bool output_open();

}  // namespace console
}  // namespace zolka
