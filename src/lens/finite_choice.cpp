#include "lens/finite_choice.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/state.h"
#include "lens/binary_lens.h"
#include "lens/finite_plane.h"

namespace zolka {

namespace {

constexpr double dpi = 3.14159265358979323846;
constexpr int ncaustic = 1024;      // phases of the critical curve sampled per lens
constexpr int boxsize = 16;         // caustic points per bounding box
constexpr double farradii = 1.5;    // the approximation needs the caustic this many radii away
constexpr double approxtol = 3e-5;  // largest estimated error of the approximation, relative
constexpr double cheapradii = 10;  // the approximation from seven values needs the caustic this far
constexpr double cheaptol = 1e-5;  // ... and its hexadecapole term at most this, relative
constexpr double hopeless = 10;    // estimates beyond this times approxtol are not refined
constexpr double contourtol = 4e-5;     // error the contour aims at, relative
constexpr double annulustol = 1e-4;     // the annuli's share of a darkened disk's error, relative
constexpr double maxannulustol = 2e-3;  // ... and the most for any annulus (weighed least)
constexpr double annulitol = 1e-4;      // error the sum of uniform disks aims at, relative
constexpr int maxpanels = 16;         // Simpson panels of the annuli (each split costs 2 contours)
constexpr int maxkinks = 10;          // kinks of the profile made panel boundaries
constexpr double mint = 0.04;         // the narrowest such panel, in t
constexpr double cluster_min = 1e-4;  // ... of one over a cluster of them
constexpr double cuspradii = 1.5;     // a cusp outside the disk within this many radii ...
constexpr double cuspwide = 0.3;      // ... keeps panels wider than this (in t) from the rate
constexpr double kinkwide = 0.45;     // panels beside a kink are split down to this width (in t)
constexpr double nudge = 1e-6;        // relative change of a radius whose contour cannot be formed
constexpr double kinknudge = 1e-6;    // relative shrinking of the circles at the profile's kinks
constexpr double planetol = 1e-4;     // the image plane's profile
// A darkened disk's limb is traced for the image plane's geometry (the
// plane's own area, checked by its nested rules, is the uniform part), so to
// a looser tolerance, the plane's area required to match the contour's value
// within planematch plus the limb's tolerance: a guard against an image the
// plane did not integrate. The guard is loose by the contour's own error
// only: over the 2355 scan disks with references whose plane formed, its
// area without the guard was within 9.4e-5 of the reference (p99 2.7e-6)
// from limbs traced at 2e-4 and at 1e-3 alike, while the contour at 1e-3
// differed from it by up to 5.7e-4 (a guard of 1.5e-4 alone then refused 73
// of those disks, whose limbs were traced again). Limbs at 1e-3 took 15 %
// fewer points than at 2e-4 on the benchmark's darkened rho 1e-2 tracks
// (the darkened disks there 10 % cheaper), the scan's errors as they were;
// with limbs at 3e-3 (and the guard loosened alike) a scan disk came 4.9e-4
// off.
constexpr double darklimbtol = 1e-3;
constexpr double planematch = 1.5e-4;

// The caustic of the lens b: for each phase phi the critical points solve
//   m1/(w - z1)^2 + m2/(w - z2)^2 = exp(i phi),  w = conj(z),
// which with z1 = -z2 = -d/2 and m1 + m2 = 1 is the quartic
//   e w^4 - (1 + e d^2/2) w^2 + 2 (m1 z2 + m2 z1) w + e d^4/16 - d^2/4 = 0,
// and the caustic points are zeta = z - m1/(w - z1) - m2/(w - z2).
void make_caustic(const BinaryFrame& b, double q) {
  ProgramState& s = state();
  const int npt = 4 * ncaustic;
  if (s.fscaustic_i.size() < npt) s.fscaustic_i.resize(npt);
  std::vector<cplx> crit(npt);  // the critical points' conjugates w
  const double d2 = b.d * b.d;
  for (int k = 0; k < ncaustic; ++k) {
    const cplx e = std::polar(1.0, 2 * dpi * k / ncaustic);
    const cplx c[5] = {d2 / 4 - e * (d2 * d2 / 16), -2 * (b.m1 * b.z2 + b.m2 * b.z1),
                       1.0 + e * (d2 / 2), 0.0, -e};
    cplx w[4];
    dzroots(c, 4, w, true);
    for (int j = 0; j < 4; ++j) {
      crit[4 * k + j] = w[j];
      s.fscaustic_i(4 * k + j + 1) = std::conj(w[j]) - b.m1 / (w[j] - b.z1) - b.m2 / (w[j] - b.z2);
    }
  }
  // Each point's chord to the next point of its own branch: the critical
  // points of the next phase nearest in the lens plane (where the branches
  // stay apart, unlike the caustic's at its cusps). Every caustic point lies
  // on the arc from some kept point to its successor, within that chord of
  // the point (the arc between phases a chord's length, as below).
  std::vector<double> chord(npt);
  for (int k = 0; k < ncaustic; ++k) {
    const int kn = (k + 1) % ncaustic;
    for (int j = 0; j < 4; ++j) {
      int jn = 0;
      for (int jj = 1; jj < 4; ++jj)
        if (std::norm(crit[4 * kn + jj] - crit[4 * k + j]) <
            std::norm(crit[4 * kn + jn] - crit[4 * k + j]))
          jn = jj;
      chord[4 * k + j] = std::abs(s.fscaustic_i(4 * kn + jn + 1) - s.fscaustic_i(4 * k + j + 1));
    }
  }
  // Spacing: each point's distance to the nearest point of the next phase.
  double gap = 0;
  for (int k = 0; k < ncaustic; ++k) {
    const int kn = (k + 1) % ncaustic;
    for (int j = 1; j <= 4; ++j) {
      double best = 1e300;
      for (int jj = 1; jj <= 4; ++jj)
        best = std::min(best, std::norm(s.fscaustic_i(4 * k + j) - s.fscaustic_i(4 * kn + jj)));
      gap = std::max(gap, best);
    }
  }
  s.fscausticgap = std::sqrt(gap);
  // Boxes of boxsize points in order of x.
  std::vector<int> order(npt);
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(),
            [&](int i, int j) { return s.fscaustic_i(i).real() < s.fscaustic_i(j).real(); });
  Vec1<cplx> sorted(npt);
  for (int i = 1; i <= npt; ++i) sorted(i) = s.fscaustic_i(order[i - 1]);
  for (int i = 1; i <= npt; ++i) s.fscaustic_i(i) = sorted(i);
  if (s.fschord_i.size() < npt) s.fschord_i.resize(npt);
  for (int i = 1; i <= npt; ++i) s.fschord_i(i) = chord[order[i - 1] - 1];
  s.fscausticchord = 0;
  const int nbox = (npt + boxsize - 1) / boxsize;
  if (s.fsbox_i.size() < nbox) s.fsbox_i.resize(nbox);
  for (int k = 1; k <= nbox; ++k) {
    CausticBox& bx = s.fsbox_i(k);
    bx.first = (k - 1) * boxsize + 1;
    bx.last = std::min(k * boxsize, npt);
    bx.x0 = bx.y0 = 1e300;
    bx.x1 = bx.y1 = -1e300;
    bx.gap = 0;
    for (int i = bx.first; i <= bx.last; ++i) {
      const cplx p = s.fscaustic_i(i);
      bx.gap = std::max(bx.gap, s.fschord_i(i));
      bx.x0 = std::min(bx.x0, p.real());
      bx.x1 = std::max(bx.x1, p.real());
      bx.y0 = std::min(bx.y0, p.imag());
      bx.y1 = std::max(bx.y1, p.imag());
    }
  }
  s.nfsbox = nbox;
  s.fscausticx0 = s.fscausticy0 = 1e300;
  s.fscausticx1 = s.fscausticy1 = -1e300;
  for (int k = 1; k <= nbox; ++k) {
    const CausticBox& bx = s.fsbox_i(k);
    s.fscausticx0 = std::min(s.fscausticx0, bx.x0);
    s.fscausticx1 = std::max(s.fscausticx1, bx.x1);
    s.fscausticy0 = std::min(s.fscausticy0, bx.y0);
    s.fscausticy1 = std::max(s.fscausticy1, bx.y1);
    s.fscausticchord = std::max(s.fscausticchord, bx.gap);
  }
  s.fscausticd = b.d;
  s.fscausticq = q;
  s.fscausticok = true;
}

}  // namespace

