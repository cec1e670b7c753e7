// Files written whole: the temporary-and-rename path for regular files, and
// special targets (pipes, device nodes, symbolic links) that must never be
// replaced by a regular file. Nodes and pipes are made in a temporary
// directory; the system's own devices are never touched.
#include "core/summary_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/state.h"
#include "core/tempfiles.h"
#include "support/support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Names in dir other than the ones given: temporary files left behind.
int strays(const TempDir& dir, std::initializer_list<std::string> known) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    bool listed = false;
    for (const std::string& k : known) listed = listed || e.path().filename() == k;
    if (!listed) ++n;
  }
  return n;
}

TEST(WriteFileWhole, RegularFileReplacedWhole) {
  TempDir dir;
  const std::string f = dir.file("out.txt");
  dir.write("out.txt", "old\n");
  EXPECT_TRUE(write_file_whole(f, "new text\n"));
  EXPECT_EQ(dir.read("out.txt"), "new text\n");
  EXPECT_EQ(strays(dir, {"out.txt"}), 0);
}

// A failure names the system's reason and leaves no temporary file.
TEST(WriteFileWhole, FailureSaysWhy) {
  TempDir dir;
  std::string why;
  EXPECT_FALSE(write_file_whole(dir.file("nodir/out.txt"), "x", why));
  EXPECT_EQ(why, "No such file or directory");
  fs::create_directory(dir.path() / "adir");
  EXPECT_FALSE(write_file_whole(dir.file("adir"), "x", why));
  EXPECT_EQ(why, "it is a directory");
  EXPECT_TRUE(fs::is_directory(dir.path() / "adir"));
  EXPECT_EQ(strays(dir, {"adir"}), 0);
}

// A symbolic link is followed: the link stays a link, its target gets the text.
TEST(WriteFileWhole, SymlinkIsFollowed) {
  TempDir dir;
  dir.write("real.txt", "old\n");
  fs::create_symlink("real.txt", dir.path() / "link.txt");
  EXPECT_TRUE(write_file_whole(dir.file("link.txt"), "through the link\n"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "link.txt")));
  EXPECT_EQ(dir.read("real.txt"), "through the link\n");
  EXPECT_EQ(strays(dir, {"real.txt", "link.txt"}), 0);
}

// A pipe is written in place while a reader is there, and refused (not
// waited on, not replaced) when none is.
TEST(WriteFileWhole, FifoWrittenInPlace) {
  TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[256];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  });
  // The reader's open must come first; try until it has.
  bool ok = false;
  std::string why;
  for (int k = 0; k < 500 && !ok; ++k) {
    ok = write_file_whole(fifo, "down the pipe\n", why);
    if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  test::release_fifo_reader(fifo);  // should the write never have come
  reader.join();
  EXPECT_TRUE(ok) << why;
  EXPECT_EQ(got, "down the pipe\n");
  EXPECT_TRUE(fs::is_fifo(fifo));

  EXPECT_FALSE(write_file_whole(fifo, "nobody listens\n", why));
  EXPECT_EQ(why, "no process reads from it");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(strays(dir, {"pipe"}), 0);
}

// A device node (the null device's numbers, made here) stays a device.
TEST(WriteFileWhole, DeviceNodeWrittenInPlace) {
  TempDir dir;
  const std::string node = dir.file("null");
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  std::string why;
  const bool ok = write_file_whole(node, "into the node\n", why);
  if (!ok && why == "Permission denied") GTEST_SKIP() << "devices not usable here";
  EXPECT_TRUE(ok) << why;
  EXPECT_TRUE(fs::is_character_file(node));
  EXPECT_EQ(strays(dir, {"null"}), 0);
}

// The fort.20 message names the file and the reason.
TEST(WriteFileWhole, SummaryLineMessage) {
  TempDir dir(true);
  test::fresh_state();
  fs::create_directory(dir.path() / "fort.20");
  test::CapturedConsole con;
  EXPECT_FALSE(summary_line(20, "a line"));
  EXPECT_EQ(con.output(), " ** ERROR writing fort.20: it is a directory\n");
}

// Held temporary files go when the program ends.
TEST(TempFiles, RemovedAtTheEnd) {
  TempDir dir;
  dir.write("t1", "x");
  fs::create_directory(dir.path() / "pages");
  dir.write("pages/page.png", "x");
  dir.write("pages/page_0000.png", "x");
  dir.write("pages/page_0001.png", "x");
  dir.write("kept", "x");
  hold_tempfile(dir.file("t1"));
  hold_pagedir(dir.file("pages"));
  hold_tempfile(dir.file("kept"));
  release_tempfile(dir.file("kept"));
  remove_tempfiles();
  EXPECT_FALSE(fs::exists(dir.path() / "t1"));
  EXPECT_FALSE(fs::exists(dir.path() / "pages"));
  EXPECT_TRUE(fs::exists(dir.path() / "kept"));
}

}  // namespace
}  // namespace zolka
