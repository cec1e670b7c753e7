#include "lens/finite_contour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/state.h"
#include "lens/binary_lens.h"
#include "numeric/quadrature.h"

namespace zolka {

namespace {

constexpr double dpi = 3.14159265358979323846;
constexpr double dtwopi = 2 * dpi;
constexpr double imagetol = 1e-10;    // largest residual of a 4th and 5th image
constexpr int lensnewton = 2;         // Newton steps on the lens equation per root
constexpr double polishreach = 1e-3;  // roots with larger residuals are left as they are
constexpr double rounding = 1e-12;    // relative residual of an image that takes no further step
constexpr int newtonit = 20;          // Newton steps a warm root may take
constexpr double distinct = 1e-9;     // warm roots closer than this (relative) count as one
constexpr double vieta = 1e-8;        // allowed relative error of the warm roots' sum
constexpr double lastnewton = 1e-8;   // relative residual of a followed image that takes its
                                      // last step unchecked
constexpr int follownewton = 8;       // Newton steps a followed image may take
constexpr double spurious = 1e-5;     // lens-equation residual below which a deflated root may be
                                      // an image (the limb point is then solved afresh)
constexpr double vieta_min = 1e-2;    // images' product below which the other two roots come
                                      // from dividing the polynomial by the images
constexpr int nstart = 16;            // limb points a contour starts with
constexpr int nstartsure = 128;       // ... and the sure method
// ... and a darkened disk's limb, traced at a loose tolerance for the image
// plane's geometry only (the plane's own area is the uniform part). Over the
// benchmark's darkened track across the planetary caustic at rho = 1e-2 its
// 243 contour disks took 20.1 limb points each (22.9 from 16) and the plane
// 3 % more forward maps, and 1 failed the plane (4 on limbs from 16, each
// tracing its limb again at the full tolerance): the track 6 % faster.
// Over the 3141 scan disks the time and the served values' errors were as
// from 16, 9 fewer limbs traced again; from 8 or 10 the plane's forward maps
// took what the limb saved.
constexpr int nstartgeometry = 12;
constexpr int maxnode = 4096;       // limb points a contour may take
constexpr int maxnodesure = 16384;  // ... and the sure method
constexpr double minarc = 1e-9;     // arcs shorter than this (radians) are not split
constexpr double bad =
    std::numeric_limits<double>::infinity();  // error of an arc that cannot be formed
constexpr double joinerr = 3;                 // error estimate of a join, times its parabola's area
constexpr double joinsize = 0.1;  // ... plus this times the bound on that area from the sizes
// An arc's pair separation predicted to dip below this fraction of its lower
// end (grazes()) may hide a pair; arcs shorter than graze_minarc (radians) are
// not checked so.
constexpr double graze_fraction = 0.3;
constexpr double graze_minarc = 1e-4;
// An image whose speed changes along an arc by more than this times its
// chord moves as beside a critical point (its path's Hermite series may not
// converge). At 0.3 the contours took 11 % more limb points over the
// benchmark's tracks and disks on the caustic for the same worst error.
constexpr double stretch = 0.5;
constexpr double stretched_part = 0.3;  // of the quintic's addition that such an arc's error takes
// Where an arc whose join holds most of its error is split, as a fraction of
// the angle from the pair's node to the predicted critical point (arc()).
// Over the 3141 scan disks (limbs across folds and cusps, rho 1e-4 to 1e-2)
// the uniform contours took 154664 limb points splitting at the middle,
// 132120 with 0.7 (134147 with 0.6, 131684 with 0.8, 177020 with 0.3: the
// arc on the pair's side then needs splits of its own), their worst error
// 2.1e-5 against 2.4e-5 and p99 3.6e-6 against 1.0e-5.
constexpr double joincut = 0.7;

// 1/w without the library's scaled complex division (w is far from 0 and
// infinity here: a root's distance from a mass).
inline cplx inverse(cplx w) {
  const double n = std::norm(w);
  return {w.real() / n, -w.imag() / n};
}

// The principal square root without the library's scaling (hypot): w is a
// discriminant of roots of size about 1 here.
inline cplx principal_sqrt(cplx w) {
  const double m = std::sqrt(std::norm(w));
  const double re = std::sqrt(0.5 * (m + std::fabs(w.real())));
  if (re == 0) return 0;
  const double other = w.imag() / (2 * re);
  return w.real() >= 0 ? cplx(re, other) : cplx(std::fabs(other), std::copysign(re, w.imag()));
}

inline double cross(cplx a, cplx b) {  // Im(conj(a) b)
  return a.real() * b.imag() - a.imag() * b.real();
}

// Bits set in a mask of the five roots (the library's popcount is a call
// where the processor's instruction is not assumed).
inline int count5(unsigned m) {
  constexpr unsigned char table[32] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                       1, 2, 2, 3, 2, 3, 3, 4, 2, 3, 3, 4, 3, 4, 4, 5};
  return table[m & 31u];
}

// exp(i psi) of a contour's starting limb points, psi = 2 pi k/n (formed
// once: the sine and cosine were a twentieth of a rho 1e-2 track's time).
template <int n>
struct StartDirs {
  cplx dir[n];
  StartDirs() {
    for (int k = 0; k < n; ++k) dir[k] = std::polar(1.0, (dtwopi / n) * k);
  }
};

// Newton's method on the quintic from x until the step is below 1e-6
// (relative); false when it has not converged in newtonit steps.
bool newton(const cplx* c, cplx& x) {
  for (int iter = 0; iter < newtonit; ++iter) {
    cplx p = c[5];
    cplx dp = 0;
    for (int j = 4; j >= 0; --j) {
      dp = x * dp + p;
      p = x * p + c[j];
    }
    const double n = std::norm(dp);
    if (!(n > 0)) return std::norm(p) == 0;
    const cplx dx = p * std::conj(dp) / n;
    x -= dx;
    // Converging quadratically, a step of 1e-6 leaves an error near 1e-12;
    // the lens-equation steps of images() take the images on to rounding.
    if (std::norm(dx) <= 1e-12 * (1 + std::norm(x))) return true;
  }
  return false;
}

// Polishes the roots of a nearby source on the new polynomial, and checks that
// together they are its five roots.
bool polish(const cplx* c, cplx* z) {
  for (int k = 0; k < 5; ++k)
    if (!newton(c, z[k])) return false;
  // Norms, not moduli: hypot is slow and these are only comparisons.
  double scale2 = 0;
  for (int k = 0; k < 5; ++k) scale2 = std::max(scale2, std::norm(z[k]));
  const double scale = std::sqrt(scale2);
  const double tiny2 = (distinct * (1 + scale)) * (distinct * (1 + scale));
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      if (std::norm(z[i] - z[j]) <= tiny2) return false;
  const cplx sum = z[0] + z[1] + z[2] + z[3] + z[4];
  const cplx want = -c[4] / c[5];
  const double lim = vieta * (1 + std::sqrt(std::norm(want))) * (1 + scale);
  return std::norm(sum - want) <= lim * lim;
}

// Roots, image flags, signed magnifications and E = sum m_i/(conj(z) - z_i)^2
// of a source at zeta.
void images(const BinaryFrame& b, cplx zeta, cplx* z, bool warm, int& img, double* mu, cplx* e,
            cplx* w) {
  cplx c[6];
  lens_polynomial(b.m1, b.m2, b.z1, zeta, c);
  if (!warm || !polish(c, z)) dzroots(c, 5, z, true);
  double res[5];
  for (int k = 0; k < 5; ++k) {
    // Residual F = z - sum m_i/(conj(z) - z_i) - zeta of the lens equation
    // itself. The polynomial's roots near a mass of small q carry its
    // rounding magnified; Newton steps on the lens equation,
    //   dz = (-F + E conj(F))/(1 - |E|^2),
    // bring an image to rounding, while a spurious root, which solves no
    // lens equation, keeps its residual.
    // (Residuals compared as squared moduli.)
    cplx zk = z[k];
    double best = 0;
    for (int step = 0; step <= lensnewton; ++step) {
      const cplx zc = std::conj(zk);
      const cplx w1 = inverse(zc - b.z1);
      const cplx w2 = inverse(zc - b.z2);
      const cplx f = zk - b.m1 * w1 - b.m2 * w2 - zeta;
      const cplx ek = b.m1 * w1 * w1 + b.m2 * w2 * w2;
      const double r = std::norm(f);
      if (step > 0 && !(r < best)) break;
      z[k] = zk;
      best = r;
      e[k] = ek;
      w[2 * k] = w1;
      w[2 * k + 1] = w2;
      // A residual at rounding needs no step (most images, polished warm).
      if (r <= rounding * rounding * (1 + std::norm(zk)) || r > polishreach * polishreach) break;
      const double det = 1 - std::norm(ek);
      zk -= (f - ek * std::conj(f)) / det;
    }
    res[k] = best;
    mu[k] = 1 / (1 - std::norm(e[k]));
  }
  // The three smallest residuals are images; the other two are when both are small.
  int order[5] = {0, 1, 2, 3, 4};
  std::sort(order, order + 5, [&](int i, int j) { return res[i] < res[j]; });
  img = (1 << order[0]) | (1 << order[1]) | (1 << order[2]);
  if (res[order[3]] < imagetol * imagetol && res[order[4]] < imagetol * imagetol) img = 31;
}

// Images of a source at zeta from those of a nearby source: z holds all five
// roots there (moved towards zeta), img and par its image and parity bits.
// Each image is followed by Newton's method on the lens equation,
//   dz = (-F + E conj(F))/(1 - |E|^2),
// to a residual at rounding. That stands for the polynomial when no image
// pair appears or vanishes between the two sources: every followed image must
// converge, keep its parity and stay apart from the others, and with three
// images the two other roots of the quintic (the quadratic left by dividing
// out the three images) must be far from solving the lens equation, or
// where they nearly solve it (a pair appeared) converge to two more images of
// opposite parity. Five distinct images are all there are. Of five images,
// two of opposite parity that do not converge (or converge with the other
// parity) are a pair that vanished: the three others are then tested as
// three images are, and img loses the two. Otherwise the limb point needs
// the polynomial, and z is a warm start for it: the five roots when only the
// other two roots failed the test, what follow() left of them (undefined)
// when an image was lost.
enum class Followed { ok, roots, lost };

Followed follow(const BinaryFrame& b, cplx zeta, cplx* z, int& img, int par, double* mu, cplx* e,
                cplx* w) {
  if (img != 31 && count5(static_cast<unsigned>(img)) != 3) return Followed::lost;
  int gone = 0;  // images that did not converge with their parity
  double scale2 = 0;
  // The images' Newton steps side by side, a step of each in turn (each
  // step waits on its divisions, the images' steps not on each other's);
  // each image's arithmetic is as when it was followed alone.
  cplx zk[5], ek[5], w1[5], w2[5];
  unsigned open = 0, conv = 0;
  for (int k = 0; k < 5; ++k) {
    if (!(img >> k & 1)) continue;
    zk[k] = z[k];
    open |= 1u << k;
  }
  for (int it = 0; it < follownewton && open != 0; ++it) {
    for (int k = 0; k < 5; ++k) {
      if (!(open >> k & 1)) continue;
      const cplx zc = std::conj(zk[k]);
      w1[k] = inverse(zc - b.z1);
      w2[k] = inverse(zc - b.z2);
      const cplx f = zk[k] - b.m1 * w1[k] - b.m2 * w2[k] - zeta;
      ek[k] = b.m1 * w1[k] * w1[k] + b.m2 * w2[k] * w2[k];
      const double r = std::norm(f), size = 1 + std::norm(zk[k]);
      if (r <= rounding * rounding * size) {
        conv |= 1u << k;
        open &= ~(1u << k);
        continue;
      }
      const double det = 1 - std::norm(ek[k]);
      zk[k] -= (f - ek[k] * std::conj(f)) * (1 / det);
      // Converging quadratically, a residual of 1e-8 leaves one near
      // rounding after the step, unless the image is near the critical
      // curve (det small): taken without evaluating it, with E from the
      // point before (a relative change of 1e-8/det in the tangent).
      if (r <= lastnewton * lastnewton * size && std::fabs(det) >= 0.1) {
        conv |= 1u << k;
        open &= ~(1u << k);
      }
    }
  }
  for (int k = 0; k < 5; ++k) {
    if (!(img >> k & 1)) continue;
    mu[k] = 1 / (1 - std::norm(ek[k]));
    if (!(conv >> k & 1) || !std::isfinite(mu[k]) ||
        (mu[k] > 0) != static_cast<bool>(par >> k & 1)) {
      gone |= 1 << k;
      continue;
    }
    z[k] = zk[k];
    e[k] = ek[k];
    w[2 * k] = w1[k];
    w[2 * k + 1] = w2[k];
    scale2 = std::max(scale2, std::norm(zk[k]));
  }
  if (gone != 0) {
    // Only a vanished pair: two of five, one of each parity.
    if (img != 31 || count5(static_cast<unsigned>(gone)) != 2 ||
        count5(static_cast<unsigned>(gone & par)) != 1)
      return Followed::lost;
    img &= ~gone;
  }
  const int nimg = img == 31 ? 5 : 3;
  const double scale = std::sqrt(scale2);
  const double tiny2 = (distinct * (1 + scale)) * (distinct * (1 + scale));
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      if ((img >> i & 1) && (img >> j & 1) && std::norm(z[i] - z[j]) <= tiny2)
        return Followed::lost;
  if (nimg == 5) return Followed::ok;
  // The quadratic left of the quintic, c5 (s - s1)(s - s2), from the sum and
  // the product of its roots: with R the images' sum and P their product,
  // its coefficients are c5, c4 + c5 R and -c0/P, so neither the divisions
  // by the three images nor the polynomial's middle coefficients are needed.
  // (An image near the origin, P small, would magnify the rounding of c0:
  // there the synthetic division.) Either way the coefficients carry the
  // images' rounding, which a pair about to appear (a near double root)
  // magnifies as its square root in each root, not in (s1 - s2)^2: on the
  // benchmark's contours the two ways agreed within 2e-6 there and 2e-8
  // elsewhere, and about a third of follow()'s time went.
  int other[2], nother = 0;
  cplx sum = 0, prod = 1;
  for (int k = 0; k < 5; ++k) {
    if (img >> k & 1) {
      sum += z[k];
      prod *= z[k];
    } else {
      other[nother++] = k;
    }
  }
  cplx qa, qb, qc;
  if (std::norm(prod) >= vieta_min * vieta_min) {
    // c5, c4 and c0 as lens_polynomial() forms them.
    const double sm = b.m1 + b.m2, dm = b.m2 - b.m1, z1 = b.z1;
    const cplx zetac = std::conj(zeta);
    const cplx zf = zeta * zetac * zetac - z1 * (z1 * zeta + dm);
    const cplx c0 =
        (dm * dm * zeta + (sm * dm + (zf + sm * zetac) * z1 + zeta * (2 * dm * zetac)) * z1) *
        (z1 * z1);
    qa = z1 * z1 - zetac * zetac;
    qb = zf - sm * zetac + qa * sum;
    qc = -c0 / prod;
  } else {
    cplx c[6];
    lens_polynomial(b.m1, b.m2, b.z1, zeta, c);
    int deg = 5;
    for (int k = 0; k < 5; ++k) {
      if (!(img >> k & 1)) continue;
      // c(z) = (z - r) q(z) + remainder.
      cplx carry = c[deg];
      for (int j = deg - 1; j >= 0; --j) {
        const cplx next = c[j] + z[k] * carry;
        c[j] = carry;
        carry = next;
      }
      // c[0 .. deg-1] now hold q's coefficients (c[j] multiplies z^j).
      --deg;
    }
    qa = c[2];
    qb = c[1];
    qc = c[0];
  }
  // qa s^2 + qb s + qc = 0: the root of larger size from the sign that adds
  // (no cancellation), the other from the product of the roots.
  const cplx root = principal_sqrt(qb * qb - 4.0 * qa * qc);
  const cplx qq =
      -0.5 * (qb + ((qb.real() * root.real() + qb.imag() * root.imag()) >= 0 ? root : -root));
  if (!(std::norm(qa) > 0) || !(std::norm(qq) > 0)) return Followed::lost;
  cplx s[2] = {qq / qa, qc / qq};
  if (!std::isfinite(s[0].real() + s[0].imag() + s[1].real() + s[1].imag())) return Followed::lost;
  // Each to the slot of the predicted root nearer to it.
  if (std::norm(s[0] - z[other[0]]) + std::norm(s[1] - z[other[1]]) >
      std::norm(s[1] - z[other[0]]) + std::norm(s[0] - z[other[1]]))
    std::swap(s[0], s[1]);
  bool apart = true;
  for (int j = 0; j < 2; ++j) {
    const int k = other[j];
    const cplx zc = std::conj(s[j]);
    const cplx w1 = inverse(zc - b.z1);
    const cplx w2 = inverse(zc - b.z2);
    const cplx f = s[j] - b.m1 * w1 - b.m2 * w2 - zeta;
    apart = apart && std::norm(f) > spurious * spurious;
    z[k] = s[j];
    e[k] = b.m1 * w1 * w1 + b.m2 * w2 * w2;
    w[2 * k] = w1;
    w[2 * k + 1] = w2;
    mu[k] = 1 / (1 - std::norm(e[k]));
  }
  if (apart) return Followed::ok;
  // The two other roots nearly solve the lens equation: a pair has appeared.
  // Where Newton's method takes both to residuals at rounding, with opposite
  // parity, apart from each other and from the three images, the lens
  // equation has five distinct solutions, all it can have: the images the
  // polynomial would give, without it. (Near the fold det is small, so no
  // step is taken unchecked.) Otherwise z keeps the two roots as found.
  cplx pz[2], pe[2], pw[4];
  double pmu[2];
  for (int j = 0; j < 2; ++j) {
    pz[j] = z[other[j]];
    bool conv = false;
    for (int it = 0; it < follownewton; ++it) {
      const cplx zc = std::conj(pz[j]);
      pw[2 * j] = inverse(zc - b.z1);
      pw[2 * j + 1] = inverse(zc - b.z2);
      const cplx f = pz[j] - b.m1 * pw[2 * j] - b.m2 * pw[2 * j + 1] - zeta;
      pe[j] = b.m1 * pw[2 * j] * pw[2 * j] + b.m2 * pw[2 * j + 1] * pw[2 * j + 1];
      if (std::norm(f) <= rounding * rounding * (1 + std::norm(pz[j]))) {
        conv = true;
        break;
      }
      pz[j] -= (f - pe[j] * std::conj(f)) * (1 / (1 - std::norm(pe[j])));
    }
    pmu[j] = 1 / (1 - std::norm(pe[j]));
    if (!conv || !std::isfinite(pmu[j])) return Followed::roots;
    scale2 = std::max(scale2, std::norm(pz[j]));
  }
  const double scale5 = std::sqrt(scale2);
  const double tiny5 = (distinct * (1 + scale5)) * (distinct * (1 + scale5));
  if ((pmu[0] > 0) == (pmu[1] > 0) || std::norm(pz[0] - pz[1]) <= tiny5) return Followed::roots;
  for (int k = 0; k < 5; ++k)
    if ((img >> k & 1) && (std::norm(z[k] - pz[0]) <= tiny5 || std::norm(z[k] - pz[1]) <= tiny5))
      return Followed::roots;
  for (int j = 0; j < 2; ++j) {
    const int k = other[j];
    z[k] = pz[j];
    e[k] = pe[j];
    w[2 * k] = pw[2 * j];
    w[2 * k + 1] = pw[2 * j + 1];
    mu[k] = pmu[j];
  }
  img = 31;
  return Followed::ok;
}

}  // namespace