double caustic_distance(const BinaryFrame& b, double q, cplx zeta) {
  ProgramState& s = state();
  // (q to rounding: the caller may have it back from the frame's masses.)
  if (!s.fscausticok || s.fscausticd != b.d || !(std::fabs(s.fscausticq - q) <= 1e-13 * q))
    make_caustic(b, q);
  const double x = zeta.real(), y = zeta.imag();
  // Outside the box of all the caustic's points its distance bounds the
  // distance from below (BM_fs_track).
  const double gx =
      x < s.fscausticx0 ? s.fscausticx0 - x : (x > s.fscausticx1 ? x - s.fscausticx1 : 0);
  const double gy =
      y < s.fscausticy0 ? s.fscausticy0 - y : (y > s.fscausticy1 ? y - s.fscausticy1 : 0);
  if (gx > 0 || gy > 0) return std::sqrt(gx * gx + gy * gy) - s.fscausticgap;
  // Within it, the least over the kept points of their distance less their
  // chord (every caustic point lies on the arc from a kept point to the
  // next of its branch, within that chord of it): near the true distance
  // where the phases crowd, and far nearer it than the largest gap of all
  // (on the benchmark's resonant caustic 2.8e-3, 2.7 radii of a disk of
  // 1e-3; the chords at the points nearest the tracks' disks 2e-4 to 3e-4).
  // The boxes hold the points in order of x, so their edges x0 and x1 grow
  // with the box's index: from the first box reaching x, the walk to the
  // right ends at the first box starting the best bound plus the longest
  // chord beyond x, and to the left at the first ending that far before it.
  double best = 1e300;
  const double chord = s.fscausticchord;
  auto scan = [&](const CausticBox& bx) {
    const double dx = x < bx.x0 ? bx.x0 - x : (x > bx.x1 ? x - bx.x1 : 0);
    const double dy = y < bx.y0 ? bx.y0 - y : (y > bx.y1 ? y - bx.y1 : 0);
    const double reach = best + bx.gap;
    if (reach <= 0 || dx * dx + dy * dy >= reach * reach) return;
    for (int i = bx.first; i <= bx.last; ++i) {
      const double r = best + s.fschord_i(i);
      const double d2 = std::norm(s.fscaustic_i(i) - zeta);
      if (r > 0 && d2 < r * r) best = std::sqrt(d2) - s.fschord_i(i);
    }
  };
  int lo = 1, hi = s.nfsbox;  // the first box with x1 >= x (one exists: x is within all boxes)
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (s.fsbox_i(mid).x1 < x)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (int k = lo; k <= s.nfsbox; ++k) {
    const CausticBox& bx = s.fsbox_i(k);
    if (bx.x0 > x && bx.x0 - x >= best + chord) break;
    scan(bx);
  }
  for (int k = lo - 1; k >= 1; --k) {
    const CausticBox& bx = s.fsbox_i(k);
    if (bx.x1 < x && x - bx.x1 >= best + chord) break;
    scan(bx);
  }
  return best;
}

