// The ordered parallel loop: every unit on its worker's own state, lines in
// unit order with the row reports after them, a fatal stop reported as one
// thread would report it; and the thread count from ZOLKA_THREADS.
#include "core/threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/print.h"
#include "core/state.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::has_text;

// Rows of 0, 3, 1, 0 and 4 units (8 in all).
const std::vector<int> rowend = {0, 3, 4, 4, 8};

// Runs the loop on n threads: unit u sets the state's te to u, works a
// little so that the threads overlap, prints a line, stores what its state
// held in seen(u) and throws a fatal stop at unit `fail` (0: never). Returns
// the console output; the rows print "row r".
std::string run(int n, std::vector<float>& seen, int fail = 0) {
  test::CapturedConsole console;
  seen.assign(rowend.back() + 1, 0);
  Workers workers(n);
  const auto unit = [&](int u) {
    ProgramState& s = state();
    s.te = static_cast<float>(u);
    volatile double sum = 0;
    for (int i = 0; i < 20000 * (9 - u); ++i) sum = sum + 1e-9 * i;
    say("unit", u);
    if (u == fail) stop("** stop in unit", u);
    seen[static_cast<std::size_t>(u)] = s.te;
  };
  const auto row = [](int r) { say("row", r); };
  try {
    ordered_loop(workers, rowend.back(), rowend, unit, row);
  } catch (const FatalStop&) {
    say("stopped");
  }
  return console.output();
}

TEST(OrderedLoop, SeveralThreadsPrintAsOneAndKeepTheirOwnState) {
  test::fresh_state();
  state().te = -1;
  std::vector<float> one, three;
  const std::string serial = run(1, one);
  EXPECT_EQ(state().te, 8);  // one thread: the units ran on the program's state
  state().te = -1;
  const std::string parallel = run(3, three);
  EXPECT_EQ(parallel, serial);
  EXPECT_EQ(three, one);
  EXPECT_EQ(state().te, -1);  // the workers changed only their own copies
  EXPECT_TRUE(
      has_text(serial, " row 1\n unit 1\n unit 2\n unit 3\n row 2\n unit 4\n row 3\n row 4\n"))
      << serial;
}

TEST(OrderedLoop, AFatalStopEndsTheLoopAsOnOneThread) {
  test::fresh_state();
  for (int fail : {1, 4, 6, 8}) {
    SCOPED_TRACE(fail);
    std::vector<float> one, three;
    const std::string serial = run(1, one, fail);
    const std::string parallel = run(3, three, fail);
    EXPECT_EQ(parallel, serial);
    EXPECT_TRUE(has_text(serial, " unit " + std::to_string(fail) + "\n ** stop in unit " +
                                     std::to_string(fail) + "\n stopped\n"))
        << serial;
    EXPECT_FALSE(has_text(serial, " unit " + std::to_string(fail + 1) + "\n")) << serial;
  }
}

TEST(ThreadCount, ZolkaThreadsSetsTheCountAndBadValuesFallBackToTheCores) {
  const char* old = std::getenv("ZOLKA_THREADS");
  const std::string kept = old ? old : "";
  const auto count = [](const char* value, std::string& out) {
    test::fresh_state();
    if (value)
      setenv("ZOLKA_THREADS", value, 1);
    else
      unsetenv("ZOLKA_THREADS");
    test::CapturedConsole console;
    const int n = threadcount();
    EXPECT_EQ(threadcount(), n);  // read once: no second message
    out = console.output();
    return n;
  };
  std::string out;
  const int cores = count(nullptr, out);
  EXPECT_GE(cores, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(count("1", out), 1);
  EXPECT_EQ(count(" 3 ", out), 3);
  EXPECT_EQ(count(std::to_string(maxthreads).c_str(), out), maxthreads);
  EXPECT_EQ(out, "");
  for (const char* bad : {"0", "-2", "two", "2.5", "257", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(count(bad, out), cores);
    EXPECT_EQ(test::count_text(out, "** WARNING ZOLKA_THREADS="), 1) << out;
    EXPECT_TRUE(has_text(out, " is not a number of threads from 1 to 256: using")) << out;
  }
  if (old)
    setenv("ZOLKA_THREADS", kept.c_str(), 1);
  else
    unsetenv("ZOLKA_THREADS");
  test::fresh_state();
}

}  // namespace
}  // namespace zolka