BinaryFrame binary_frame(double xp, double yp, double q) {
  BinaryFrame b;
  b.d = std::sqrt(xp * xp + yp * yp);
  b.cphi = xp / b.d;
  b.sphi = yp / b.d;
  b.m1 = 1 / (1 + q);
  b.m2 = q / (1 + q);
  b.z1 = -b.d / 2;
  b.z2 = b.d / 2;
  return b;
}

cplx to_binary(const BinaryFrame& b, double xs, double ys) {
  return {xs * b.cphi + ys * b.sphi - b.d / 2, ys * b.cphi - xs * b.sphi};
}

double point_magnification(const BinaryFrame& b, cplx zeta, cplx* z, bool warm, int& img,
                           double* mu) {
  cplx e[5], w[10];
  images(b, zeta, z, warm, img, mu, e, w);
  double a = 0;
  for (int k = 0; k < 5; ++k)
    if (img >> k & 1) a += std::fabs(mu[k]);
  return a;
}

bool follow_roots(const BinaryFrame& b, cplx zeta, cplx* z, int& img, int par, double* mu) {
  cplx e[5], w[10];
  return follow(b, zeta, z, img, par, mu, e, w) == Followed::ok;
}

void single_mass_starts(const BinaryFrame& b, cplx zeta, cplx* z) {
  const cplx u = zeta - b.z1 - b.m2 / b.d, v = zeta - b.z2 + b.m1 / b.d;
  const double su = std::sqrt(1 + 4 * b.m1 / std::norm(u));
  const double sv = std::sqrt(1 + 4 * b.m2 / std::norm(v));
  z[0] = b.z1 + (0.5 * (1 + su)) * u;
  z[1] = b.z1 + (0.5 * (1 - su)) * u;
  z[2] = b.z2 + (0.5 * (1 - sv)) * v;
  z[3] = b.z1;  // (the two other roots are found, not followed)
  z[4] = b.z2;
}