namespace {

// Magnification of a source at zeta whose images are those of a nearby source
// (z[k] for the bits k of img): each is followed by Newton's method on the
// lens equation, dz = (-F + E conj(F))/(1 - |E|^2). Used where no caustic lies
// between the two sources, so the images neither appear nor vanish on the way.
// False when an image does not converge, and then a is unset. Each starts
// from its image of the source at zeta0 moved to second order: with E and
// E' = dE/dconj(z) of that image in e0[k] and e1[k], the lens equation gives
// dzeta = dz + E conj(dz) + E' conj(dz)^2/2 + ..., so
//   dz1 = (dzeta - E conj(dzeta))/D,  D = 1 - |E|^2,
// and with g = -E' conj(dz1)^2/2 the next order is (g - E conj(g))/D
// (over a disk of 1e-3 one Newton step less than from the first order).
bool follow_images(const BinaryFrame& b, cplx zeta, cplx zeta0, const cplx* z0, const cplx* e0,
                   const cplx* e1, int img, double& a) {
  constexpr int steps = 8;
  a = 0;
  // The images' Newton steps are taken side by side, a step of each in
  // turn: each step waits on its divisions, and the images' steps do not
  // wait on each other (each image's arithmetic as when it was followed
  // alone, the values bit for bit the same).
  cplx z[5];
  double det[5];
  int n = 0;
  const cplx dzeta = zeta - zeta0;
  for (int k = 0; k < 5; ++k) {
    if (!(img >> k & 1)) continue;
    const double d0 = 1 - std::norm(e0[k]);
    const cplx dz1 = (dzeta - e0[k] * std::conj(dzeta)) / d0;
    const cplx c1 = std::conj(dz1);
    const cplx g = -0.5 * e1[k] * c1 * c1;
    z[n] = z0[k] + dz1 + (g - e0[k] * std::conj(g)) / d0;
    det[n] = 1;
    ++n;
  }
  unsigned open = (1u << n) - 1;  // images still stepping
  for (int it = 0; it < steps && open != 0; ++it) {
    for (int i = 0; i < n; ++i) {
      if (!(open >> i & 1)) continue;
      const cplx zc = std::conj(z[i]);
      const cplx d1 = zc - b.z1, d2 = zc - b.z2;
      const double n1 = std::norm(d1), n2 = std::norm(d2);
      const cplx w1(d1.real() / n1, -d1.imag() / n1), w2(d2.real() / n2, -d2.imag() / n2);
      const cplx f = z[i] - b.m1 * w1 - b.m2 * w2 - zeta;
      const cplx e = b.m1 * w1 * w1 + b.m2 * w2 * w2;
      det[i] = 1 - std::norm(e);
      const cplx dz = (f - e * std::conj(f)) / det[i];
      z[i] -= dz;
      // Converging quadratically, a step of 1e-6 (relative) leaves an error
      // near 1e-12 (times E'/D, the rate of the convergence).
      // E at the converged point follows from the last one's to first order,
      // E - E' conj(dz), off by about E'' dz^2 (1e-12), without a division.
      // Over the benchmark's tracks at rho = 1e-3 and 1e-2 (3566 disks) the
      // approximation's values moved by at most 1.7e-10 from those of steps
      // down to 1e-8, and it took 9 % less time; steps down to 1e-5 moved
      // its error estimates by up to 3e-7 of the value.
      if (std::norm(dz) <= 1e-12 * (1 + std::norm(z[i]))) {
        const cplx e1k = -2.0 * (b.m1 * w1 * w1 * w1 + b.m2 * w2 * w2 * w2);
        det[i] = 1 - std::norm(e - e1k * std::conj(dz));
        open &= ~(1u << i);
      }
    }
  }
  if (open != 0) return false;
  for (int i = 0; i < n; ++i) {
    if (!(std::fabs(det[i]) > 0)) return false;
    // Two starts that reach the same image would count it twice.
    for (int j = 0; j < i; ++j)
      if (std::norm(z[j] - z[i]) <= 1e-16 * (1 + std::norm(z[i]))) return false;
    a += 1 / std::fabs(det[i]);
  }
  return std::isfinite(a);
}

// The directions of the approximation's ring points, exp(i phi) formed once
// (the sines and cosines were 4 % of its time), each as std::polar gives it.
struct RingDirections {
  cplx six[6];       // k 60 degrees
  cplx eight[8];     // k 45 degrees
  cplx eightb[8];    // 22.5 + k 45 degrees
  cplx twelve[6];    // 30 + k 60 degrees (with six, the limb's ring of twelve)
  cplx twelvea[12];  // 15 + k 30 degrees
  cplx twelveb[12];  // 7.5 + k 30 degrees
  RingDirections() {
    for (int k = 0; k < 6; ++k) six[k] = std::polar(1.0, dpi * k / 3);
    for (int k = 0; k < 8; ++k) {
      eight[k] = std::polar(1.0, dpi * k / 4);
      eightb[k] = std::polar(1.0, dpi * (2 * k + 1) / 8);
    }
    for (int k = 0; k < 6; ++k) twelve[k] = std::polar(1.0, dpi * (2 * k + 1) / 6);
    for (int k = 0; k < 12; ++k) {
      twelvea[k] = std::polar(1.0, dpi * (2 * k + 1) / 12);
      twelveb[k] = std::polar(1.0, dpi * (4 * k + 1) / 24);
    }
  }
};
const RingDirections ringdirs;

// The darkened disk's moment m_2n = int I s^(2n+1) ds / int I s ds (s = r/rho,
// I = 1 - c + c sqrt(1 - s^2)) beyond disk_moments's three, n = 4 .. 6, with
// int_0^1 s^(2n+1) sqrt(1 - s^2) ds = 128/3465, 256/9009, 1024/45045.
double high_moment(double c, int n) {
  constexpr double num[3] = {128, 256, 1024}, den[3] = {3465, 9009, 45045};
  return ((1 - c) / (2 * n + 2) + num[n - 4] * c / den[n - 4]) / ((1 - c) / 2 + c / 3);
}

// The point-source magnification at zeta as point_magnification gives it from
// scratch, with the five roots in z and img, mu as it leaves them, but the
// roots started from the images of each mass alone (single_mass_starts).
// Where those are the three images (follow_roots: each converges with its
// parity, none coincide, and the two other roots of the quintic solve no
// lens equation or converge apart as a pair of images) all five roots are
// known and are only polished; elsewhere (a start gone astray) they are found afresh.
// Either way the value is the roots' to rounding and depends on zeta alone.
// On the benchmark's tracks (q = 1e-3) the starts gave the three images at
// 96-100 % of the centres (without the other mass's deflection 35-58 %), and
// the tracks of rho = 1e-3 took 4-13 % less time; for q = 0.1 to 10 at
// 66-85 %, the time unchanged.
double centre_magnification(const BinaryFrame& b, cplx zeta, cplx* z, int& img, double* mu) {
  single_mass_starts(b, zeta, z);
  int three = 7;
  const bool found = follow_roots(b, zeta, z, three, 1, mu);
  return point_magnification(b, zeta, z, found, img, mu);
}

}  // namespace

