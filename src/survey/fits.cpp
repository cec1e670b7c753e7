/*
 * Writes FITS images and binary tables through cfitsio so that the target path only ever holds a
 * finished file. Each writer reserves a temporary name beside the target with temp_beside and has
 * cfitsio overwrite it. It then writes the header cards and the data, passing one status value
 * through every call, and hands the result to finish. finish closes the file and renames it over
 * the target, or deletes it. cfitsio routines return at once when given a nonzero status, so the
 * first error is kept and reported once at the end.
 */
#include "survey/fits.h"

#include <fitsio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/tempfiles.h"

namespace zolka::survey {

namespace {

// Turns a cfitsio status code into its short text, in a buffer of the size cfitsio fills.
std::string fits_error(int status) {
  char text[FLEN_STATUS] = {};
  fits_get_errstatus(status, text);
  return text;
}

// A fresh temporary name beside path, held so that an interrupt removes it.
bool temp_beside(const std::string& path, std::string& tmp, std::string& why) {
  std::string pattern = path + ".tmpXXXXXX";
  // mkstemp replaces the trailing XXXXXX in place and creates the file, so the name is unique and
  // sits in path's folder, which keeps the later rename within one file system.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    why = "cannot create a file beside " + path;
    return false;
  }
  // Only the name is kept; cfitsio reopens the file by that name.
  close(fd);
  hold_tempfile(pattern);
  tmp = pattern;
  return true;
}

// Adds or updates each card in the current HDU; because status is shared, cards after a failure
// are skipped, and the result covers every earlier call too.
bool write_cards(fitsfile* f, const std::vector<Card>& cards, int& status) {
  for (const Card& c : cards) {
    if (c.is_number) {
      double v = c.number;
      fits_update_key(f, TDOUBLE, c.key.c_str(), &v, c.comment.c_str(), &status);
    } else {
      fits_update_key_str(f, c.key.c_str(), c.text.c_str(), c.comment.c_str(), &status);
    }
  }
  return status == 0;
}

// Closes the file and puts it in place of path, or removes it.
bool finish(fitsfile* f, int status, const std::string& tmp, const std::string& path,
            std::string& why) {
  // The close gets its own status so that it runs even after an earlier error; its error counts
  // only when nothing failed before.
  int closing = 0;
  if (f) fits_close_file(f, &closing);
  if (status == 0) status = closing;
  if (status == 0 && std::rename(tmp.c_str(), path.c_str()) == 0) {
    release_tempfile(tmp);
    return true;
  }
  if (status != 0)
    why = "FITS error: " + fits_error(status);
  else
    why = "cannot rename " + tmp + " to " + path;
  // On any failure the temporary file is deleted, so no partial file is left beside path.
  std::remove(tmp.c_str());
  release_tempfile(tmp);
  return false;
}

}  // namespace

Card card(const std::string& key, double v, const std::string& comment) {
  return Card{key, "", v, true, comment};
}
Card card(const std::string& key, const std::string& v, const std::string& comment) {
  return Card{key, v, 0, false, comment};
}

bool write_fits_image(const std::string& path, const Image& im, std::string& why) {
  std::string tmp;
  if (!temp_beside(path, tmp, why)) return false;
  fitsfile* f = nullptr;
  int status = 0;
  const std::string name = "!" + tmp;  // "!": replace the empty temporary file
  fits_create_file(&f, name.c_str(), &status);
  // NAXIS1 is n1, the fastest index, matching Image's layout.
  long axes[2] = {im.n1, im.n2};
  fits_create_img(f, FLOAT_IMG, 2, axes, &status);
  const Card coords[] = {card("CTYPE1", im.type1, "first axis"),
                         card("CUNIT1", im.unit1, ""),
                         card("CRPIX1", 1.0, "reference pixel"),
                         card("CRVAL1", im.first1, "value at CRPIX1"),
                         card("CDELT1", im.step1, "step per pixel"),
                         card("CTYPE2", im.type2, "second axis"),
                         card("CUNIT2", im.unit2, ""),
                         card("CRPIX2", 1.0, "reference pixel"),
                         card("CRVAL2", im.first2, "value at CRPIX2"),
                         card("CDELT2", im.step2, "step per pixel")};
  // CRPIX is 1, so pixel p has the value first + (p - 1) * step: with first1 = -2 and step1 =
  // 0.01, pixel 101 is at -1.
  write_cards(f, std::vector<Card>(std::begin(coords), std::end(coords)), status);
  write_cards(f, im.cards, status);
  // The product is taken in long so that a large map does not overflow int.
  const long n = static_cast<long>(im.n1) * im.n2;
  fits_write_img(f, TFLOAT, 1, n, const_cast<float*>(im.values), &status);
  return finish(f, status, tmp, path, why);
}

bool write_fits_table(const std::string& path, const Table& t, std::string& why) {
  std::string tmp;
  if (!temp_beside(path, tmp, why)) return false;
  fitsfile* f = nullptr;
  int status = 0;
  const std::string name = "!" + tmp;
  fits_create_file(&f, name.c_str(), &status);
  const int ncol = static_cast<int>(t.names.size());
  // Every column holds a single double per row.
  std::vector<std::string> forms(ncol, "1D");
  std::vector<char*> ttype, tform, tunit;
  for (int c = 0; c < ncol; ++c) {
    ttype.push_back(const_cast<char*>(t.names[c].c_str()));
    tform.push_back(const_cast<char*>(forms[c].c_str()));
    tunit.push_back(const_cast<char*>(t.units[c].c_str()));
  }
  // The row count comes from the first column alone; with no columns the table has zero rows.
  const long nrow = t.columns.empty() ? 0 : static_cast<long>(t.columns[0].size());
  fits_create_tbl(f, BINARY_TBL, nrow, ncol, ttype.data(), tform.data(), tunit.data(),
                  t.extname.c_str(), &status);
  write_cards(f, t.cards, status);
  // cfitsio numbers columns from 1, and each column is written from row 1, element 1.
  for (int c = 0; c < ncol && status == 0; ++c)
    fits_write_col(f, TDOUBLE, c + 1, 1, 1, nrow, const_cast<double*>(t.columns[c].data()),
                   &status);
  return finish(f, status, tmp, path, why);
}

}  // namespace zolka::survey