namespace {

// Solves the limb point at angle psi (direction dir) of node n, warm from the
// roots in n.z when warm is set. With img set too, n.z holds a nearby limb
// point's roots moved towards this one, img and par that point's image and
// parity bits, and the images are followed (follow()); the polynomial is
// solved only where that fails.
void solve_node(const BinaryFrame& b, cplx zeta0, double rho, ContourNode& n, bool warm,
                int img = 0, int par = 0) {
  const cplx dir = n.dir;
  const cplx zeta = zeta0 + rho * dir;
  double mu[5];
  cplx e[5], w[10];
  bool done = false;
  if (warm && img != 0) {
    cplx start[5];
    std::copy(n.z, n.z + 5, start);
    int kept = img;
    const Followed got = follow(b, zeta, n.z, kept, par, mu, e, w);
    done = got == Followed::ok;
    if (done)
      n.img = kept;
    else if (got == Followed::lost)
      std::copy(start, start + 5, n.z);
  }
  if (!done) images(b, zeta, n.z, warm, n.img, mu, e, w);
  const cplx dzeta = cplx(0, rho) * dir;  // dzeta/dpsi
  n.par = 0;
  for (int k = 0; k < 5; ++k) {
    // dz = (dzeta - E conj(dzeta))/(1 - |E|^2) = mu (dzeta - E conj(dzeta)).
    n.t[k] = mu[k] * (dzeta - e[k] * std::conj(dzeta));
    if (mu[k] > 0) n.par |= 1 << k;
    if (!(n.img >> k & 1)) continue;
    // The higher derivatives from the lens equation differentiated along the
    // limb, zeta' = z' + E conj(z'), with E' = -2 F3 conj(z') and F3' =
    // -3 F4 conj(z') (Fn = sum m_i/(conj(z) - z_i)^n):
    //   z'' + E conj(z'') = zeta'' + 2 F3 conj(z')^2,
    //   z''' + E conj(z''') = zeta''' - 6 F4 conj(z')^3 + 6 F3 conj(z') conj(z''),
    // each solved as z' is, with zeta'' = -rho exp(i psi), zeta''' = -i rho exp(i psi).
    const cplx w1 = w[2 * k], w2 = w[2 * k + 1];
    const cplx w12 = w1 * w1, w22 = w2 * w2;
    const cplx f3 = b.m1 * w12 * w1 + b.m2 * w22 * w2;
    const cplx f4 = b.m1 * w12 * w12 + b.m2 * w22 * w22;
    const cplx c1 = std::conj(n.t[k]);
    const cplx r2 = 2.0 * f3 * c1 * c1 - rho * dir;
    n.t2[k] = mu[k] * (r2 - e[k] * std::conj(r2));
    const cplx r3 = c1 * (6.0 * f3 * std::conj(n.t2[k]) - 6.0 * f4 * c1 * c1) - dzeta;
    n.t3[k] = mu[k] * (r3 - e[k] * std::conj(r3));
  }
  for (int i = 0; i < 5; ++i) n.sep2[i] = bad;
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) {
      const double d2 = std::norm(n.z[i] - n.z[j]);
      n.sep2[i] = std::min(n.sep2[i], d2);
      n.sep2[j] = std::min(n.sep2[j], d2);
    }
  // The pair that meets where images appear or vanish at a fold.
  n.pair = 0;
  const unsigned other = ~static_cast<unsigned>(n.img) & 31u;
  if (count5(other) == 2) {
    const cplx d = n.z[__builtin_ctz(other)] - n.z[31 - __builtin_clz(other)];
    n.pair = d * d;
  } else if (other == 0) {
    double best = bad;
    for (int i = 0; i < 5; ++i)
      for (int j = i + 1; j < 5; ++j) {
        if ((n.par >> i & 1) == (n.par >> j & 1)) continue;
        const cplx d = n.z[i] - n.z[j];
        if (std::norm(d) < best) {
          best = std::norm(d);
          n.pair = d * d;
        }
      }
  }
}