double fsbl_multipole(const BinaryFrame& b, cplx zeta0, double rho, double c, double dist,
                      double& err, int* rings) {
  cplx z0[5], z[5];
  int img = 0;
  double mu[5];
  const double a0 = centre_magnification(b, zeta0, z0, img, mu);
  // E of each image, and the Laplacian of the magnification at the centre:
  // with E(w) = sum m_i/(w - z_i)^2 of w = conj(z), E' and E'' its
  // derivatives, D = 1 - |E|^2 and N = E' conj(E) - E^2 conj(E'), the chain
  // rule through dz = (dzeta - E conj(dzeta))/D gives for one image
  //   Lap (1/D) = 4 [(|E'|^2 (1 + 2 |E|^2) - 2 Re(conj(E)^2 E'')) D + 3 |N|^2]/D^5,
  // and the ring mean's r^2 term is Lap A/4 with no ring to measure it.
  cplx e0[5], e10[5];
  double lap = 0;
  for (int k = 0; k < 5; ++k) {
    const cplx zc = std::conj(z0[k]);
    const cplx w1 = 1.0 / (zc - b.z1), w2 = 1.0 / (zc - b.z2);
    const cplx v1 = w1 * w1, v2 = w2 * w2;
    e0[k] = b.m1 * v1 + b.m2 * v2;
    e10[k] = -2.0 * (b.m1 * v1 * w1 + b.m2 * v2 * w2);
    if (!(img >> k & 1)) continue;
    const cplx e = e0[k];
    const cplx e1 = e10[k];
    const cplx e2 = 6.0 * (b.m1 * v1 * v1 + b.m2 * v2 * v2);
    const double ee = std::norm(e), d = 1 - ee, d2 = d * d;
    const cplx n = e1 * std::conj(e) - e * e * std::conj(e1);
    const double l =
        4 *
        ((std::norm(e1) * (1 + 2 * ee) - 2 * (std::conj(e) * std::conj(e) * e2).real()) * d +
         3 * std::norm(n)) /
        (d2 * d2 * d);
    lap += d > 0 ? l : -l;
  }
  // A point's value: its images followed from the centre's (the caller keeps
  // the caustic off the disk), or solved afresh where that fails.
  auto at = [&](cplx zeta) {
    double a = 0;
    if (follow_images(b, zeta, zeta0, z0, e0, e10, img, a)) return a;
    int im = 0;
    std::copy(z0, z0 + 5, z);
    return point_magnification(b, zeta, z, true, im, mu);
  };
  const DiskMoments mo = disk_moments(c);
  const double ratio2 = dist > 0 ? (rho / dist) * (rho / dist) : 1;
  // First the six points of the limb at multiples of 60 degrees. Their mean
  // holds the angular harmonics 0, 6, 12, ... of the magnification, so beyond
  // the r^2 term it is the ring mean's r^4 term with nothing but terms of
  // order r^6 added: the disk's mean to order r^4 from seven values.
  const double q2 = rho * rho * lap / 4;  // the ring mean's r^2 term at the limb
  double six[6];
  double sum6 = 0;
  for (int k = 0; k < 6; ++k) sum6 += six[k] = at(zeta0 + rho * ringdirs.six[k]);
  const double q4 = sum6 / 6 - a0 - q2;
  const double am6 = a0 + q2 * mo.m2 + q4 * mo.m4;
  // The next terms, if the series went on as (rho/D)^2 per order: the
  // hexadecapole's, and the quadrupole's two orders on (the hexadecapole can
  // pass through zero while the terms beyond it do not).
  const double hex = std::fabs(q4 * mo.m4);
  const double next = std::max(hex * ratio2, std::fabs(q2 * mo.m2) * ratio2 * ratio2);
  // Where the caustic is many radii away and the hexadecapole itself, read
  // off the limb (not extrapolated), is a tenth of the tolerance, the terms
  // beyond it are smaller still, also beside a cusp, whose ridge the limb
  // crosses: over the scans of tracks and cusp axes this served at errors
  // below 1e-6. Nearer, the limb can miss the ridge: 5.9 radii beyond a
  // central cusp the hexadecapole read 7e-6 with the value 1e-3 off, which
  // the distance and the quadrupole's term two orders on both reject; and
  // with the distance measured closer (no longer less the caustic's largest
  // gap), 8.7 and 9.6 radii beyond cusps the seven values were 5.7e-5 and
  // 5.5e-5 off with the estimate at 3e-6 and 8e-7. From 10 radii on, with
  // the rings serving the same disks nearer (14 points more), the values
  // served over the scans were at most 2.2e-5 off, the shares unchanged.
  if (rings) *rings = 1;
  if (dist >= cheapradii * rho && hex <= cheaptol * am6 && next <= approxtol * am6) {
    err = next;
    return am6;
  }
  // Where the estimate is well beyond the tolerance, the rings below would
  // seldom serve (over the scans, tried beyond 10 times the tolerance too,
  // they served 1.5 % more disks, at the cost of the rings everywhere).
  if (!(next <= hopeless * approxtol * am6)) {
    err = next;
    return am6;
  }
  // Otherwise the disk's mean from two rings of eight points, at the limb
  // and at r^2 = x rho^2 (turned by 22.5 degrees), with a2 from the
  // Laplacian. The mean over eight points holds the angular harmonics 0, 8,
  // 16, ..., so with M = mean - A0 - a2 r^2 and Ak = ak rho^k the ring means
  // are
  //   M(rho) = A4 + A6 + A8 + ...,  M(x) = A4 x^2 + A6 x^3 + A8 x^4 + ...,
  // solved for A4 and A6. The term A8 left out enters the disk's mean as
  // A8 (-x m4 + (1 + x) m6 - m8), which vanishes at x = (m6 - m8)/(m4 - m6)
  // (0.6 for the uniform disk): the rings give the disk's mean to order r^8,
  // the error that of order r^10 and the ring's own harmonic 8. The four
  // rings of four points before (+ rings at rho/2, 3 rho/4 and rho, x ring
  // at rho, the same number of points) measured their order r^6 with the
  // harmonic 4 in it, which the disk's mean does not hold: their estimate was
  // 100 to 1000 times the error 8 to 13 radii from the planetary caustic
  // (3e-5 for 3e-8), and the value itself was good to order r^6 only.
  if (rings) *rings = 2;
  const double m8 = high_moment(c, 4);
  const double x = (mo.m6 - m8) / (mo.m4 - mo.m6);
  double outer = six[0] + six[3], inner = 0;  // the six's points at 0 and 180 degrees
  for (int k = 0; k < 8; ++k) {
    if (k % 4 != 0) outer += at(zeta0 + rho * ringdirs.eight[k]);
    inner += at(zeta0 + std::sqrt(x) * rho * ringdirs.eightb[k]);
  }
  const double r1 = outer / 8 - a0 - q2, r2 = inner / 8 - a0 - q2 * x;
  const double a6 = (r2 - x * x * r1) / (x * x * (x - 1));
  const double a4 = r1 - a6;
  const double am = a0 + q2 * mo.m2 + a4 * mo.m4 + a6 * mo.m6;
  // The error: the order r^6 term times the series' rate per order squared
  // (two orders on), the rate the larger of (rho/D)^2 and the rate measured
  // from the terms themselves, A6/A4 or over two orders sqrt(A6/A2),
  // whichever is smaller (a term passing through zero makes a ratio over it
  // meaningless; beside a cusp both exceed the distance's rate). A6 itself
  // can pass through zero where the terms beyond it do not: A4 carried on
  // three orders at the larger of (rho/D)^2 and A4/A2 guards against that
  // (on a close planet's caustic, with A2, A4, A6 at 6e-2, 1.6e-2, 8e-5 of
  // the value, the value was 6.5e-5 off), and A2 four orders on at the
  // distance's rate. The harmonic 8 of the limb's ring goes into the value
  // unseen; the harmonic 6 measures it: the six points' mean less the
  // eight's, which is large beside a cusp's ridge, where the value was 1e-4
  // to 7e-4 off with the terms estimating 1e-5; a tenth of it stood above
  // the error at every such disk of the scans. Over scans of the benchmark's
  // tracks and of sweeps past the cusps of q = 1e-4 to 1e-2 at rho = 1e-3 to
  // 1e-2 (27000 disks against contours at 1e-8), the values the rings
  // served were at most 2.2e-5 off uniform and 4.8e-5 at c = 0.5, whatever
  // the first estimate (hopeless only spares the rings where they would not
  // serve).
  const double t2 = std::fabs(q2 * mo.m2), t4 = std::fabs(a4 * mo.m4), t6 = std::fabs(a6 * mo.m6);
  const double measured = std::min(t4 > 0 ? t6 / t4 : 1.0, t2 > 0 ? std::sqrt(t6 / t2) : 1.0);
  const double rate = std::max(ratio2, measured);
  const double rate4 = std::max(ratio2, t2 > 0 ? t4 / t2 : 1.0);
  const double harm = std::fabs(sum6 / 6 - outer / 8);
  err = std::max({t6 * rate * rate, t4 * rate4 * rate4 * rate4,
                  t2 * ratio2 * ratio2 * ratio2 * ratio2, harm / 10});
  if (err <= approxtol * am) return am;
  // The guards above are loose where a term passes through zero (A2 nearly
  // vanishing makes A4/A2 huge): 6 to 10 radii beyond the benchmark's
  // resonant caustic they estimated 1e-4 to 0.2 for values 1e-6 off. There
  // the disk's mean is formed again, from rings of twelve points (the
  // harmonics 12, 24, ... in their means), one at the limb (the six points
  // and six between) and two at r^2 = xa rho^2, xb rho^2 (turned by 15 and
  // 7.5 degrees). With a0 and the r^2 term known, the rings give A4, A6, A8,
  // and the two radii are the nodes that make the rule exact for the terms
  // r^10 and r^12 as well: with e_k = m_2k and xa, xb the roots of
  // x^2 - S x + P,
  //   S (e3 - e4) + P (e3 - e2) = e4 - e5,  S (e4 - e5) + P (e4 - e3) = e5 - e6
  // (for the uniform disk xa, xb = (4 +- sqrt 2)/7). The value's error is
  // then of order r^14 and the rings' harmonic 12. It is estimated from
  // three sides, the largest taken:
  //   - its difference from the two rings' value, whose error is of order
  //     r^10 and the harmonic 8, times the rate below (on the track
  //     6 radii beyond the resonant caustic the eights' value was 3e-5 to
  //     1e-4 off, the twelves' 1e-6 to 7e-6);
  //   - A8 carried three orders at the larger of (rho/D)^2 and the rate the
  //     terms measure (A8/A6 or over two orders sqrt(A8/A4), the smaller);
  //   - the harmonics 6 and 8 of the limb's ring (the six points' mean and
  //     the eight's less the twelve's), the larger, two orders of (rho/D)^2
  //     on, for its harmonic 12: beside a cusp's ridge, where those are
  //     large, the difference alone came 3 to 7 times below the error.
  // Over 10 lenses (q 1e-4 to 1e-2, separations 0.7 to 1.5), rho 1e-4 to
  // 3e-2 and c = 0, 0.5, 1, of 30000 disks 1.5 to 15 radii from the caustic
  // where the eights' estimate refused, these rings served 24000, at most
  // 1.2e-5, 2e-5 and 3.9e-5 off (c = 0, 0.5, 1) against references from
  // dense annuli of contours at 1e-8 (the difference alone, not times the
  // rate, served 800 fewer, at most 2e-5 off). On the benchmark's planetary
  // track at rho 1e-2 they served 41 of the 49 disks they were tried on
  // (30 points more, about 12 lens2 evaluations).
  if (rings) *rings = 3;
  const double m10 = high_moment(c, 5), m12 = high_moment(c, 6);
  const double a11 = mo.m6 - m8, a12 = mo.m6 - mo.m4, b1 = m8 - m10;
  const double a21 = m8 - m10, a22 = m8 - mo.m6, b2 = m10 - m12;
  const double det = a11 * a22 - a12 * a21;
  const double sx = (b1 * a22 - a12 * b2) / det, px = (a11 * b2 - a21 * b1) / det;
  const double disc = std::sqrt(sx * sx / 4 - px);
  const double xa = sx / 2 + disc, xb = sx / 2 - disc;
  double limb12 = sum6, ringa = 0, ringb = 0;
  for (int k = 0; k < 6; ++k) limb12 += at(zeta0 + rho * ringdirs.twelve[k]);
  for (int k = 0; k < 12; ++k) {
    ringa += at(zeta0 + std::sqrt(xa) * rho * ringdirs.twelvea[k]);
    ringb += at(zeta0 + std::sqrt(xb) * rho * ringdirs.twelveb[k]);
  }
  // g(t) = A4 + A6 t + A8 t^2 (the rings' means less a0 and the r^2 term,
  // over t^2) through its values at t = 1, xa, xb, by divided differences.
  const double g1 = limb12 / 12 - a0 - q2;
  const double ga = (ringa / 12 - a0 - q2 * xa) / (xa * xa);
  const double gb = (ringb / 12 - a0 - q2 * xb) / (xb * xb);
  const double d1 = (ga - g1) / (xa - 1), d2 = (gb - ga) / (xb - xa);
  const double b8 = (d2 - d1) / (xb - 1);
  const double b6 = d1 - b8 * (1 + xa);
  const double b4 = g1 - b6 - b8;
  const double am12 = a0 + q2 * mo.m2 + b4 * mo.m4 + b6 * mo.m6 + b8 * m8;
  const double u4 = std::fabs(b4 * mo.m4), u6 = std::fabs(b6 * mo.m6), u8 = std::fabs(b8 * m8);
  const double rate12 =
      std::max(ratio2, std::min(u6 > 0 ? u8 / u6 : 1.0, u4 > 0 ? std::sqrt(u8 / u4) : 1.0));
  const double h6 = std::fabs(sum6 / 6 - limb12 / 12), h8 = std::fabs(outer / 8 - limb12 / 12);
  err = std::max({std::fabs(am12 - am) * rate12, u8 * rate12 * rate12 * rate12,
                  std::max(h6, h8) * ratio2 * ratio2});
  return am12;
}

