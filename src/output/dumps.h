// Column and image dumps, for the analyses that leave curves and images on
// disk (detection probability against orbit radius, the u-q grid).
//
// dump1d writes up to ten real columns as a text table: one line per row,
// one blank, then each value in its 15-character field (file_numbers.h),
// trailing blanks removed. Entry points dump1d1 .. dump1d20 take that many
// columns, dump1d takes twenty; NCOL says how many to write, and only the
// first ten are ever written.
//
// dump2d writes axis vectors and up to five images as a binary file of
// records. Every record is framed by its length in bytes, a 4-byte
// little-endian integer, before and after it; integers are 4-byte and reals
// 4-byte IEEE singles, little-endian:
//   1      NX, NY, NIMG
//   2      X(1 .. NX)
//   3      Y(1 .. NY)
//   3 + j  image j, NX x NY reals with the x index fastest, j = 1 .. NIMG
// Entry points dump2d1 .. dump2d5 take that many images, dump2d takes five.
//
// Columns, axes and images are plain arrays of their values (element 1
// first); a file name that is blank is asked for. Both write the file whole
// or not at all, and return true when it was written.
#pragma once

#include <span>
#include <string_view>

namespace zolka {

constexpr int maxdumpcol = 10;  // columns a column dump writes at most
constexpr int maxdumpimg = 5;   // images an image dump writes at most

// The column dump over a list of columns. With ncol < 1 or n < 1 nothing
// happens; ncol above ten prints "**DUMP1D: skipping columns 11- ncol". A
// blank file asks " Output filename : "; a blank reply or "NONE" (any case)
// writes nothing. A file that cannot be created prints the openfile
// failure, "**DUMP1D: error opening file " and the name, and asks again; a
// failed write prints "**DUMP1D: error writing to file ". Ends with
// "Dump columns: ncol rows: written of n".
bool dump1d_columns(std::string_view file, int ncol, int n, std::span<const float* const> cols);

bool dump1d1(std::string_view file, int ncol, int n, const float* c1);
bool dump1d2(std::string_view file, int ncol, int n, const float* c1, const float* c2);
bool dump1d3(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3);
bool dump1d4(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4);
bool dump1d5(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5);
bool dump1d6(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6);
bool dump1d7(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6, const float* c7);
bool dump1d8(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
             const float* c8);
bool dump1d9(std::string_view file, int ncol, int n, const float* c1, const float* c2,
             const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
             const float* c8, const float* c9);
bool dump1d10(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10);
bool dump1d11(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11);
bool dump1d12(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12);
bool dump1d13(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13);
bool dump1d14(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14);
bool dump1d15(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15);
bool dump1d16(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16);
bool dump1d17(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17);
bool dump1d18(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17, const float* c18);
bool dump1d19(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17, const float* c18, const float* c19);
bool dump1d20(std::string_view file, int ncol, int n, const float* c1, const float* c2,
              const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
              const float* c8, const float* c9, const float* c10, const float* c11,
              const float* c12, const float* c13, const float* c14, const float* c15,
              const float* c16, const float* c17, const float* c18, const float* c19,
              const float* c20);
bool dump1d(std::string_view file, int ncol, int n, const float* c1, const float* c2,
            const float* c3, const float* c4, const float* c5, const float* c6, const float* c7,
            const float* c8, const float* c9, const float* c10, const float* c11, const float* c12,
            const float* c13, const float* c14, const float* c15, const float* c16,
            const float* c17, const float* c18, const float* c19, const float* c20);

// The image dump over a list of images. nimg, nx or ny below 1 (or an image
// of 2^31 bytes or more) prints "** Invalid dimensions" and "** DUMP2D
// aborted."; nimg above five prints "** Too many images" and writes five. A
// blank file asks " Output file for 2D data ? " (a blank reply writes
// nothing); a file or reply "NONE" (any case) writes nothing either. Failures print "** Error on
// file open." or "** Error on file write." and "** DUMP2D aborted.".
bool dump2d_images(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
                   std::span<const float* const> imgs);

bool dump2d1(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1);
bool dump2d2(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2);
bool dump2d3(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2, const float* img3);
bool dump2d4(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2, const float* img3, const float* img4);
bool dump2d5(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
             const float* img1, const float* img2, const float* img3, const float* img4,
             const float* img5);
bool dump2d(std::string_view file, int nimg, int nx, int ny, const float* x, const float* y,
            const float* img1, const float* img2, const float* img3, const float* img4,
            const float* img5);

}  // namespace zolka