// perm[j]: the root of b that continues root j of a, nearest pairs first.
void match(const ContourNode& na, const ContourNode& nb, int* perm) {
  const cplx* za = na.z;
  const cplx* zb = nb.z;
  // Roots followed warm keep their order: when each root moved by less
  // than half its distance to the nearest other root of a, each root's own
  // continuation is the nearest in its row and its column (for i != j,
  // |a_i - b_j| >= |a_i - a_j| - |a_j - b_j| > |a_i - a_j|/2, and likewise
  // |a_j - b_i|), so every root keeps its place below: the identity.
  bool own = true;
  for (int i = 0; i < 5; ++i) own = own && na.sep2[i] > 4 * std::norm(za[i] - zb[i]);
  if (own) {
    for (int i = 0; i < 5; ++i) perm[i] = i;
    return;
  }
  double dist[5][5];
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) dist[i][j] = std::norm(za[i] - zb[j]);
  // A root whose own continuation is the nearest in its row and column keeps
  // its place whatever the others do: no pair with that root or its
  // continuation can come first. The rest are paired nearest first.
  int fixed = 0;
  for (int i = 0; i < 5; ++i) {
    bool own = true;
    for (int j = 0; j < 5 && own; ++j)
      own = j == i || (dist[i][i] < dist[i][j] && dist[i][i] < dist[j][i]);
    if (own) {
      fixed |= 1 << i;
      perm[i] = i;
    }
  }
  if (fixed == 31) return;
  int usedb = fixed, useda = fixed;
  for (int round = count5(static_cast<unsigned>(fixed)); round < 5; ++round) {
    double best = bad;
    // The first free pair stands when no distance is a number.
    int bi = __builtin_ctz(~static_cast<unsigned>(useda)),
        bj = __builtin_ctz(~static_cast<unsigned>(usedb));
    for (int i = 0; i < 5; ++i) {
      if (useda >> i & 1) continue;
      for (int j = 0; j < 5; ++j)
        if (!(usedb >> j & 1) && dist[i][j] < best) {
          best = dist[i][j];
          bi = i;
          bj = j;
        }
    }
    perm[bi] = bj;
    useda |= 1 << bi;
    usedb |= 1 << bj;
  }
}

