/*
 * Writes numeric arrays to files in two forms: rows of float columns as formatted text, and a
 * binary file of a grid's x and y axes followed by images on that grid. Each routine first checks
 * its sizes and caps the number of columns or images. It then builds the whole file content in
 * memory and hands it to write_openfile in a single call. An empty file name is asked for with a
 * prompt, and a name whose first word is NONE cancels the dump. The numbered wrappers only gather
 * their pointer arguments into a span for the two workers.
 */
#include "output/dumps.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/print.h"
#include "core/prompts.h"
#include "core/text.h"
#include "output/file_numbers.h"
#include "output/output_file.h"

namespace zolka {

namespace {

// Both workers pass this same unit to write_openfile, so both report their open messages under it.
constexpr int dumpunit = 10;  // unit number the open messages show

// Compares the first word of name, passed through upcase, with NONE; both workers take a match as
// the user declining to write a file.
bool is_none(std::string_view name) {
  return upcase(firstword(name)) == "NONE";
}

// Appends v as four bytes with the least significant first, whatever the host's byte order; for
// example, 12 becomes 0C 00 00 00.
void put_int(std::string& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b += static_cast<char>((v >> (8 * k)) & 0xffu);
}

// memcpy copies the float's bit pattern unchanged, so the file holds the float's own four bytes
// rather than a converted integer value.
void put_real(std::string& b, float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  put_int(b, u);
}

// One record: its length in bytes, the n values, the length again.
void put_record(std::string& b, const float* v, long long n) {
  // Payload size at 4 bytes per float; for example, n = 100 writes 400 before and after the
  // values. dump2d_images checks that 4*nx*ny fits in int32 before any record is written, and nx
  // and ny are each no larger than that product.
  const auto len = static_cast<std::uint32_t>(4 * n);
  put_int(b, len);
  for (long long i = 0; i < n; ++i) put_real(b, v[i]);
  put_int(b, len);
}

}  // namespace

// Formats every row before any file is opened. An open failure clears the name and prompts again,
// so the loop ends without writing only on an empty answer or NONE. Returns true only when
// write_openfile reports success.
bool dump1d_columns(std::string_view file, int ncol, int n, std::span<const float* const> cols) {
  // With no columns or no rows, returns false before any prompt.
  if (ncol < 1 || n < 1) return false;
  // The message names the dropped range, from maxdumpcol+1 through ncol.
  if (ncol > maxdumpcol) diag("**DUMP1D: skipping columns", maxdumpcol + 1, "-", ncol);
  int nw = ncol;
  if (nw > maxdumpcol) nw = maxdumpcol;
  // A second cap comes from the number of pointers supplied, and it prints no message: dump1d3
  // called with ncol 5 writes 3 columns.
  if (nw > static_cast<int>(cols.size())) nw = static_cast<int>(cols.size());

  std::string text;
  // This is only a size estimate (a leading space, 15 characters per field and a newline for each
  // row); a wider field just makes the string grow.
  text.reserve(static_cast<std::size_t>(n) * (1 + 15 * static_cast<std::size_t>(nw) + 1));
  for (int i = 0; i < n; ++i) {
    std::string line = " ";
    // Row i reads element i of every written column, so each of the first nw pointers must hold at
    // least n values.
    for (int c = 0; c < nw; ++c) line += field_real(cols[static_cast<std::size_t>(c)][i]);
    text += trimmed(line);
    text += '\n';
  }

  std::string name(file);
  for (;;) {
    // An empty name, whether passed in or cleared after a failed open, is asked for with a prompt.
    if (len1(name) == 0) name = inqfile("Output filename :");
    // An empty answer or NONE returns false, and no file is written.
    if (len1(name) == 0 || is_none(name)) return false;
    std::string path;
    int err = 0;
    const Written w = write_openfile(dumpunit, name, "FORMATTED", text, path, err);
    if (w == Written::open_failed) {
      diag("**DUMP1D: error opening file ", name);
      print_reason(err);
      // Clearing the name makes the next pass prompt for a new name instead of retrying the one
      // that failed.
      name.clear();
      continue;
    }
    // Printed once the file is open, so it comes before both the write-failure report and the
    // success report.
    say("File open ", name);
    if (w == Written::write_failed) {
      diag("**DUMP1D: error writing to file ", name);
      print_reason(err);
      // A failed write is reported as 0 rows of n, whatever part of the text was handed over.
      say("Dump columns:", nw, " rows:", 0, " of", n);
      return false;
    }
    say("Dump columns:", nw, " rows:", n, " of", n);
    return true;
  }
}

// Each numbered wrapper puts its pointers into a local array that converts to the span. ncol still
// decides the column count, capped by the number of pointers the wrapper takes.
bool dump1d1(std::string_view file, int ncol, int n, const float* c1) {
  const float* c[] = {c1};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d2(std::string_view file, int ncol, int n, const float* c1, const float* c2) {
  const float* c[] = {c1, c2};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d3(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3) {
  const float* c[] = {c1, c2, c3};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d4(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4) {
  const float* c[] = {c1, c2, c3, c4};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d5(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5) {
  const float* c[] = {c1, c2, c3, c4, c5};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d6(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6) {
  const float* c[] = {c1, c2, c3, c4, c5, c6};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d7(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6, const float* c7) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d8(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
             const float* c8) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d9(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
             const float* c8, const float* c9) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d10(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d11(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d12(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d13(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d14(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d15(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d16(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d17(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17) {
  const float* c[] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d18(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17, const float* c18) {
  const float* c[] = {c1,  c2,  c3,  c4,  c5,  c6,  c7,  c8,  c9,
                      c10, c11, c12, c13, c14, c15, c16, c17, c18};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d19(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17, const float* c18, const float* c19) {
  const float* c[] = {c1,  c2,  c3,  c4,  c5,  c6,  c7,  c8,  c9, c10,
                      c11, c12, c13, c14, c15, c16, c17, c18, c19};
  return dump1d_columns(file, ncol, n, c);
}
bool dump1d20(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17, const float* c18, const float* c19,
              const float* c20) {
  const float* c[] = {c1,  c2,  c3,  c4,  c5,  c6,  c7,  c8,  c9,  c10,
                      c11, c12, c13, c14, c15, c16, c17, c18, c19, c20};
  return dump1d_columns(file, ncol, n, c);
}
// Takes all twenty pointers. Only the first min(ncol, maxdumpcol) are read, so the pointers past
// ncol are never dereferenced.
bool dump1d(std::string_view file, int ncol, int n, const float* c1, const float* c2,
            const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
            const float* c8, const float* c9, const float* c10, const float* c11, const float* c12,
            const float* c13, const float* c14, const float* c15, const float* c16,
            const float* c17, const float* c18, const float* c19, const float* c20) {
  const float* c[] = {c1,  c2,  c3,  c4,  c5,  c6,  c7,  c8,  c9,  c10,
                      c11, c12, c13, c14, c15, c16, c17, c18, c19, c20};
  return dump1d_columns(file, ncol, n, c);
}

// Validates the sizes and prompts for the file name at most once, with no retry after an open
// failure. Builds the full byte image: a header record, the x record, the y record, then one
// record per image. Returns true only when write_openfile reports ok.
bool dump2d_images(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
                   std::span<const float* const> imgs) {
  // A record's length must fit its 4-byte marker.
  const long long npix = static_cast<long long>(nx) * ny;
  // The product is formed in long long, so it cannot overflow int before the test. For example,
  // 30000 by 20000 pixels needs 2.4e9 bytes, which is over INT32_MAX, so it is refused.
  if (nimg < 1 || nx < 1 || ny < 1 || 4 * npix > INT32_MAX) {
    diag("** Invalid dimensions", nimg, nx, ny);
    diag("** DUMP2D aborted.");
    return false;
  }
  // Extra images are dropped with a message. The count is then capped again by the pointers
  // supplied, with no message: dump2d1 passes one.
  if (nimg > maxdumpimg) {
    diag("** Too many images", nimg, maxdumpimg);
    nimg = maxdumpimg;
  }
  if (nimg > static_cast<int>(imgs.size())) nimg = static_cast<int>(imgs.size());

  std::string name(file);
  if (len1(name) == 0) name = inqfile("Output file for 2D data ?");
  // NONE returns false quietly, while an empty answer to the prompt prints the abort message.
  if (is_none(name)) return false;
  if (len1(name) == 0) {
    diag("** DUMP2D aborted.");
    return false;
  }

  std::string bytes;
  // Exact size: 8 marker bytes for each of the 3 + nimg records, 12 for the header payload and 4
  // per value. For example, nx 10, ny 5 and one image give 32 + 12 + 4*(10+5+50) = 304.
  bytes.reserve(static_cast<std::size_t>(8 * (3 + nimg) + 12 + 4 * (nx + ny + nimg * npix)));
  // Header record: the length 12, then nx, ny and nimg as 4-byte integers, then 12 again.
  put_int(bytes, 12);
  put_int(bytes, static_cast<std::uint32_t>(nx));
  put_int(bytes, static_cast<std::uint32_t>(ny));
  put_int(bytes, static_cast<std::uint32_t>(nimg));
  put_int(bytes, 12);
  put_record(bytes, x, nx);
  put_record(bytes, y, ny);
  // Each image record holds nx*ny values, written in the order the caller stored the pixels.
  for (int j = 0; j < nimg; ++j) put_record(bytes, imgs[static_cast<std::size_t>(j)], npix);

  std::string path;
  int err = 0;
  // The mode string is UNFORMATTED here, where dump1d_columns passes FORMATTED; err holds the
  // reason code that print_reason shows.
  const Written w = write_openfile(dumpunit, name, "UNFORMATTED", bytes, path, err);
  if (w == Written::ok) return true;
  // An open failure ends the dump just as a write failure does, with no second prompt.
  diag(w == Written::open_failed ? "** Error on file open." : "** Error on file write.");
  print_reason(err);
  diag("** DUMP2D aborted.");
  return false;
}

// Same pattern as the dump1d wrappers: the pointers become the span, and nimg is capped by how
// many pointers were passed.
bool dump2d1(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1) {
  const float* img[] = {img1};
  return dump2d_images(file, nimg, nx, ny, x, y, img);
}
bool dump2d2(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2) {
  const float* img[] = {img1, img2};
  return dump2d_images(file, nimg, nx, ny, x, y, img);
}
bool dump2d3(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2, const float* img3) {
  const float* img[] = {img1, img2, img3};
  return dump2d_images(file, nimg, nx, ny, x, y, img);
}
bool dump2d4(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2, const float* img3, const float* img4) {
  const float* img[] = {img1, img2, img3, img4};
  return dump2d_images(file, nimg, nx, ny, x, y, img);
}
bool dump2d5(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2, const float* img3, const float* img4,
             const float* img5) {
  const float* img[] = {img1, img2, img3, img4, img5};
  return dump2d_images(file, nimg, nx, ny, x, y, img);
}
// Takes all five image pointers; only the first min(nimg, maxdumpimg) are read.
bool dump2d(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
            const float* img1, const float* img2, const float* img3, const float* img4,
            const float* img5) {
  const float* img[] = {img1, img2, img3, img4, img5};
  return dump2d_images(file, nimg, nx, ny, x, y, img);
}

}  // namespace zolka
