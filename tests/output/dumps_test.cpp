// Column and image dumps, read back by small readers written from the file
// layouts: a column file is lines of blank-separated reals; an image file is
// records framed by their 4-byte little-endian lengths.
#include "output/dumps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output/output_checks.h"
#include "support/support.h"

namespace zolka {
namespace {

using test::CapturedConsole;
using test::has_text;
using test::TempDir;

// Columns c = 1 .. 20 of n rows, value c*100 + row + row/7 (distinct, and
// mostly not round in 7 digits).
std::vector<std::vector<float>> columns(int ncol, int n) {
  // One vector per column, each filled to n values by push_back. For example, column k = 0, row i
  // = 1 holds 100 + 1 + 1/7 = 101.142857..., which the fixed layout writes as 101.1429, as the
  // check on the file's first characters expects.
  std::vector<std::vector<float>> c(static_cast<std::size_t>(ncol));
  for (int k = 0; k < ncol; ++k)
    for (int i = 1; i <= n; ++i)
      c[static_cast<std::size_t>(k)].push_back(static_cast<float>((k + 1) * 100 + i) + i / 7.0f);
  return c;
}

// Reader of a column file: every line is a blank, then reals.
std::vector<std::vector<double>> read_columns(const std::string& text) {
  // Each line becomes one row of the doubles read until the stream stops, so the reader itself
  // never fails on a short line; callers check the row lengths.
  std::vector<std::vector<double>> rows;
  for (const std::string& line : test::lines_of(text)) {
    // Every written line must open with a blank, the separator before the first field.
    EXPECT_EQ(line.substr(0, 1), " ");
    EXPECT_NE(line.back(), ' ') << "trailing blanks";
    std::istringstream s(line);
    std::vector<double> row;
    double v;
    while (s >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Reader of an image file, record by record: each record's bytes, checked
// against both of its length markers.
std::vector<std::string> read_records(const std::string& bytes) {
  // Assembles four bytes least significant first. Each byte goes through unsigned char so that a
  // byte of 0x80 or above is not sign-extended into the upper bits; the bytes 0C 00 00 00 give 12.
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return v;
  };
  std::vector<std::string> recs;
  std::size_t at = 0;
  // A record takes 4 + len + 4 bytes, so a well-formed file ends exactly on a record boundary and
  // the loop stops there.
  while (at < bytes.size()) {
    // One to three leftover bytes cannot hold a length marker; the check stops before reading past
    // the string.
    if (at + 4 > bytes.size()) {
      ADD_FAILURE() << "truncated record marker at byte " << at;
      break;
    }
    const std::uint32_t len = u32(at);
    // The payload and the closing marker must both fit: a record of 12 bytes at offset 0 needs 20
    // bytes in all.
    if (at + 8 + len > bytes.size()) {
      ADD_FAILURE() << "record of " << len << " bytes runs past the end";
      break;
    }
    EXPECT_EQ(u32(at + 4 + len), len) << "closing marker of the record at byte " << at;
    recs.push_back(bytes.substr(at + 4, len));
    at += 8 + len;
  }
  return recs;
}

// Splits a record into 32-bit little-endian words, dropping any tail shorter than four bytes. Each
// word is assembled unsigned and then cast, so a stored -2 (FE FF FF FF) reads back as -2.
std::vector<std::int32_t> ints_of(const std::string& rec) {
  std::vector<std::int32_t> v;
  for (std::size_t at = 0; at + 4 <= rec.size(); at += 4) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
      u |= static_cast<std::uint32_t>(static_cast<unsigned char>(rec[at + k])) << (8 * k);
    v.push_back(static_cast<std::int32_t>(u));
  }
  return v;
}

// Copies each word's bits into a float rather than converting its value, so the comparisons below
// test the stored bits exactly.
std::vector<float> reals_of(const std::string& rec) {
  std::vector<float> v;
  for (std::int32_t i : ints_of(rec)) {
    float f;
    std::memcpy(&f, &i, 4);
    v.push_back(f);
  }
  return v;
}

// Seven significant digits, as the column layout writes them.
void expect_7_digits(double read, float written) {
  // Rounding to seven significant digits moves a value by at most half a unit in the seventh
  // digit, at most 5e-7 of the value. For example, 101.142857 written as 101.1429 is off by
  // 4.3e-5, about 4.2e-7 of it; the extra 0.1e-7 leaves room for the float's own rounding.
  EXPECT_NEAR(read, written, 5.1e-7 * std::fabs(written)) << written;
}

// The call succeeds even though only ten of the fifteen columns reach the file.
TEST(Dump1d, FifteenColumnsWriteTheFirstTenAndReportTheRest) {
  test::fresh_state();
  TempDir dir;
  const auto c = columns(15, 4);
  CapturedConsole con;
  const std::string file = dir.file("cols.txt");
  ASSERT_TRUE(dump1d15(file, 15, 4, c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(),
                       c[5].data(), c[6].data(), c[7].data(), c[8].data(), c[9].data(),
                       c[10].data(), c[11].data(), c[12].data(), c[13].data(), c[14].data()));
  const std::string out = con.output();
  EXPECT_TRUE(has_text(out, " **DUMP1D: skipping columns 11- 15\n")) << out;
  EXPECT_TRUE(has_text(out, " Open( 10, " + file + ", FORMATTED, UNKNOWN )\n")) << out;
  EXPECT_TRUE(has_text(out, " File open " + file + "\n")) << out;
  EXPECT_TRUE(has_text(out, " Dump columns: 10 rows: 4 of 4\n")) << out;
  const auto rows = read_columns(dir.read("cols.txt"));
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(rows[i].size(), 10u);
    // Only the first ten columns are compared, each within seven significant digits.
    for (int k = 0; k < 10; ++k) expect_7_digits(rows[i][k], c[k][i]);
  }
  // Each value in its 15-character field after one blank.
  EXPECT_EQ(dir.read("cols.txt").substr(0, 31), "    101.1429       201.1429    ");
}

TEST(Dump1d, NcolBelowTheColumnsPassedWritesNcol) {
  test::fresh_state();
  TempDir dir;
  const auto c = columns(3, 2);
  CapturedConsole con;
  // An ncol of 2 takes precedence over the three columns passed, so the third array is not
  // written.
  ASSERT_TRUE(dump1d3(dir.file("two.txt"), 2, 2, c[0].data(), c[1].data(), c[2].data()));
  const auto rows = read_columns(dir.read("two.txt"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 2u);
  EXPECT_TRUE(has_text(con.output(), " Dump columns: 2 rows: 2 of 2"));
}

TEST(Dump1d, AnEnvironmentVariableLeadsTheName) {
  test::fresh_state();
  TempDir dir;
  ::setenv("ZOLKA_DUMP_DIR", dir.path().c_str(), 1);
  const auto c = columns(1, 2);
  CapturedConsole con;
  // A name opening with $ZOLKA_DUMP_DIR has the variable's value put in its place; the variable is
  // removed right after the call.
  ASSERT_TRUE(dump1d1("$ZOLKA_DUMP_DIR/env.txt", 1, 2, c[0].data()));
  ::unsetenv("ZOLKA_DUMP_DIR");
  // The console line shows the name as given beside its expanded path.
  EXPECT_TRUE(has_text(con.output(), " Path( $ZOLKA_DUMP_DIR/env.txt ) = " + dir.file("env.txt")))
      << con.output();
  EXPECT_EQ(read_columns(dir.read("env.txt")).size(), 2u);
}

TEST(Dump1d, NothingToWriteOrNoNameWritesNothing) {
  test::fresh_state();
  TempDir dir(true);
  const auto c = columns(1, 3);
  {
    CapturedConsole con;
    // Zero columns or zero rows return false at once, before any prompt or file.
    EXPECT_FALSE(dump1d1(dir.file("x.txt"), 0, 3, c[0].data()));
    EXPECT_FALSE(dump1d1(dir.file("x.txt"), 1, 0, c[0].data()));
    EXPECT_EQ(con.output(), "");
  }
  // A blank reply, or none in any case even with surrounding blanks, counts as no file: only the
  // prompt is printed.
  for (const char* reply : {"\n", "none\n", "NONE\n", "  None  \n"}) {
    CapturedConsole con(reply);
    EXPECT_FALSE(dump1d1("", 1, 3, c[0].data())) << reply;
    EXPECT_EQ(con.output(), " Output filename : ") << reply;
  }
  EXPECT_TRUE(test::names_in(dir.path()).empty());
  // A name given at the prompt is written.
  CapturedConsole con("asked.txt\n");
  // A name of blanks only prompts just as an empty one does, and the reply is then used as the
  // file name.
  EXPECT_TRUE(dump1d1("  ", 1, 3, c[0].data()));
  EXPECT_EQ(read_columns(dir.read("asked.txt")).size(), 3u);
}

TEST(Dump1d, AFileThatCannotBeCreatedAsksAgain) {
  test::fresh_state();
  TempDir dir;
  const auto c = columns(2, 3);
  const std::string bad = dir.file("no/such/dir/p.txt");
  // The console supplies the good path as the reply to the prompt that follows the failed opens.
  CapturedConsole con(dir.file("good.txt") + "\n");
  EXPECT_TRUE(dump1d2(bad, 2, 3, c[0].data(), c[1].data()));
  const std::string out = con.output();
  EXPECT_TRUE(has_text(out, " ** OPENFILE FAILED :( \n")) << out;
  // After the first open fails, the name with .dat appended is tried too, and fails in the same
  // missing directory.
  EXPECT_TRUE(has_text(out, " ** Path( " + bad + " ) = " + bad + ".dat\n")) << out;
  EXPECT_TRUE(has_text(out, " **DUMP1D: error opening file " + bad + "\n")) << out;
  EXPECT_TRUE(has_text(out, " ** No such file or directory\n")) << out;
  EXPECT_TRUE(has_text(out, " Output filename : ")) << out;
  EXPECT_EQ(read_columns(dir.read("good.txt")).size(), 3u);
  EXPECT_EQ(test::names_in(dir.path()), std::set<std::string>{"good.txt"});
}

TEST(Dump1d, AFailedWriteKeepsTheOlderFileAndLeavesNoTemporary) {
  test::fresh_state();
  TempDir dir;
  dir.write("old.txt", "older contents\n");
  const auto c = columns(10, 50);
  std::string out;
  {
    CapturedConsole con;
    // Fifty lines of ten 16-character fields come to about 8 KB, far past the limit of 100, so the
    // write fails partway.
    test::FileSizeLimit limit(100);
    EXPECT_FALSE(dump1d10(dir.file("old.txt"), 10, 50, c[0].data(), c[1].data(), c[2].data(),
                          c[3].data(), c[4].data(), c[5].data(), c[6].data(), c[7].data(),
                          c[8].data(), c[9].data()));
    out = con.output();
  }
  EXPECT_TRUE(has_text(out, " **DUMP1D: error writing to file " + dir.file("old.txt") + "\n"))
      << out;
  // The report counts none of the 50 rows as written.
  EXPECT_TRUE(has_text(out, " Dump columns: 10 rows: 0 of 50\n")) << out;
  EXPECT_EQ(dir.read("old.txt"), "older contents\n");
  // The failed write neither alters the older file nor leaves any other file in the directory.
  EXPECT_EQ(test::names_in(dir.path()), std::set<std::string>{"old.txt"});
}

TEST(Dump2d, TwoImagesMakeFiveRecords) {
  test::fresh_state();
  TempDir dir;
  const std::vector<float> x = {-1.0f, 0.5f, 2.25f};
  const std::vector<float> y = {-3.0f, 1e-3f};
  const std::vector<float> a = {1, 2, 3, 4, 5, 6};
  // The second image mixes signs and extreme magnitudes, which the bit-exact read-back below must
  // reproduce.
  const std::vector<float> b = {-0.5f, 0.25f, 1e10f, -1e-10f, 7, 8};
  CapturedConsole con;
  ASSERT_TRUE(dump2d2(dir.file("img.bin"), 2, 3, 2, x.data(), y.data(), a.data(), b.data()));
  EXPECT_TRUE(
      has_text(con.output(), " Open( 10, " + dir.file("img.bin") + ", UNFORMATTED, UNKNOWN )\n"));
  const auto recs = read_records(dir.read("img.bin"));
  ASSERT_EQ(recs.size(), 5u);
  // The header record holds nx, ny and the image count, in that order, although the call takes the
  // count first.
  EXPECT_EQ(ints_of(recs[0]), (std::vector<std::int32_t>{3, 2, 2}));
  EXPECT_EQ(reals_of(recs[1]), x);
  EXPECT_EQ(reals_of(recs[2]), y);
  EXPECT_EQ(reals_of(recs[3]), a);
  EXPECT_EQ(reals_of(recs[4]), b);
}

TEST(Dump2d, SixImagesWriteFiveAndBadSizesWriteNothing) {
  test::fresh_state();
  TempDir dir;
  const std::vector<float> x = {1}, y = {2};
  const std::vector<float> v[6] = {{10}, {11}, {12}, {13}, {14}, {15}};
  const float* six[] = {v[0].data(), v[1].data(), v[2].data(),
                        v[3].data(), v[4].data(), v[5].data()};
  {
    CapturedConsole con;
    // Six images are offered; the call still succeeds after reporting that five is the most it
    // writes.
    ASSERT_TRUE(dump2d_images(dir.file("six.bin"), 6, 1, 1, x.data(), y.data(), six));
    EXPECT_TRUE(has_text(con.output(), " ** Too many images 6 5\n")) << con.output();
  }
  const auto recs = read_records(dir.read("six.bin"));
  // Eight records: the header, the x and y axes, and five images.
  ASSERT_EQ(recs.size(), 8u);
  EXPECT_EQ(ints_of(recs[0]), (std::vector<std::int32_t>{1, 1, 5}));
  // The last record is the fifth image; the sixth is dropped.
  EXPECT_EQ(reals_of(recs[7]), v[4]);

  struct Bad {
    int nimg, nx, ny;
    const char* line;
  };
  // Zero or negative sizes are refused, and so is 65536 x 65536, which is 2^32 points in one
  // image. Each refusal prints its reason and the abort line and writes no file.
  for (const Bad& b : {Bad{0, 1, 1, " ** Invalid dimensions 0 1 1\n"},
                       Bad{1, 0, 4, " ** Invalid dimensions 1 0 4\n"},
                       Bad{1, 1, -2, " ** Invalid dimensions 1 1 -2\n"},
                       Bad{1, 65536, 65536, " ** Invalid dimensions 1 65536 65536\n"}}) {
    CapturedConsole con;
    EXPECT_FALSE(dump2d1(dir.file("bad.bin"), b.nimg, b.nx, b.ny, x.data(), y.data(), v[0].data()));
    EXPECT_EQ(con.output(), std::string(b.line) + " ** DUMP2D aborted.\n");
  }
  EXPECT_EQ(test::names_in(dir.path()), std::set<std::string>{"six.bin"});
}

TEST(Dump2d, FailuresAbortAndKeepTheOlderFile) {
  test::fresh_state();
  TempDir dir;
  dir.write("old.bin", "older");
  // A 40 x 40 image is 1600 reals, 6400 bytes, well past the limit of 1000 set below.
  const std::vector<float> x(40, 1.0f), y(40, 2.0f), img(1600, 3.0f);
  {
    // A full disk: the older file stays, no temporary is left.
    CapturedConsole con;
    test::FileSizeLimit limit(1000);
    EXPECT_FALSE(dump2d1(dir.file("old.bin"), 1, 40, 40, x.data(), y.data(), img.data()));
    const std::string out = con.output();
    EXPECT_TRUE(has_text(out, " ** Error on file write.\n")) << out;
    EXPECT_TRUE(has_text(out, " ** DUMP2D aborted.\n")) << out;
  }
  EXPECT_EQ(dir.read("old.bin"), "older");
  {
    // No such directory: both attempts fail.
    CapturedConsole con;
    const std::string bad = dir.file("none/x.bin");
    EXPECT_FALSE(dump2d1(bad, 1, 40, 40, x.data(), y.data(), img.data()));
    const std::string out = con.output();
    // Both the name and the name with .dat appended fail to open, and the messages come in that
    // order.
    EXPECT_TRUE(has_text(out, " ** OPENFILE FAILED :( \n ** Path( " + bad + " ) = " + bad +
                                  ".dat\n ** Error on file open.\n"))
        << out;
    EXPECT_TRUE(has_text(out, " ** DUMP2D aborted.\n")) << out;
  }
  {
    // A blank reply at the prompt writes nothing.
    CapturedConsole con("\n");
    EXPECT_FALSE(dump2d1("", 1, 40, 40, x.data(), y.data(), img.data()));
    // A blank reply ends the dump at once; the abort line follows the prompt on the same line.
    EXPECT_EQ(con.output(), " Output file for 2D data ?  ** DUMP2D aborted.\n");
  }
  EXPECT_EQ(test::names_in(dir.path()), std::set<std::string>{"old.bin"});
}

}  // namespace
}  // namespace zolka