// Area of the join of two images i, j of opposite parity that appear at
// (dir = +1, at the arc's end) or vanish at (dir = -1, at its start) the
// critical curve within the arc of length h: with s^2 the angle from the
// critical point, the pair lies on the parabola z = c +- a s + b s^2, so
//   z_i - z_j = 2 a s,  t_i - t_j = dir a/s,  t_i + t_j = 2 dir b,
// and the two images' contributions between the critical point and the node
// add up to (with p_i the parity of image i)
//   dir p_i (1/2) Im(conj(z_j) z_i) + p_i (s^2/3) Im(conj(z_i - z_j)(t_i + t_j)):
// the chord between the images and the parabola's area beyond it.
// s2 is also the angle from the node to the critical point. Returns false
// when the critical point does not lie within the arc.
bool join(cplx zi, cplx zj, cplx ti, cplx tj, int pi_, int dir, double h, double& area, double& err,
          double& s2) {
  const cplx dz = zi - zj;
  const cplx dt = ti - tj;
  const double ndt = std::norm(dt);
  if (!(ndt > 0)) return false;
  s2 = dir * (dz * std::conj(dt)).real() / (2 * ndt);
  const double corr = s2 * cross(dz, ti + tj) / 3;
  area = dir * pi_ * (0.5 * cross(zj, zi)) + pi_ * corr;
  // Where the pair's middle happens to move along the line between them the
  // parabola's area nearly vanishes while the paths' next terms do not (a
  // join near a cusp was estimated 20 times below its error, and disks with
  // their limb across a fold near a cusp were served 2.4e-4 off): a part of
  // the area's bound from the sizes stands beside it.
  err = joinerr * std::fabs(corr) +
        joinsize * std::fabs(s2) * std::sqrt(std::norm(dz) * std::norm(ti + tj)) / 3;
  return s2 >= -0.05 * h && s2 <= 1.05 * h;
}

// The area added to an arc's cubic Hermite curve by the higher Hermite
// curves through the same ends, in s in [0, 1]: with the second derivatives
// (sa, sb: h^2 z'') the quintic adds d5 = s^2 (1-s)^2 (p + q s), and with the
// third (ua, ub: h^3 z''') the septic adds d7 = s^3 (1-s)^3 (u + v s) to the
// quintic. Adding d to a curve P whose ends it keeps adds
//   (1/2) int Im(conj(P + d)(P + d)') - (1/2) int Im(conj(P) P') = int Im(conj(d)(P' + d'/2)) ds
// (by parts, d vanishing at both ends). Each addition is the leading part of
// the error of the curve it corrects: against the measured errors of the
// arcs of 400 disks near caustics (each arc 64 times finer) the quintic's
// addition was the cubic's error to 8 %, and the septic's the quintic's to
// 10 % on most arcs and never below two thirds of it, wherever that error
// mattered (above 1e-8 of the disk's area). The cubic's own correction
// term, taken ten times as its estimate before, was ten times the cubic's
// error on a median arc and a hundredth of it on some beside critical points.
void hermite_higher(cplx za, cplx zb, cplx ta, cplx tb, cplx sa, cplx sb, cplx ua, cplx ub,
                    double& d5area, double& d7area) {
  const cplx dz = zb - za;
  // The cubic za + ta s + c2 s^2 + c3 s^3.
  const cplx c2 = 3.0 * dz - 2.0 * ta - tb, c3 = ta + tb - 2.0 * dz;
  // d5's second derivatives, 2p at 0 and 2(p + q) at 1, make up those of the
  // cubic (2 c2 and 2 c2 + 6 c3). With the moments int s^n s^2 (1-s)^2 ds =
  // 1/30, 1/60, 1/105, 1/168 (n = 0 .. 3) and int s^4 (1-s)^4 ds = 1/630:
  //   int Im(conj(d5) c') = Im(conj(p)(ta/30 + c2/30 + c3/35)) + Im(conj(q)(ta/60 + 2 c2/105 +
  //   c3/56)), (1/2) int Im(conj(d5) d5') = Im(conj(p) q)/1260.
  const cplx p = 0.5 * sa - c2;
  const cplx q = 0.5 * sb - c2 - 3.0 * c3 - p;
  d5area = cross(p, (ta + c2) * (1.0 / 30) + c3 * (1.0 / 35)) +
           cross(q, ta * (1.0 / 60) + c2 * (2.0 / 105) + c3 * (1.0 / 56)) +
           cross(p, q) * (1.0 / 1260);
  // d7's third derivatives, 6u at 0 and -6(u + v) at 1, make up those of the
  // quintic (6 c3 + 6 (q - 2p) and 6 c3 + 12 p + 18 q). With the moments
  // int s^n s^3 (1-s)^3 ds = 1/140, 1/280, 1/504, 1/840, 1/1320, 1/1980
  // (n = 0 .. 5) against the quintic's derivative c' + 2p s + 3(q - 2p) s^2 +
  // 4(p - 2q) s^3 + 5q s^4, and int s^6 (1-s)^6 ds = 1/12012:
  //   d7area = Im(conj(u) X) + Im(conj(v) Y) + Im(conj(u) v)/24024,
  //   X = (ta + c2)/140 + c3/168 + q/4620,
  //   Y = ta/280 + c2/252 + c3/280 - p/6930 + q/27720.
  const cplx u = (ua - 6.0 * (c3 + q - 2.0 * p)) * (1.0 / 6);
  const cplx v = (6.0 * (c3 + 2.0 * p + 3.0 * q) - ub) * (1.0 / 6) - u;
  const cplx x = (ta + c2) * (1.0 / 140) + c3 * (1.0 / 168) + q * (1.0 / 4620);
  const cplx y =
      ta * (1.0 / 280) + c2 * (1.0 / 252) + c3 * (1.0 / 280) - p * (1.0 / 6930) + q * (1.0 / 27720);
  d7area = cross(u, x) + cross(v, y) + cross(u, v) * (1.0 / 24024);
}

