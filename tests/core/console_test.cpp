// The console's output is flushed line by line.
#include "core/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

namespace zolka {
namespace {

// A stream buffer that counts how often it is flushed, with what it holds then.
class CountingBuffer : public std::stringbuf {
 public:
  int syncs = 0;
  std::string at_last_sync;

 protected:
  int sync() override {
    ++syncs;
    at_last_sync = str();
    return std::stringbuf::sync();
  }
};

TEST(Console, EveryLineIsFlushedAsItIsWritten) {
  // A map's progress lines reach a log file or a pipe as they are printed.
  CountingBuffer buf;
  std::ostream out(&buf);
  std::istringstream in;
  console::set_streams(&in, &out);
  console::line(" 1 of 3 rows");
  EXPECT_EQ(buf.syncs, 1);
  EXPECT_EQ(buf.at_last_sync, " 1 of 3 rows\n");
  console::line(" 2 of 3 rows");
  EXPECT_EQ(buf.syncs, 2);
  EXPECT_EQ(buf.at_last_sync, " 1 of 3 rows\n 2 of 3 rows\n");
  console::set_streams(nullptr, nullptr);
}

}  // namespace
}  // namespace zolka
