// The images of the latest single- or binary-lens evaluation.
#pragma once

#include <array>
#include <complex>

#include "core/array1.h"

namespace zolka {

constexpr int maximage = 2048;  // capacity of the image list

struct ImageList {
  int nimage = 0;               // number of valid entries
  Arr1<float, maximage> x_i;    // image x, Einstein radii, origin at the lens star
  Arr1<float, maximage> y_i;    // image y, Einstein radii
  Arr1<float, maximage> a_i;    // unsigned magnification of each image
  Arr1<float, maximage> err_i;  // lens-equation residual of each image (binary lens only)

  float qclose = 0;  // mass ratio at imclose's previous call
  float rclose = 0;  // sqrt(qclose): the planet's Einstein radius, Einstein radii

  // lens2's warm start: the roots of its previous call, kept per thread.
  bool warmroots = true;  // lens2 may start from the previous call's roots (false: always cold)
  bool warmok = false;    // warmz holds the roots of a call with the lens below
  float warmxp = 0;       // planet x of that call, Einstein radii
  float warmyp = 0;       // planet y of that call, Einstein radii
  float warmq = 0;        // mass ratio of that call
  float warmxs = 0;       // source x of that call, Einstein radii
  float warmys = 0;       // source y of that call, Einstein radii
  std::array<std::complex<double>, 5> warmz{};  // its five roots, binary frame
  long long nwarm = 0;                          // warm starts tried
  long long nwarmfail = 0;  // warm starts that failed the checks and ran the cold search
};

}  // namespace zolka
