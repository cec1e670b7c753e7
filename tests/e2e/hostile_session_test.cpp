// Scripted sessions against hostile surroundings: plots into pipes, device
// nodes and symbolic links, a termination signal in the middle of a plot, a
// failing plot, standard output that cannot be written, and a loop count
// that would never end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::has_text;
using test::run_zolka;
using test::TempDir;

void copy_example(const TempDir& dir) {
  const fs::path from = fs::path(test::source_dir()) / "examples" / "ob08123";
  for (const auto& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
}

const char* const load = "D\n@OB08123\n";

// Temporary plot files left in dir.
int plot_litter(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".zolka-plot-", 0) == 0) ++n;
  return n;
}

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A plot replied into a symbolic link goes to the link's target; a device
// node stays a device node; a pipe gets the plot while a reader is there.
TEST(HostileSession, PlotIntoSpecialFiles) {
  TempDir dir;
  copy_example(dir);
  dir.write("real.ps", "old\n");
  fs::create_symlink("real.ps", dir.path() / "link.ps");
  const std::string node = dir.file("null");
  const bool havenode = mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const std::string fifo = dir.file("pipe.ps");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
      piped.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  });
  std::string script = std::string(load) + "M\nP\nlink.ps\n\n\nM\nP\npipe.ps\n\n";
  if (havenode) script += "M\nP\nnull\n\n";
  const auto r = run_zolka(script + "Q\nY\n", dir.path());
  test::release_fifo_reader(fifo);  // should the program never have opened the pipe
  reader.join();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "link.ps")));
  EXPECT_EQ(slurp(dir.path() / "real.ps").rfind("%!PS", 0), 0u);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(piped.rfind("%!PS", 0), 0u) << piped.size();
  EXPECT_NE(piped.find("%%EOF"), std::string::npos);
  if (havenode) {
    EXPECT_TRUE(fs::is_character_file(node));
  }
  EXPECT_EQ(plot_litter(dir.path()), 0);
}

// A plot that cannot be put in place (a pipe nobody reads) says why and
// leaves no temporary file.
TEST(HostileSession, FailedPlotLeavesNoTemporaryFile) {
  TempDir dir;
  copy_example(dir);
  ASSERT_EQ(mkfifo(dir.file("pipe.ps").c_str(), 0600), 0);
  const auto r = run_zolka(std::string(load) + "M\nP\npipe.ps\n\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      has_text(r.output, "** ERROR: cannot write plot file pipe.ps: no process reads from it"))
      << r.output;
  EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe.ps"));
  EXPECT_EQ(plot_litter(dir.path()), 0);
}

// SIGTERM while a map is being drawn into map.ps (the map asks a question
// with the device open): the program ends by the signal, the older map.ps is
// as it was, and no temporary file is left.
TEST(HostileSession, TerminatedPlotLeavesOlderFileAndNoLitter) {
  TempDir dir;
  copy_example(dir);
  dir.write("map.ps", "older map\n");
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  const std::string outfile = dir.file(".stdout");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(in[0], 0);
    const int fd = ::open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    close(in[1]);
    signal(SIGTERM, SIG_DFL);  // not inherited ignored from the test's own start
    execl(ZOLKA_BINARY, ZOLKA_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  const std::string script = std::string(load) + "MC\nP\nmap.ps\n\n";
  ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  bool asked = false;
  for (int k = 0; k < 1200 && !asked; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    asked = slurp(outfile).find("Parameters to tweak") != std::string::npos;
  }
  const int litter_before = plot_litter(dir.path());
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(in[1]);
  ASSERT_TRUE(asked) << slurp(outfile);
  EXPECT_EQ(litter_before, 1);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(slurp(dir.path() / "map.ps"), "older map\n");
  EXPECT_EQ(plot_litter(dir.path()), 0);
}

// Standard output that cannot be written: a full device, a closed stream.
TEST(HostileSession, StdoutWriteErrorsGiveNonZeroStatus) {
  TempDir dir;
  copy_example(dir);
  dir.write("script", std::string(load) + "Q\nY\n");
  for (const char* redirect : {"> /dev/full", ">&-"}) {
    SCOPED_TRACE(redirect);
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + ZOLKA_BINARY + "' < script " +
                            redirect + " 2> err.txt";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_NE(WEXITSTATUS(rc), 0);
    EXPECT_TRUE(has_text(slurp(dir.path() / "err.txt"), "** ERROR writing standard output: "))
        << slurp(dir.path() / "err.txt");
  }
}

// A loop count a user types is capped.
TEST(HostileSession, FitLoopsAreCapped) {
  TempDir dir;
  copy_example(dir);
  const auto r = run_zolka(std::string(load) + "F\n1 2147483647\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_text(r.output, " ** WARNING: at most 100 loops; fitting 100 loops.")) << r.output;
  EXPECT_TRUE(has_text(r.output, " Fit parameters 1 loops 100"));
}

}  // namespace
}  // namespace zolka

namespace zolka {
namespace {

// A light curve without any variation: the guess, the chi-square and the plot
// axes stay finite.
TEST(HostileSession, ConstantLightCurveStaysFinite) {
  TempDir dir;
  std::string text = "# made in the test: 100 points at one magnitude\n";
  for (int i = 0; i < 100; ++i) text += std::to_string(2454500 + 0.5 * i) + " 17.000 0.010\n";
  dir.write("OOB08123I.dat", text);
  const auto r = run_zolka("D\nOOB08123I.dat\nM\nN\n\n\nQ\nY\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(has_text(r.output, "NaN")) << r.output;
  EXPECT_FALSE(has_text(r.output, "Infinity"));
  EXPECT_TRUE(has_text(r.output, " pgenv( 4495.1 4551.1 "));
}

}  // namespace
}  // namespace zolka
