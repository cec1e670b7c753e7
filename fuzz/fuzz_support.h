// Shared by the fuzz targets: a quiet console, a private scratch directory and
// a file holding the fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zolka::fuzz {

// Sends the program's output to nowhere and gives it no input (a prompt ends
// the run in order). Call once per process.
void quiet_console();

// Writes the bytes to a file in the process's scratch directory (created on
// the first call, in TMPDIR or /tmp, and removed when the process exits) and
// returns its path; the same name is reused for every input.
std::string input_file(const std::uint8_t* data, std::size_t size, const std::string& name);

// The process's scratch directory (absolute, created on the first call).
const std::string& scratch_dir();

}  // namespace zolka::fuzz
