// A reader of the chi-square map files, written from the file layout: eight
// header lines, the two axes, the listed points, then the parameter block.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "output/parameter_reader.h"
#include "support/support.h"

namespace zolka::test {

struct MapPoint {
  int i = 0, k = 0;
  double delta = 0;
};

struct MapFile {
  std::string kind;
  double chi2ref = 0, q = 0;
  int nfit = 0, ntweak = 0, ndof = 0, n1 = 0, n2 = 0;
  std::vector<double> axis1, axis2;
  std::vector<MapPoint> points;
  ParameterFile params;
};

// The value after a keyword at the start of a line (after its one blank).
inline double keyed(const std::string& line, const std::string& key) {
  EXPECT_EQ(line.rfind(" " + key, 0), 0u) << "expected " << key << " in '" << line << "'";
  return std::strtod(line.c_str() + key.size() + 1, nullptr);
}

inline MapFile read_map(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  MapFile m;
  if (lines.size() < 8) {
    ADD_FAILURE() << "map file of " << lines.size() << " lines";
    return m;
  }
  const std::string& h = lines[0];
  EXPECT_EQ(h.rfind(" DELTACHI2(", 0), 0u) << h;
  m.kind = h.substr(11, h.find(')') - 11);
  m.chi2ref = keyed(lines[1], "CHI2REF");
  m.q = keyed(lines[2], "MAPQ");
  m.nfit = static_cast<int>(keyed(lines[3], "MAPFIT"));
  m.ntweak = static_cast<int>(keyed(lines[4], "MAPTWEAK"));
  m.ndof = static_cast<int>(keyed(lines[5], "MAPDOF"));
  m.n1 = static_cast<int>(keyed(lines[6], "MAPAXIS1"));
  m.n2 = static_cast<int>(keyed(lines[7], "MAPAXIS2"));
  std::size_t at = 8;
  auto axis = [&](int n, std::vector<double>& v) {
    for (int j = 1; j <= n && at < lines.size(); ++j, ++at) {
      std::istringstream s(lines[at]);
      int idx = 0;
      double x = 0;
      s >> idx >> x;
      EXPECT_EQ(idx, j) << lines[at];
      v.push_back(x);
    }
  };
  axis(m.n1, m.axis1);
  axis(m.n2, m.axis2);
  // Points up to and including the last grid point.
  while (at < lines.size()) {
    std::istringstream s(lines[at++]);
    MapPoint p;
    if (!(s >> p.i >> p.k >> p.delta)) {
      ADD_FAILURE() << "bad point line '" << lines[at - 1] << "'";
      return m;
    }
    m.points.push_back(p);
    if (p.i == m.n1 && p.k == m.n2) break;
  }
  m.params = read_parameters(lines, at);
  return m;
}

}  // namespace zolka::test
