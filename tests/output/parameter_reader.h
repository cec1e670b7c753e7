// A reader of the parameter block (the parameter file, and the end of every
// map file), written from the file's keyword table: each line is one blank,
// a keyword, then its value; text keywords are followed by one blank and the
// text. Numbers are read with the C library, whatever their layout.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/support.h"

namespace zolka::test {

struct ParameterBlock {
  std::map<std::string, std::string> text;
  std::map<std::string, double> num;
};

struct ParameterFile : ParameterBlock {
  std::vector<ParameterBlock> sites;
};

// Keywords in the order of the table; "" marks an empty line, a trailing
// blank a text value.
inline const std::vector<std::string>& header_keywords() {
  static const std::vector<std::string> k = {"EVENT ",  "ALIAS ", "",        "FITCODE ZOLKA",
                                             "MODEL ",  "T0",     "SIG(T0)", "TE",
                                             "SIG(TE)", "U0",     "SIG(u0)", "A0",
                                             "SIG(A0)", "I0",     "SIG(I0)", "B0",
                                             "SIG(B0)", "",       "PMAX",    "",
                                             "NPFIT",   "CHI2_4", "CHI2_5",  "CHI2_6",
                                             "CHI2_7",  "",       "INLIST ", "NDATA",
                                             "NSITE"};
  return k;
}
inline const std::vector<std::string>& site_keywords() {
  static const std::vector<std::string> k = {"",     "SITE ",   "GLAT", "GLON",  "ELEV",
                                             "DIAM", "LCFILE ", "NDAT", "FS",    "FB",
                                             "APIV", "SYSERR",  "SIG0", "ERBSCL"};
  return k;
}

// Reads one line against its keyword; false (after a test failure) when it
// does not match.
inline bool read_keyword_line(const std::string& line, const std::string& key, ParameterBlock& b) {
  if (key.empty()) {
    EXPECT_EQ(line, "") << "expected an empty line";
    return line.empty();
  }
  if (line.rfind(" " + key, 0) != 0) {
    ADD_FAILURE() << "expected keyword '" << key << "' in line '" << line << "'";
    return false;
  }
  const std::string rest = line.substr(key.size() + 1);
  if (key.back() == ' ') {
    b.text[key.substr(0, key.size() - 1)] = rest;
  } else if (key.find(' ') == std::string::npos) {
    char* end = nullptr;
    b.num[key] = std::strtod(rest.c_str(), &end);
    EXPECT_NE(end, rest.c_str()) << "no number after " << key << " in '" << line << "'";
  }
  return true;
}

// Keywords that follow a given one only in some files: the planet after
// SIG(B0) when the model has one, the source radius after that for a finite
// source, and a site's limb darkening after its ERBSCL when it is not 0.
inline const std::vector<std::string>& optional_after(const std::string& key) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> model = {"QPL", "XPL", "YPL", "RHO", "SIG(RHO)"};
  static const std::vector<std::string> site = {"LD"};
  return key == "SIG(B0)" ? model : key == "ERBSCL" ? site : none;
}

// Reads those of the optional keywords after key that are there, in order.
inline void read_optional(const std::vector<std::string>& lines, std::size_t& at,
                          const std::string& key, ParameterBlock& b) {
  for (const std::string& k : optional_after(key))
    if (at < lines.size() && lines[at].rfind(" " + k + " ", 0) == 0)
      read_keyword_line(lines[at++], k, b);
}

// Reads a parameter block from the lines [from, end) of text.
inline ParameterFile read_parameters(const std::vector<std::string>& lines, std::size_t from = 0) {
  ParameterFile p;
  std::size_t at = from;
  for (const std::string& key : header_keywords()) {
    if (at >= lines.size()) {
      ADD_FAILURE() << "parameter block ends before " << key;
      return p;
    }
    if (!read_keyword_line(lines[at++], key, p)) return p;
    read_optional(lines, at, key, p);
  }
  const int nsite = static_cast<int>(p.num["NSITE"]);
  for (int l = 0; l < nsite; ++l) {
    ParameterBlock b;
    for (const std::string& key : site_keywords()) {
      if (at >= lines.size()) {
        ADD_FAILURE() << "site block " << l + 1 << " ends before " << key;
        return p;
      }
      if (!read_keyword_line(lines[at++], key, b)) return p;
      read_optional(lines, at, key, b);
    }
    p.sites.push_back(b);
  }
  EXPECT_EQ(at, lines.size()) << "lines after the last site";
  return p;
}

inline ParameterFile read_parameters(const std::string& text) {
  return read_parameters(lines_of(text));
}

}  // namespace zolka::test