namespace {

// Uniform disk of radius r by the contour, with the sure method behind it;
// crossings and geometry as contour_disk's (0 from the last resort).
double uniform_disk(const BinaryFrame& b, cplx zeta0, double r, bool& rough, int& crossings,
                    double tol = contourtol, bool* traced = nullptr, bool geometry = false) {
  ProgramState& s = state();
  ++s.nfscontour;
  double a = 0;
  crossings = 0;
  if (traced) *traced = true;  // the contour storage holds this disk's limb
  if (contour_disk(b, zeta0, r, tol, false, a, &crossings, geometry)) return a;
  ++s.nfsfallback;
  if (contour_disk(b, zeta0, r, tol, true, a, &crossings)) return a;
  if (traced) *traced = false;
  // A limb through a cusp's tip (three images meeting on it) cannot be
  // paired however fine the arcs: the disk a hair smaller or larger, whose
  // magnification differs by about 2 nudge.
  for (const double f : {1 - nudge, 1 + nudge})
    if (contour_disk(b, zeta0, r * f, tol, false, a, &crossings, geometry)) return a;
  ++s.nfsfailed;
  rough = true;
  crossings = 0;
  return polar_disk(b, zeta0, r);
}

// Uniform disk of radius r about zeta0, whose centre lies at least dist from
// the caustic (dist <= 0: unknown): the multipole approximation where the
// caustic is far enough and its estimated error small, the contour otherwise.
double uniform_any(const BinaryFrame& b, cplx zeta0, double r, double dist, double tol, bool& rough,
                   int& crossings) {
  if (dist > farradii * r) {
    double err = 0;
    const double am = fsbl_multipole(b, zeta0, r, 0, dist, err);
    if (err <= approxtol * am) {
      crossings = 0;
      return am;
    }
  }
  return uniform_disk(b, zeta0, r, rough, crossings, tol);
}

// The least distance from zeta0 to the caustic through the kept points a, p,
// c (p between, a and c its neighbours on either side): the quadratic curve
// C(x) = p + V x + W x^2 through them (x = -|a - p|, 0, |c - p|), by Newton's
// steps on |C(x) - zeta0|^2 from p. The kept points lie up to a gap apart
// (where the caustic is long, several radii of a small disk), and the nearest
// of them can be farther than the caustic by a fair part of the radius:
// beside a close planet's central caustic at rho = 3e-3 the first touch at
// r^2/rho^2 = 0.8697 was put at 0.9047, and the Simpson panel on its far side
// then held the kink.
double nearest_on_arc(cplx a, cplx p, cplx c, cplx zeta0) {
  const double h1 = std::abs(a - p), h2 = std::abs(c - p);
  const cplx W = ((a - p) / h1 + (c - p) / h2) / (h1 + h2), V = (c - p) / h2 - W * h2;
  double x = 0;
  for (int it = 0; it < 6; ++it) {
    const cplx e = p + (V + W * x) * x - zeta0, de = V + 2.0 * W * x;
    const double d1 = (std::conj(e) * de).real();
    const double d2 = std::norm(de) + 2 * (std::conj(e) * W).real();
    if (!(d2 > 0)) break;
    x = std::clamp(x - d1 / d2, -h1, h2);
  }
  return std::min(std::abs(p - zeta0), std::abs(p + (V + W * x) * x - zeta0));
}

// Radii below rho where the circle about zeta0 meets the caustic in a new way:
// where it passes a cusp, or touches a fold (a local extremum of the
// distance from zeta0 along the caustic). Between them the profile of the
// annuli is smooth; at them its slope changes abruptly (beside the cusps of
// the caustic near the star the slope of s A_u(rho sqrt s) peaks like a
// logarithm, with the circle's crossings of the caustic the same on either
// side, so that the crossings do not show it). From the kept caustic
// points (sorted by x): a point's neighbours along the caustic are its
// nearest point and the nearest on the other side of it; a point whose
// other side has none as near (within neighbourfar times the nearest's
// distance) is a cusp (the points of the critical curve's phases crowd at
// a cusp's tip, where the caustic point stands still); a point nearer or
// farther than both neighbours is a fold's tangency, its radius refined by
// the parabola through the three. Writes at most nmax values of s = r^2/rho^2
// in (smin, 1 - smin) into sk, sorted, those within smerge of one another
// merged; returns their number. touch: the caustic's least distance from
// zeta0 (nearest_on_arc beside the nearest kept point), -1 where no kept point
// lies within rho; cuspnear: a cusp lies outside the disk within cuspradii rho.
int profile_kinks(cplx zeta0, double rho, double* sk, int nmax, double& touch, bool& cuspnear) {
  constexpr double neighbourfar = 6;
  constexpr double smin = 0.02, smerge = 0.01;
  constexpr double cuspnudge = 1e-3;
  const ProgramState& s = state();
  const double reach = cuspradii * rho + 2 * s.fscausticgap;
  std::vector<cplx> pts;  // in order of x, as kept
  for (int k = 1; k <= s.nfsbox; ++k) {
    const CausticBox& bx = s.fsbox_i(k);
    const double dx = std::max({bx.x0 - zeta0.real(), zeta0.real() - bx.x1, 0.0});
    const double dy = std::max({bx.y0 - zeta0.imag(), zeta0.imag() - bx.y1, 0.0});
    if (dx * dx + dy * dy > reach * reach) continue;
    for (int i = bx.first; i <= bx.last; ++i)
      if (std::norm(s.fscaustic_i(i) - zeta0) < reach * reach) pts.push_back(s.fscaustic_i(i));
  }
  const int n = static_cast<int>(pts.size());
  std::vector<double> found;
  touch = -1;
  cuspnear = false;
  double nearest = rho;
  for (int i = 0; i < n; ++i) {
    const double di = std::abs(pts[i] - zeta0);
    if (di >= cuspradii * rho) continue;
    // The nearest point: the search in x stops where x alone is farther.
    int j1 = -1;
    double b1 = 1e300;
    for (int dir : {-1, 1})
      for (int j = i + dir; j >= 0 && j < n; j += dir) {
        const double dx = pts[j].real() - pts[i].real();
        if (dx * dx >= b1) break;
        const double d = std::norm(pts[j] - pts[i]);
        if (d < b1) {
          b1 = d;
          j1 = j;
        }
      }
    if (j1 < 0) continue;
    const cplx v = pts[j1] - pts[i];
    const double far2 = neighbourfar * neighbourfar * b1;
    int j2 = -1;
    double b2 = far2;
    for (int dir : {-1, 1})
      for (int j = i + dir; j >= 0 && j < n; j += dir) {
        const cplx u = pts[j] - pts[i];
        if (u.real() * u.real() >= b2) break;
        if (u.real() * v.real() + u.imag() * v.imag() >= 0) continue;
        const double d = std::norm(u);
        if (d < b2) {
          b2 = d;
          j2 = j;
        }
      }
    double r = -1;
    if (di >= rho) {
      cuspnear = cuspnear || j2 < 0;
      continue;
    }
    if (di < nearest) {
      nearest = di;
      touch = j2 < 0 ? di : nearest_on_arc(pts[j1], pts[i], pts[j2], zeta0);
    }
    if (j2 < 0) {
      // A cusp; the boundary a little outside its tip, whose limb the
      // contour cannot pair (three images meet on it).
      r = di * (1 + cuspnudge);
    } else {
      const double d1 = std::abs(pts[j1] - zeta0), d2 = std::abs(pts[j2] - zeta0);
      // The parabola stands for the distance only where the points are
      // close beside it (d = sqrt(d0^2 + x^2) bends over x ~ d0): a fold
      // through the middle of the disk is the first-touch radius, known.
      if ((di < d1) == (di < d2) && std::max(b1, b2) < 0.25 * di * di) {
        // d = di + B x + A x^2 through x = -h1, 0, h2.
        const double h1 = std::sqrt(b1), h2 = std::sqrt(b2);
        const double A = ((d1 - di) / h1 + (d2 - di) / h2) / (h1 + h2);
        const double B = (d2 - di) / h2 - A * h2;
        r = A != 0 ? di - B * B / (4 * A) : di;
        if (!(r > 0) || std::fabs(r - di) > std::max(h1, h2)) r = di;
      }
    }
    if (r < 0) continue;
    const double sr = r * r / (rho * rho);
    if (sr > smin && sr < 1 - smin) found.push_back(sr);
  }
  std::sort(found.begin(), found.end());
  int m = 0;
  for (const double v : found) {
    if (m > 0 && v - sk[m - 1] < smerge) continue;
    if (m == nmax) break;
    sk[m++] = v;
  }
  return m;
}

// The darkened disk's integral int_0^1 f(y) dy, f(y) = (1 - y^2) A_u(rho
// sqrt(1 - y^2)), in t with y = 1 - (1 - t)^2 (dy = 2 (1 - t) dt), which
// smooths the disk's centre when it lies on the caustic (f ~ (1 - y)^(3/4)
// there). Panels of Simpson's rule are refined where their error is largest
// over the whole interval (not panel by panel), so the contours go where the
// profile bends. A panel holds the integrand at its ends, middle and quarter
// points; its estimate is the composite rule on its halves with Richardson's
// correction, its error the difference from the single rule over fifteen.
// Where an annulus's limb touches the caustic (or a cusp), the profile has a
// kink that five points need not show: a panel whose points' limbs cross the
// caustic a different number of times holds one, and its error is the whole
// difference. f0, n0: the limb's disk and its crossings; dist: the centre's
// distance from the caustic (a lower bound); multipole: the annuli far
// enough from it may be served by the approximation (as uniform_any; its
// crossings are none, as the limb's there).
double darkened(const BinaryFrame& b, cplx zeta0, double rho, double f0, int n0, double dist,
                bool multipole, double tol, double ringtol, bool& rough) {
  struct Panel {
    double t0, t1, f[5], sum, err;
    int n[5];
    bool edge0 = false, edge1 = false;  // t0, t1 a kink of the profile
  };
  Panel p[maxpanels];
  bool cuspnear = false;
  auto settle = [&](Panel& k) {
    const double h = k.t1 - k.t0;
    const double one = h / 6 * (k.f[0] + 4 * k.f[2] + k.f[4]);
    const double two = h / 12 * (k.f[0] + 4 * k.f[1] + 2 * k.f[2] + 4 * k.f[3] + k.f[4]);
    bool kink = false;
    for (int j = 1; j < 5; ++j) kink = kink || k.n[j] != k.n[0];
    k.sum = two + (two - one) / 15;
    // Beside a kink the profile's slope goes as log|s - sk| (or its
    // curvature as |s - sk|^(-1/2) by a fold), and Simpson's rule on the
    // panel touching it converges as h^2 (h^2.5) at best rather than h^4;
    // on the first, coarse panels the difference of the two rules was a
    // fifth of the error (a third, as the asymptotic rate has it, left disks
    // beside the cusps near the star 3e-4 to 5e-4 off within the estimate),
    // so such a panel takes the whole difference.
    //
    // A cusp just outside the disk bends the profile steeply over a band of
    // radii well inside the limb, which the nodes of a wide panel need not
    // see: on a close planet's central caustic at rho = 1e-2, with two cusps
    // 1.04 rho from the centre, the halves of the disk were each twice their
    // rules' difference off and their estimates summed to half the tolerance
    // (9.3e-4 off at c = 1, 4.7e-4 at c = 0.5). There panels wider than
    // cuspwide take the whole difference too.
    const bool wide = cuspnear && h > cuspwide;
    k.err = std::fabs(two - one) / (kink || wide || k.edge0 || k.edge1 ? 1 : 15);
  };
  // An annulus's relative error enters the integral times its weight
  // w = 2 (1 - t)(1 - y^2), whose mean over t is 2/3: the annuli at the
  // tolerance (2/3)/w of ringtol bound the sum of their errors as ringtol at
  // every annulus would, and the inner annuli (w small) are formed with fewer
  // points.
  auto g = [&](double t, int& n) {
    const double y = 1 - (1 - t) * (1 - t);
    const double w = 2 * (1 - t) * (1 - y * y);
    const double tol = std::min(maxannulustol, ringtol * (2.0 / 3) / std::max(w, 1e-3));
    return w *
           uniform_any(b, zeta0, rho * std::sqrt(1 - y * y), multipole ? dist : 0, tol, rough, n);
  };
  Panel& p0 = p[0];
  p0.t0 = 0;
  p0.t1 = 1;
  p0.f[0] = 2 * f0;
  p0.n[0] = n0;
  int np = 1;
  // The annulus that first touches the caustic (radius about the centre's
  // distance from it, known from the disk's test) is a kink of the profile:
  // with a panel boundary there neither panel holds it (an eighth fewer
  // annuli across the planetary caustic at rho = 1e-2, and beside a cusp
  // 4e-5 off where a single panel over it left 7e-4). So are the radii
  // where the circle passes a cusp or touches a fold (profile_kinks): beside
  // the cusps near the star a panel over one was 1.7e-3 off at c = 1 with
  // its estimate below the tolerance. Kinks within mint (in t) of either end
  // are left to the panels' refinement: the first touch too, which counted
  // only beyond a fiftieth of the area before, so that a cusp's circle
  // 0.994 rho from the centre (t = 0.058) lay within the first panel
  // unseen (3.4e-4 off at c = 0.5).
  double sk[maxkinks + 1];
  double touch = -1;
  int nk = profile_kinks(zeta0, rho, sk, maxkinks, touch, cuspnear);
  // (dist + gap is the nearest kept caustic point's distance, also where
  // dist, a lower bound, is negative: by the small caustic near the star the
  // gap of the kept points exceeds the distance.)
  const double rc = touch >= 0 ? touch : dist + state().fscausticgap;
  const double sc = rc * rc / (rho * rho);
  if (sc > 0 && sc < 1) {
    int k = nk++;
    for (; k > 0 && sk[k - 1] > sc; --k) sk[k] = sk[k - 1];
    sk[k] = sc;
  }
  // Boundaries in t, from the limb (t = 0) inwards. Kinks within mint of one
  // another make a cluster (where the circle passes a cusp, the crossings go
  // 2, 4, 2 over a narrow range of radii, the profile bulging between): both
  // its ends are boundaries, so that the bulge has a narrow panel of its own
  // (a panel with the bulge beside one end sees none of it in its nodes: 4e-4
  // off at c = 1 with its estimate a sixth of that). Kinks within mint of
  // either end are left to the panels' refinement.
  double tb[2 * maxkinks + 4];
  int nb = 0;
  tb[nb++] = 0;
  double c0 = -1, c1 = -1;  // the open cluster
  auto close = [&] {
    if (c0 < 0 || nb > maxpanels / 2) return;
    tb[nb++] = c0;
    if (c1 - c0 > cluster_min) tb[nb++] = c1;
  };
  for (int k = nk - 1; k >= 0; --k) {
    // The circle at a kink passes through a cusp's tip or touches a fold,
    // where its contour cannot be formed (the sure method's neither: the
    // fallback costs two contours before the nudged disk serves); a circle
    // a millionth smaller misses the caustic and is formed at once. Over
    // 1392 darkened disks on and beside caustics the fallbacks fell from 10
    // to 2, the values unchanged.
    const double tk = 1 - std::sqrt(1 - std::sqrt(1 - sk[k] * (1 - 2 * kinknudge)));
    if (tk < mint || 1 - tk < mint) continue;
    if (c0 >= 0 && tk - c1 < mint) {
      c1 = tk;
      continue;
    }
    close();
    c0 = c1 = tk;
  }
  close();
  tb[nb++] = 1;
  for (int k = 0; k + 1 < nb; ++k) {
    Panel& pk = p[np - 1];
    pk.t0 = tb[k];
    pk.t1 = tb[k + 1];
    pk.edge0 = k > 0;
    pk.edge1 = k + 2 < nb;
    if (k > 0) {
      pk.f[0] = p[np - 2].f[4];
      pk.n[0] = p[np - 2].n[4];
    }
    for (int j = 1; j <= 3; ++j) pk.f[j] = g(pk.t0 + (pk.t1 - pk.t0) * 0.25 * j, pk.n[j]);
    if (k + 2 < nb) {
      pk.f[4] = g(pk.t1, pk.n[4]);
      ++np;
    } else {
      pk.f[4] = 0;  // the disk of radius 0, whose crossings are its neighbour's
      pk.n[4] = pk.n[3];
    }
  }
  for (int k = 0; k < np; ++k) settle(p[k]);
  // A panel beside a kink wider than kinkwide is split whatever its estimate:
  // there the kink's term (its slope's logarithm) and the smooth profile's
  // term of the rules' errors are alike in size, and on the first, coarse
  // nodes they can cancel in the rules' difference. A disk centred on the
  // caustic near the star, with a circle passing a cusp at t = 0.358, had
  // the panel from there to the centre 0.18 off (its rules differed by
  // 0.015: 5.6e-4 off at c = 1 within the tolerance); its halves were good.
  // So was a disk beside a close planet's small caustic (q = 1e-4), whose
  // three cusps lie within 0.03 rho of one radius: its panel from there to
  // the centre, 0.69 wide, was eight times its rules' difference off
  // (6.4e-4 at c = 0.5). With the halves' errors from their parent's value
  // (below) panels of 0.35 to 0.45 need no forced split: over 1833 disks on
  // and beside caustics the worst errors stayed as they were with 1-5 %
  // fewer annuli; at 0.5 the worst at c = 1 rose from 1.6e-4 to 1.74e-4,
  // at 0.7 to 5.6e-4.
  for (;;) {
    double total = 0;
    int worst = 0, wide = -1;
    for (int k = 0; k < np; ++k) {
      total += p[k].err;
      if (p[k].err > p[worst].err) worst = k;
      const double h = p[k].t1 - p[k].t0;
      if ((p[k].edge0 || p[k].edge1) && h > kinkwide && (wide < 0 || h > p[wide].t1 - p[wide].t0))
        wide = k;
    }
    if ((wide < 0 && total <= tol) || np == maxpanels) break;
    // Split the worst panel (or the widest beside a kink) into halves; each
    // needs its new quarter points.
    Panel& w = p[wide >= 0 ? wide : worst];
    Panel& r = p[np++];
    const double parent = w.sum, hp = w.t1 - w.t0;
    bool rough_pair = w.edge0 || w.edge1 || (cuspnear && hp > cuspwide);
    for (int j = 1; j < 5; ++j) rough_pair = rough_pair || w.n[j] != w.n[0];
    const double tm = (w.t0 + w.t1) / 2;
    r.t0 = tm;
    r.t1 = w.t1;
    r.edge0 = false;
    r.edge1 = w.edge1;
    w.edge1 = false;
    r.f[0] = w.f[2];
    r.f[2] = w.f[3];
    r.f[4] = w.f[4];
    r.n[0] = w.n[2];
    r.n[2] = w.n[3];
    r.n[4] = w.n[4];
    w.t1 = tm;
    w.f[4] = w.f[2];
    w.f[2] = w.f[1];
    w.n[4] = w.n[2];
    w.n[2] = w.n[1];
    const double hq = (tm - w.t0) / 4;
    w.f[1] = g(w.t0 + hq, w.n[1]);
    w.f[3] = g(w.t0 + 3 * hq, w.n[3]);
    r.f[1] = g(r.t0 + hq, r.n[1]);
    r.f[3] = g(r.t0 + 3 * hq, r.n[3]);
    settle(w);
    settle(r);
    // The halves' values against the panel's own, both the five-point rule
    // with Richardson's correction, measure that value's error from nine
    // points, and the halves' from the order of the rule: at most a
    // fifteenth of it where the profile is smooth (a sixty-third at the
    // asymptotic rate), the whole of it beside a kink or a cusp (a third at
    // the rate of a logarithmic slope). That sum takes the place of the
    // halves' own estimates, shared in their proportion: those, the
    // three-point rule's difference from the composite one, see the
    // weight's own curvature (w is of degree 5 in t, which the five-point
    // rule integrates exactly and Simpson's does not) and still exceed the
    // error once the profile is resolved. Over 1392 darkened disks on and
    // beside caustics and 441 beside a small caustic (c = 0.5 and 1) the
    // annuli fell by 1.5-4.5 %, the worst errors as they were and the 99th
    // percentiles as low or lower. Not after the first split of the whole
    // interval: its three annuli and the halves' seven agreed there by
    // chance, both 1.2e-3 off beside the resonant caustic's cusp (c = 1).
    if (hp < 1) {
      for (int j = 1; j < 5; ++j) rough_pair = rough_pair || w.n[j] != w.n[0] || r.n[j] != r.n[0];
      const double d = std::fabs(parent - (w.sum + r.sum)) / (rough_pair ? 1 : 15);
      const double ew = w.err, er = r.err;
      if (ew + er > 0) {
        w.err = d * ew / (ew + er);
        r.err = d * er / (ew + er);
      }
    }
  }
  double sum = 0;
  for (int k = 0; k < np; ++k) sum += p[k].sum;
  return sum;
}

}  // namespace

