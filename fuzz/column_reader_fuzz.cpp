// Fuzzes the column reader: the bytes are a light-curve file, read with every
// column count and time column that ingestion uses, and with a few other
// shapes. Checks that the rows it returns stay within the capacity and that
// every value it stores is a finite number.
//
// The bytes are read once more behind a comment line that ends a little
// before the reader's 64 KiB buffer does (the first byte says how far): the
// buffer's end then falls inside the fuzzed lines, where a line is joined
// across a refill.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lightcurve/column_reader.h"

namespace {

constexpr int capacity = 64;               // rows offered to the reader
constexpr std::size_t readbuffer = 65536;  // bytes the reader takes from the file at a time

void check(int nrow, const std::vector<double>& t, const std::vector<std::vector<float>>& cols) {
  if (nrow < 0 || nrow > capacity) std::abort();
  for (int r = 0; r < nrow; ++r) {
    if (!std::isfinite(t[r])) std::abort();
    for (const auto& c : cols)
      if (!std::isfinite(c[r])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool init = [] {
    zolka::fuzz::quiet_console();
    return true;
  }();
  (void)init;
  const std::string file = zolka::fuzz::input_file(data, size, "lc.dat");
  std::vector<double> t(capacity);
  std::vector<std::vector<float>> c(7, std::vector<float>(capacity));
  int n = capacity;
  zolka::loadlc3(file, 3, n, t.data(), c[0].data(), c[1].data());
  check(n, t, {c[0], c[1]});
  n = capacity;
  zolka::loadlc5(file, 5, n, t.data(), c[0].data(), c[1].data(), c[2].data(), c[3].data());
  check(n, t, {c[0], c[1], c[2], c[3]});
  for (int h = 3; h <= 4; ++h) {
    n = capacity;
    zolka::loadlc8t(file, 8, h, n, t.data(), c[0].data(), c[1].data(), c[2].data(), c[3].data(),
                    c[4].data(), c[5].data(), c[6].data());
    check(n, t, c);
  }

  const std::size_t ahead = size > 0 ? data[0] : 0;
  std::string padded(readbuffer - 1 - ahead, '#');
  padded += '\n';
  padded.append(reinterpret_cast<const char*>(data), size);
  const std::string behind = zolka::fuzz::input_file(
      reinterpret_cast<const std::uint8_t*>(padded.data()), padded.size(), "padded.dat");
  n = capacity;
  zolka::loadlc3(behind, 3, n, t.data(), c[0].data(), c[1].data());
  check(n, t, {c[0], c[1]});
  return 0;
}