// Area and error estimate of the arc from node a to node b (length h), the
// pairing of their roots (match()) in perm, and where the arc is split
// (cut, its fraction from a). A join's error does not shrink with the arc,
// only with the angle s2 from the node where the pair lives to the critical
// point: a split at the middle that lands beyond the critical point (s2 < h/2)
// leaves the join as it was. An arc whose one join holds most of its error is
// split at joincut of the way from that node to the predicted critical point
// instead (at the middle where that lies beyond it).
void arc(const ContourNode& a, const ContourNode& b, double h, double& area, double& err,
         int& joins, int* perm, double& cut) {
  match(a, b, perm);
  area = 0;
  err = 0;
  joins = 0;
  cut = 0.5;
  int gone[5], ngone = 0, born[5], nborn = 0;
  for (int j = 0; j < 5; ++j) {
    const int k = perm[j];
    const bool ia = a.img >> j & 1;
    const bool ib = b.img >> k & 1;
    if (ia && ib) {
      const int pa = a.par >> j & 1;
      if (pa != (b.par >> k & 1)) {
        err = bad;
        continue;
      }
      // Cubic Hermite curve z(s) = z_a + D s + d(s), s in [0, 1], with
      // d = s (1-s)(alpha (1-s) + beta s), alpha = h t_a - D, beta = D - h t_b:
      //   (1/2) int Im(conj(z) dz) = (1/2) Im(conj(z_a) z_b)
      //     - (h/12) Im(conj(D)(t_a - t_b)) + Im(conj(alpha) beta)/60.
      const cplx za = a.z[j], zb = b.z[k], ta = a.t[j], tb = b.t[k];
      const cplx dz = zb - za;
      const cplx alpha = h * ta - dz;
      const cplx beta = dz - h * tb;
      const double cubic = cross(alpha, beta) * (1.0 / 60);
      const double parab = h / 12 * cross(dz, ta - tb);
      // The septic Hermite curve (the ends' second and third derivatives) is
      // taken, and its addition to the quintic stands as the error estimate:
      // that is the quintic's error, an upper bound of the septic's where
      // the series converges (over the benchmark's tracks and disks on the
      // caustic the septic's p99 error was half the quintic's, the estimates
      // and so the limb points unchanged). Beside
      // a critical point, where an image moves as the square root of the
      // angle from it, the higher derivatives grow as its powers -3/2 and
      // -5/2 and the septic's addition with them: such arcs are split
      // towards the critical point as the error needs.
      const double h2 = h * h;
      double d5 = 0, d7 = 0;
      hermite_higher(za, zb, h * ta, h * tb, h2 * a.t2[j], h2 * b.t2[k], h2 * h * a.t3[j],
                     h2 * h * b.t3[k], d5, d7);
      area += (pa ? 1 : -1) * (0.5 * cross(za, zb) - parab + cubic + d5 + d7);
      err += std::fabs(d7);
      // The septic's addition measures the quintic's error only while the
      // Hermite series converges over the arc. Where the limb passes close
      // to the caustic without crossing it, the image's path has a branch
      // point (where it meets a root that is not an image) at a complex
      // angle just off the arc's middle: the ends' derivatives barely see
      // it, and the septic's addition fell 100 to 1000 times below the
      // arc's error while the quintic's own addition was larger than the
      // cubic's correction, or the image's speed changed along the arc as
      // beside a critical point. Either way the quintic's addition, the
      // last term the series takes, stands as the error until the arc is
      // split. Its size is compared with the cubic term's bound
      // |alpha||beta|/60, not the term itself, which vanishes where alpha
      // and beta happen to be parallel. (The parabolic term's size, added
      // before, split about twice the limb points for the same accuracy.)
      // An arc whose series seems to converge but whose image changes its
      // speed takes a part of the quintic's addition (stretched_part): the
      // whole split 6 % more limb points over the benchmark's tracks and
      // disks on the caustic for the same worst error.
      if (d5 * d5 * 3600 > std::norm(alpha) * std::norm(beta)) {
        err += std::fabs(d5);
      } else {
        const double speedup = h * std::fabs(std::sqrt(std::norm(ta)) - std::sqrt(std::norm(tb)));
        if (speedup * speedup > stretch * stretch * std::norm(dz))
          err += stretched_part * std::fabs(d5);
      }
    } else if (ia) {
      gone[ngone++] = j;
    } else if (ib) {
      born[nborn++] = k;
    }
  }
  // Pairs that vanish within the arc, and pairs that appear.
  for (int pass = 0; pass < 2; ++pass) {
    const ContourNode& n = pass == 0 ? a : b;
    const int* list = pass == 0 ? gone : born;
    const int cnt = pass == 0 ? ngone : nborn;
    if (cnt == 0) continue;
    if (cnt != 2) {
      err = bad;
      continue;
    }
    ++joins;
    const int i = list[0], j = list[1];
    const int pi_ = n.par >> i & 1, pj = n.par >> j & 1;
    if (pi_ == pj) {
      err = bad;
      continue;
    }
    double ja = 0, je = 0, s2 = 0;
    if (!join(n.z[i], n.z[j], n.t[i], n.t[j], pi_ ? 1 : -1, pass == 0 ? -1 : 1, h, ja, je, s2))
      err = bad;
    // The pair lives from a to s2 (vanishing) or from h - s2 to b (appearing).
    if (joins == 1 && s2 > 0 && s2 < h && je > err)
      cut = pass == 0 ? std::min(0.5, joincut * s2 / h) : std::max(0.5, 1 - joincut * s2 / h);
    else
      cut = 0.5;
    area += ja;
    err += je;
  }
}

// Whether D (ContourNode::pair), along the direction of its larger value at
// the arc's ends, dips within the arc well below those values, as the
// quadratic through it at three consecutive limb points p, q, r predicts (the
// arc from p to q for first = 0, from q to r for first = 1): its extremum
// within the arc lies below the lower end by more than 1 - graze_fraction of
// that end's size. With both ends on one side of the fold that is a dip
// towards it; with the ends on either side, the node beside the fold is not
// where the pair appears or vanishes.
bool dips(const ContourNode& p, const ContourNode& q, const ContourNode& r, int first) {
  const ContourNode* n[3] = {&p, &q, &r};
  for (int k = 0; k < 3; ++k)
    if (n[k]->pair == cplx(0)) return false;
  double s[3] = {0, 0, 0};
  for (int k = 1; k < 3; ++k) {
    double g = n[k]->psi - n[k - 1]->psi;
    if (g <= 0) g += dtwopi;
    s[k] = s[k - 1] + g;
  }
  const ContourNode& a = *n[first];
  const ContourNode& b = *n[first + 1];
  if (s[first + 1] - s[first] < graze_minarc) return false;
  // The direction of the larger end's D: the other end's sign tells the side.
  // (Its modulus scales every value below alike, and the test with them.)
  const cplx big = std::norm(a.pair) >= std::norm(b.pair) ? a.pair : b.pair;
  double v[3];
  for (int k = 0; k < 3; ++k)
    v[k] = n[k]->pair.real() * big.real() + n[k]->pair.imag() * big.imag();
  // v(x) = v0 + f1 x + f2 x (x - s1), x the angle from p; its extremum at xm.
  // Most arcs have no extremum within them: that is told first from f1 and
  // f2 times s1 (s2 - s1) s2 > 0 (F1, F2), without the divisions.
  const double d1 = v[1] - v[0], d2 = v[2] - v[1], g2 = s[2] - s[1];
  const double big2 = d2 * s[1] - d1 * g2;  // F2
  if (!(big2 > 0)) return false;
  const double xmf = 0.5 * (s[1] * big2 - d1 * g2 * s[2]);  // xm F2
  if (!(xmf > s[first] * big2 && xmf < s[first + 1] * big2)) return false;
  const double f1 = d1 / s[1];
  const double f2 = (d2 / g2 - f1) / s[2];
  if (!(f2 > 0)) return false;
  const double xm = 0.5 * s[1] - 0.5 * f1 / f2;
  if (!(xm > s[first] && xm < s[first + 1])) return false;
  const double vm = v[0] + f1 * xm + f2 * xm * (xm - s[1]);
  const double low = std::min(v[first], v[first + 1]);
  return low - vm > (1 - graze_fraction) * std::fabs(low);
}

