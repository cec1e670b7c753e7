// FITS files of a survey (cfitsio): a task's u,a map as an image and the
// gathered sensitivity as a binary table. Both are written whole or not at
// all: to a temporary name in the target's folder, then renamed.
#pragma once

#include <string>
#include <vector>

namespace zolka::survey {

// A header card: keyword (at most 8 characters), value and comment. A value
// is written as a number when is_number, else as a string.
struct Card {
  std::string key;
  std::string text;
  double number = 0;
  bool is_number = false;
  std::string comment;
};
Card card(const std::string& key, double v, const std::string& comment);
Card card(const std::string& key, const std::string& v, const std::string& comment);

// An image of n1 x n2 single-precision values, first index fastest (FITS
// order), with the axes given by the linear world coordinates
// value = first + (pixel - 1) * step and names in CTYPE1/2 and CUNIT1/2.
struct Image {
  int n1 = 0, n2 = 0;
  const float* values = nullptr;
  std::string type1, unit1, type2, unit2;
  double first1 = 0, step1 = 0, first2 = 0, step2 = 0;
  std::vector<Card> cards;
};
bool write_fits_image(const std::string& path, const Image& image, std::string& why);

// A binary table of double-precision columns of equal length.
struct Table {
  std::string extname;
  std::vector<std::string> names;
  std::vector<std::string> units;
  std::vector<std::vector<double>> columns;
  std::vector<Card> cards;
};
bool write_fits_table(const std::string& path, const Table& table, std::string& why);

}  // namespace zolka::survey