namespace {

// The disk by the contour; the darkened one's profile in the image plane, or
// where that fails from annuli by Simpson's panels. dist: the centre's
// distance from the caustic (a lower bound). multipole: annuli far enough
// from the caustic may be served by the approximation (otherwise contours at
// every annulus).
FsStatus disk_contour(const BinaryFrame& b, cplx zeta0, double rho, double c, double dist,
                      bool multipole, double& a) {
  // The annuli's contours start from one another's first limb point, never
  // from another disk's (the result depends on this disk alone).
  ProgramState& s = state();
  s.fsfirstuse = true;
  s.fsfirstimg = 0;
  bool rough = false;
  int crossings = 0;
  bool traced = false;
  double limb = uniform_disk(b, zeta0, rho, rough, crossings, c > 0 ? darklimbtol : contourtol,
                             &traced, c > 0);
  if (c == 0) {
    a = limb;
  } else {
    // The error of a is c/(1 - c/3) times the integral's.
    const double tol = annulitol * limb * (1 - c / 3) / c;
    // The annuli's relative errors, averaged with the integral's weights
    // (whose sum is 2/3, and each annulus's value about the disk's), reach a
    // as c (2/3)/(1 - c/3) times their mean: at c = 1 fully, at c = 0.5 by
    // 0.4. Their tolerance keeps their share of a's error at annulustol
    // whatever c (1e-4 for an annulus of the mean weight at c = 1, 2.5e-4 at
    // c = 0.5). The annuli's measured errors stay far below this share: on
    // disks at c = 0.5 on and beside caustics, annulustol 6e-5 -> 1.5e-4 left
    // the disks' worst and 99th-percentile errors as they were. With
    // annulitol for the sum over annuli and (1 - c)/(1 - c/3) of contourtol
    // for the limb the disk stays within 3e-4 whatever c.
    const double ringtol = std::min(maxannulustol, annulustol * (1 - c / 3) / (c * 2 / 3));
    // The profile in the image plane from the limb's contour (finite_plane.h),
    // and where the plane serves, the images' area it integrated is the
    // uniform part: over the scan disks its nested rules put it within a few
    // 1e-6 of the references, where the contour at contourtol is within 2e-5.
    // Where it fails on the looser limb (a chord end's Newton steps, started
    // from the traced boundary, not converging), the limb is traced again from
    // the start at the contour's full tolerance, and the plane tried once
    // more on it; the annuli, which need that limb too, where it fails again.
    // (Rules over a few annuli, tried first off the caustic, failed their
    // check on most disks of the light-curve tracks near it and cost more
    // than the plane where they held.)
    double dark = 0, aplane = 0;
    bool plane = traced && plane_profile(b, zeta0, rho, limb, planetol, dark, nullptr,
                                         planematch + darklimbtol, &aplane);
    if (!plane) {
      s.fsfirstimg = 0;
      limb = uniform_disk(b, zeta0, rho, rough, crossings, contourtol, &traced);
      plane = traced && plane_profile(b, zeta0, rho, limb, planetol, dark, nullptr,
                                      planematch + contourtol, &aplane);
    }
    if (plane) {
      ++s.nfsplane;
      limb = aplane;
    } else {
      ++s.nfsannuli;
      dark = darkened(b, zeta0, rho, limb, crossings, dist, multipole, tol, ringtol, rough);
    }
    a = ((1 - c) * limb + c * dark) / (1 - c / 3);
  }
  s.fsfirstuse = false;
  return rough ? FsStatus::rough : FsStatus::ok;
}

}  // namespace