// Whether a pair of images may appear and vanish within the arc from a to b
// unseen at its ends. Near a fold, with x the image-plane coordinate across
// the critical curve and eta the source's distance into the caustic, the
// pair's roots are x = +-sqrt(eta/K): images inside, the two roots that are
// not images (+-i sqrt(|eta|/K)) outside. Their squared difference D
// (ContourNode::pair) is thus an analytic function of the source position,
// proportional to eta, and changes sign along a fixed complex direction where
// the limb crosses the fold. A limb that grazes the fold and leaves it again
// within the arc leaves D of one sign at both ends but takes it through zero
// inside; one whose node inside lies just beside a crossing hides the other
// crossing within the arc, where the join, formed at that node, does not look.
// The quadratics through D at the arc's ends and the node before or after
// predict both: such arcs are split until the nodes land beyond the fold (the
// joins then take the pair) or show D's extremum at their ends. Arcs below
// graze_minarc are left: a pair born and gone within one holds a negligible
// area.
bool grazes(const ContourNode& prev, const ContourNode& a, const ContourNode& b,
            const ContourNode& next) {
  return dips(a, b, next, 0) || dips(prev, a, b, 1);
}

// Starting roots for a node at fraction u of the arc from a to b (length h):
// the septic Hermite curve of each root that is an image at both ends with one
// parity, the chord for the others. The roots are polished on the node's own
// polynomial, so a poor start costs time only. True when every root is an
// image at both ends or at neither, with one parity (no pair appears or
// vanishes at the arc's nodes). a.perm pairs the roots (b is a's next).
bool predict(const ContourNode& a, const ContourNode& b, double h, double u, cplx* z) {
  const int* perm = a.perm;
  const double u2 = u * u, u3 = u2 * u;
  const double h00 = 2 * u3 - 3 * u2 + 1, h10 = (u3 - 2 * u2 + u) * h;
  const double h01 = 1 - h00, h11 = (u3 - u2) * h;
  bool same = true;
  for (int j = 0; j < 5; ++j) {
    const int k = perm[j];
    const bool ia = a.img >> j & 1, ib = b.img >> k & 1;
    const bool smooth = ia && ib && (a.par >> j & 1) == (b.par >> k & 1);
    same = same && (smooth || (!ia && !ib));
    if (!smooth) {
      z[j] = (1 - u) * a.z[j] + u * b.z[k];
      continue;
    }
    z[j] = h00 * a.z[j] + h10 * a.t[j] + h01 * b.z[k] + h11 * b.t[k];
    // The quintic's addition s^2 (1-s)^2 (p + q s) (hermite_higher()).
    const cplx dz = b.z[k] - a.z[j], ta = h * a.t[j], tb = h * b.t[k];
    const cplx c2 = 3.0 * dz - 2.0 * ta - tb, c3 = ta + tb - 2.0 * dz;
    const cplx p = (0.5 * h * h) * a.t2[j] - c2;
    const cplx q = (0.5 * h * h) * b.t2[k] - c2 - 3.0 * c3 - p;
    z[j] += (u2 * (1 - u) * (1 - u)) * (p + u * q);
    // The septic's addition s^3 (1-s)^3 (u + v s) (hermite_higher()).
    const cplx ua = (h * h * h) * a.t3[j], ub = (h * h * h) * b.t3[k];
    const cplx su = (ua - 6.0 * (c3 + q - 2.0 * p)) * (1.0 / 6);
    const cplx sv = (6.0 * (c3 + 2.0 * p + 3.0 * q) - ub) * (1.0 / 6) - su;
    z[j] += (u3 * (1 - u) * (1 - u) * (1 - u)) * (su + u * sv);
  }
  return same;
}

// Arcs' errors ranked by powers of two (no sort): bin k holds the errors in
// [2^(top-k), 2^(top-k+1)), bin 1 also the larger ones and the last bin the
// smaller ones; bin 0 is infinite when an error is not a finite number.
struct ErrorBins {
  static constexpr int nbin = 80;
  static constexpr int top = 20;
  double bin[nbin] = {};
  void add(double e) {
    if (!(e < bad)) {  // infinite or not a number
      bin[0] = bad;
    } else if (e > 0) {
      // The binary exponent from the bits (e is positive and finite here).
      std::uint64_t bits = 0;
      std::memcpy(&bits, &e, sizeof bits);
      const int ex = static_cast<int>(bits >> 52) - 1023;
      bin[std::clamp(top - ex, 1, nbin - 1)] += e;
    }
  }
  // The error above which arcs are split: the largest arcs' errors are taken
  // until what they hold brings the rest within half the tolerance.
  double threshold(double errsum, double tolabs) const {
    const double need = errsum - 0.5 * tolabs;
    double held = 0;
    for (int k = 0; k < nbin - 1; ++k) {
      held += bin[k];
      if (held >= need) return k == 0 ? bad : std::ldexp(1.0, top - k);
    }
    return 0;
  }
};

}  // namespace

