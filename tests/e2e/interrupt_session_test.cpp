// Ctrl-C during a chi-square map: the map stops, the menu comes back with the
// model and data as before the command, the map is not kept, and the script
// goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string file_text(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The menu block that starts at `at`, without its date and clock lines.
std::string menu_at(const std::string& out, std::size_t at) {
  const std::size_t end = out.find("ZOLKA>", at);
  std::istringstream s(out.substr(at, end - at));
  std::string line, kept;
  int n = 0;
  while (std::getline(s, line))
    if (++n > 3) kept += line + "\n";  // the heading, `date` and the UT line
  return kept;
}

TEST(InterruptSession, CtrlCStopsAMapAndTheMenuComesBackAsBefore) {
  TempDir dir;
  for (const auto& e : fs::directory_iterator(fs::path(ZOLKA_SOURCE_DIR) / "examples" / "ob08456"))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  // Load, fit, q = 0.005, then the x-y map on the null device with nothing
  // tweaked; after the interrupt a blank line shows the menu again, and the
  // script ends normally.
  {
    std::ofstream in(dir.path() / "script");
    in << "D\n@OB08456\nF\n5 1\nE\nQ\n0.005\n\nC\nN\n0\n\n$echo the script goes on\nQ\nY\n";
  }
  const fs::path outpath = dir.path() / "out";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    const int in = open("script", O_RDONLY);
    const int out = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    setenv("ZOLKA_THREADS", "2", 1);  // the ordered loop of two threads polls too
    // As from a terminal: a test run in the background of a script inherits
    // SIGINT ignored, and the program rightly keeps it so.
    signal(SIGINT, SIG_DFL);
    execl(ZOLKA_BINARY, ZOLKA_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  // The pixels are being computed once the tweak count is reported.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    started = file_text(outpath).find("   tweaking ") != std::string::npos;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (started)
    kill(pid, SIGINT);
  else
    kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(started) << "the map never started:\n" << file_text(outpath);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal:\n" << file_text(outpath);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string out = file_text(outpath);
  EXPECT_EQ(test::count_text(out, " ** INTERRUPTED: C stopped; model, data and maps as before it."),
            1)
      << out;
  // The map did not finish and was not kept.
  EXPECT_FALSE(test::has_text(out, "Total CPU:"));
  EXPECT_TRUE(test::has_text(out, "\nthe script goes on\n"));
  EXPECT_TRUE(test::has_text(out, "ZOLKA retired."));
  // The menu before the command (after leaving the editor) and after it
  // agree line for line: model, fit statistics, sites, the map line.
  const std::size_t command = out.find("chi2map( XY )");
  ASSERT_NE(command, std::string::npos);
  const std::size_t before = out.rfind("ZOLKA menu:", command);
  const std::size_t after = out.find("ZOLKA menu:", out.find("** INTERRUPTED"));
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(menu_at(out, after), menu_at(out, before));
  EXPECT_TRUE(test::has_text(menu_at(out, after), " C ... Chi2(x,y|q) 0 0 "));
}

}  // namespace
}  // namespace zolka