FsStatus fsbl_contour(const BinaryFrame& b, cplx zeta0, double rho, double c, double& a) {
  const double dist = caustic_distance(b, b.m2 / b.m1, zeta0);
  return disk_contour(b, zeta0, rho, c, dist, false, a);
}

FsStatus fsbl_disk(double xs, double ys, double xp, double yp, double q, double rho, double c,
                   double& a, bool& approx) {
  ProgramState& s = state();
  ++s.nfscall;
  const BinaryFrame b = binary_frame(xp, yp, q);
  const cplx zeta0 = to_binary(b, xs, ys);
  approx = false;
  const double dist = caustic_distance(b, q, zeta0);
  if (dist > farradii * rho) {
    double err = 0;
    const double am = fsbl_multipole(b, zeta0, rho, c, dist, err);
    if (err <= approxtol * am) {
      ++s.nfsapprox;
      approx = true;
      a = am;
      return FsStatus::ok;
    }
  }
  return disk_contour(b, zeta0, rho, c, dist, true, a);
}

FsStatus fsbl(float xs, float ys, float xp, float yp, float q, float rho, float c, float& a) {
  const float args[7] = {xs, ys, xp, yp, q, rho, c};
  a = 0;
  for (const float v : args)
    if (!std::isfinite(v)) return FsStatus::bad_input;
  if (rho < 0 || c < 0 || c > 1 || !(q > 0) || (xp == 0 && yp == 0)) return FsStatus::bad_input;
  if (rho == 0) {
    lens2(xs, ys, xp, yp, q, a);
    return FsStatus::ok;
  }
  double v = 0;
  bool approx = false;
  const FsStatus st = fsbl_disk(xs, ys, xp, yp, q, rho, c, v, approx);
  if (!std::isfinite(v) || v > 3.4e38 || v <= 0) {
    ++state().nfsfailed;
    return FsStatus::failed;
  }
  a = static_cast<float>(v);
  return st;
}

}  // namespace zolka