bool contour_disk(const BinaryFrame& b, cplx zeta0, double rho, double tol, bool sure, double& a,
                  int* crossings, bool geometry) {
  ProgramState& s = state();
  const int cap = sure ? maxnodesure : maxnode;
  if (s.fsnode_i.size() < cap) s.fsnode_i.resize(cap);
  static const StartDirs<nstart> start;
  static const StartDirs<nstartsure> start_sure;
  static const StartDirs<nstartgeometry> start_geometry;
  const int n0 = sure ? nstartsure : geometry ? nstartgeometry : nstart;
  const cplx* dirs = sure ? start_sure.dir : geometry ? start_geometry.dir : start.dir;
  const double h0 = dtwopi / n0;
  // Nodes 1 .. n0 around the limb, each solved warm from the one before,
  // its images moved along the ellipse that a small circle's image is to
  // first order in rho, z = c + A exp(i psi) + B exp(-i psi): with the
  // node's z' and z'', A exp(i psi) = -(z'' + i z')/2 and B exp(-i psi) =
  // (i z' - z'')/2, and the step adds A exp(i psi)(exp(i h) - 1) + B
  // exp(-i psi)(exp(-i h) - 1); the part of z''' the ellipse does not hold
  // (z''' + z') is added to third order. Over a step of 2 pi/16 the tangent
  // alone left the start about h^2/2 of the image's size off, and the images
  // took 3.5 Newton steps each; from the ellipse 2.3.
  const cplx turn = dirs[1] - 1.0;
  const double h36 = h0 * h0 * h0 / 6;
  for (int k = 1; k <= n0; ++k) {
    ContourNode& n = s.fsnode_i(k);
    n.psi = h0 * (k - 1);
    n.dir = dirs[k - 1];
    if (k > 1) {
      const ContourNode& p = s.fsnode_i(k - 1);
      for (int j = 0; j < 5; ++j) {
        n.z[j] = p.z[j];
        if (!(p.img >> j & 1)) continue;
        const cplx it(-p.t[j].imag(), p.t[j].real());  // i z'
        n.z[j] += -0.5 * (p.t2[j] + it) * turn + 0.5 * (it - p.t2[j]) * std::conj(turn) +
                  h36 * (p.t3[j] + p.t[j]);
      }
    }
    if (k > 1 && !sure) {
      solve_node(b, zeta0, rho, n, true, s.fsnode_i(k - 1).img, s.fsnode_i(k - 1).par);
    } else if (k == 1 && !sure && s.fsfirstuse && s.fsfirstimg != 0) {
      // Another annulus of the same disk: its images at the same angle move
      // continuously with the radius unless the caustic lies between the two
      // circles, which follow() detects.
      std::copy(s.fsfirstz, s.fsfirstz + 5, n.z);
      solve_node(b, zeta0, rho, n, true, s.fsfirstimg, s.fsfirstpar);
    } else if (!sure) {
      // The first limb point followed from the images of each mass alone,
      // the polynomial solved only where those are not its three images.
      single_mass_starts(b, zeta0 + rho * n.dir, n.z);
      solve_node(b, zeta0, rho, n, true, 7, 1);
    } else {
      solve_node(b, zeta0, rho, n, false);
    }
    n.next = k < n0 ? k + 1 : 1;
    n.prev = k > 1 ? k - 1 : n0;
  }
  int nnode = n0;
  // The arcs' sums and ranked errors, gathered while the arcs are formed.
  struct Sums {
    double total = 0, errsum = 0;
    int njoin = 0;
    ErrorBins bins;
    void add(const ContourNode& n) {
      total += n.area;
      errsum += n.err;
      njoin += n.joins;
      bins.add(n.err);
    }
  };
  Sums sums;
  for (int k = 1; k <= n0; ++k) {
    ContourNode& n = s.fsnode_i(k);
    const ContourNode& x = s.fsnode_i(n.next);
    arc(n, x, h0, n.area, n.err, n.joins, n.perm, n.cut);
    if (grazes(s.fsnode_i(n.prev), n, x, s.fsnode_i(x.next))) n.err = bad;
    sums.add(n);
  }
  const double disk = dpi * rho * rho;
  bool ok = false;
  for (;;) {
    const double tolabs = tol * std::fabs(sums.total);
    if (sums.errsum <= tolabs && std::isfinite(sums.total)) {
      a = sums.total / disk;
      ok = a > 0;
      if (crossings) *crossings = sums.njoin;
      break;
    }
    const double worst = sums.bins.threshold(sums.errsum, tolabs);
    sums = Sums();
    const int before = nnode;
    bool stuck = false;
    int split = 0;
    for (int k = 1; k <= before; ++k) {
      ContourNode& n = s.fsnode_i(k);
      if (!(n.err >= worst) && !std::isnan(n.err)) {
        sums.add(n);
        continue;
      }
      const int nx = n.next;
      const ContourNode& x = s.fsnode_i(nx);
      double h = x.psi - n.psi;
      if (h <= 0) h += dtwopi;
      if (h < minarc || nnode == cap) {
        stuck = true;
        break;
      }
      ++split;
      ContourNode& m = s.fsnode_i(++nnode);
      const double f = n.err < bad ? n.cut : 0.5;
      m.psi = n.psi + f * h;
      if (f == 0.5) {
        // The middle direction (h < pi) without a sine and cosine.
        const cplx mid = n.dir + x.dir;
        m.dir = mid * (1 / std::sqrt(std::norm(mid)));
      } else {
        m.dir = n.dir * std::polar(1.0, f * h);
      }
      const bool same = predict(n, x, h, f, m.z);
      if (same && !sure) {
        solve_node(b, zeta0, rho, m, true, n.img, n.par);
      } else if (!sure) {
        // A pair appears or vanishes on the arc. The three images both ends
        // share (continued with their parity) are followed: where the pair
        // is not there at the middle, follow() takes the point as it takes
        // any other of three images, the quintic's two other roots tested
        // against the lens equation; where it is, follow() takes the pair
        // as two more images or hands the point to the polynomial.
        int shared = 0, spar = 0;
        for (int j = 0; j < 5; ++j) {
          const int kx = n.perm[j];
          if ((n.img >> j & 1) && (x.img >> kx & 1) && (n.par >> j & 1) == (x.par >> kx & 1)) {
            shared |= 1 << j;
            spar |= n.par & 1 << j;
          }
        }
        if (count5(static_cast<unsigned>(shared)) == 3)
          solve_node(b, zeta0, rho, m, true, shared, spar);
        else
          solve_node(b, zeta0, rho, m, true);
      } else {
        solve_node(b, zeta0, rho, m, false);
      }
      m.next = nx;
      m.prev = k;
      n.next = nnode;
      s.fsnode_i(nx).prev = nnode;
      arc(n, m, f * h, n.area, n.err, n.joins, n.perm, n.cut);
      arc(m, x, (1 - f) * h, m.area, m.err, m.joins, m.perm, m.cut);
      if (grazes(s.fsnode_i(n.prev), n, m, x)) n.err = bad;
      if (grazes(n, m, x, s.fsnode_i(x.next))) m.err = bad;
      sums.add(n);
      sums.add(m);
    }
    if (stuck || split == 0) break;  // no arc to split: an error that is not a number
  }
  s.nfsnodes += nnode;
  if (ok && !sure && s.fsfirstuse) {
    const ContourNode& first = s.fsnode_i(1);
    std::copy(first.z, first.z + 5, s.fsfirstz);
    s.fsfirstimg = first.img;
    s.fsfirstpar = first.par;
  }
  return ok;
}

double polar_disk(const BinaryFrame& b, cplx zeta0, double rho) {
  constexpr int nr = 32, nphi = 256;
  double x[nr], w[nr];
  gauss_legendre(nr, x, w);
  double sum = 0;
  cplx z[5];
  int img = 0;
  double mu[5];
  for (int i = 0; i < nr; ++i) {
    // r^2 uniform in [0, rho^2]: equal area per unit of x.
    const double r = rho * std::sqrt((x[i] + 1) / 2);
    double ring = 0;
    for (int k = 0; k < nphi; ++k) {
      const cplx zeta = zeta0 + std::polar(r, dtwopi * (k + 0.5) / nphi);
      ring += point_magnification(b, zeta, z, k > 0, img, mu);
    }
    sum += w[i] / 2 * ring / nphi;
  }
  return sum;
}

}  // namespace zolka
