#include "lens/finite_plane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/state.h"

namespace zolka {

namespace {

constexpr double dpi = 3.14159265358979323846;
constexpr double dtwopi = 2 * dpi;
constexpr double eps = std::numeric_limits<double>::epsilon();
constexpr int nsub = 8;            // polyline segments per arc of an image track that turns
constexpr int maxheightlevel = 5;  // a panel's finest rule has 2^(l+1) - 1 = 63 lines
constexpr int nfineheight = 64;    // 2^(maxheightlevel + 1)
constexpr int nchordlevel = 5;     // a chord's rules have 1, 3, 7, 15 and 31 nodes
constexpr int nfinechord = 32;     // 2^nchordlevel
// A panel's rule at level l > startlevel settles when its integrals moved
// less than panelshare[l] times tol (of the images' area) from the level
// before. Over the scan disks' 3242 panels the 15-line rule so taken (97 % of
// them) was within 5e-7 of the 63-line one, the 31-line one within 2e-7.
constexpr double panelshare[maxheightlevel + 1] = {0, 0, 1, 1, 0.1, 1};
// A panel starts with its 7-line rule, taken where sevenfactor times its
// error estimate from the rule's own lines (seven_error below) is within
// panelshare[startlevel] times tol; otherwise the next round adds the 8 lines
// of the 15-line rule and the panels go on as above. The 7-line rule is
// usually far better than the 3-line one, whose difference from it (the only
// check before) was beyond tol on most panels: over the scan disks' 10937
// panels with chords (their lines formed up to 63, which is the reference)
// the 7-line rule's error was 1e-8 at the median, 2.4e-5 at p90, 1.7e-3 at
// p99 (of the images' area), its difference from the 3-line one 1.2e-4 at the
// median.
constexpr int startlevel = 2;
// The estimate extrapolates the Chebyshev coefficients' decay, which misses
// features between the lines (a turning point just beyond the panel's end, a
// bend where two images' boundaries pass): over those panels the true error
// was at most 0.73 times sevenfactor times the estimate (0.22 of it with 100
// in place of 30, 2.2 with 10). With 30, 4653 of the 10937 panels were taken
// at 7 lines, the worst within 7.9e-6 of the 63-line rule (tol 1e-4), at most
// 0.11 of its bound (of the 5985 panels lower than sevenheight below, 4393
// were taken, the same worst); on the benchmark tracks of rho 1e-2, 954 of
// 2049 panels (track 0, 275 of them without chords) and 712 of 1232 (track
// 1), the worst within 8.3e-7 (0.024 of its bound).
constexpr double sevenfactor = 30;
// Panels taller than sevenheight times the square root of the images' area
// start with the 15-line rule: a second round of lines costs as much as some
// 16 lines (the polyline's crossings formed afresh), and the 7-line rule
// seldom suffices on them. On the benchmark tracks of rho 1e-2 (4.4 and 5.1
// panels per disk) the estimate took 89 % and 95 % of the panels below 1 (36
// and 49 % of them), 23 and 22 % of those above; with every panel starting at
// 7 lines each disk took a second round for some panel, with 1 a tenth of
// them. The plane's instructions on the two tracks (millions, 486 and 306
// profiles): 134 and 88 with 1, 134 and 90 with 0.5, 143 and 89 with 2, 147
// and 94 with every panel at 7 lines first, 146 and 103 with 15 lines first.
constexpr double sevenheight = 1;
constexpr int maxsplit = 3;  // times a panel may be halved
// A chord's rule settles when its integral (over t in [-1, 1]) moves less than
// this times tol from one level to the next. The 3-node rule's move from the
// 1-node one overstates its error by far: over the scan disks (limbs traced
// at 1e-3) it was taken on 297158 chords with 10 (265122 with 1), at worst
// 2.2e-4 of the chord's integral from the 31-node rule either way; the
// plane's forward maps fell 4.8 %, the served values' worst and p99 errors
// the same at c = 0.5 and 1 (with 30 p99 rose 3.2e-6 -> 3.4e-6 at c = 1, with
// 100 the worst 8.4e-5 -> 1.9e-4).
constexpr double chordshare[nchordlevel] = {0, 10, 1, 0.1, 1};
constexpr int newtonmax = 16;       // Newton steps for a chord's end or a turning point
constexpr double converged = 1e-9;  // Newton step, relative to rho, taken as converged (the
                                    // next would be below 1e-16 of it)
constexpr double endreach = 4;      // a chord end's Newton step: at most this many segments
constexpr double turnreach = 50;    // ... a turning point's
constexpr double thin = 1e-7;       // chords narrower than this (relative to rho) are left out
constexpr double sliver = 1e-4;     // ... and panels lower than this (their area bounded)
constexpr double same = 1e-6;       // two chord ends closer than this (relative to rho) are one

// A chord end's Newton step, relative to rho, after which the end is taken:
// Newton's convergence is quadratic, so the end then lies within about
// 1e-10 rho of u = 1 (times rho u_XX/u_X, of order one on the chords that
// carry weight), which moves the chord's integral far below the tolerance
// and saves the last forward map of most ends (12 % of the maps).
constexpr double endconverged = 1e-5;

// 1/w with one division (each forward map takes two of these): the plane
// took 21.1 us per darkened disk of the planetary benchmark track against
// 21.5 us dividing each part by |w|^2; the scan disks' served values moved
// by at most 4e-12 relative.
inline cplx inverse(cplx w) {
  const double r = 1 / std::norm(w);
  return {w.real() * r, -w.imag() * r};
}

// u = |y(z) - zeta0|^2/rho^2 at z, with its gradient u_X + i u_Y in grad, and
// optionally U = d2u/dconj(z)^2 and u_zzbar for the second derivatives:
//   u_XX = 2 Re U + 2 u_zzbar,  u_XY = 2 Im U,  u_YY = 2 u_zzbar - 2 Re U.
struct Level {
  const BinaryFrame& b;
  cplx zeta0;
  double irho2, irho;
  long long maps = 0;
  double at(cplx z, cplx& grad, cplx* uu = nullptr, double* uzz = nullptr) {
    ++maps;
    const cplx zc = std::conj(z);
    const cplx w1 = inverse(zc - b.z1), w2 = inverse(zc - b.z2);
    const cplx w = z - b.m1 * w1 - b.m2 * w2 - zeta0;
    const cplx w12 = w1 * w1, w22 = w2 * w2;
    const cplx e = b.m1 * w12 + b.m2 * w22;
    grad = 2 * irho2 * (w + std::conj(w) * e);
    if (uu) {
      const cplx e1 = -2.0 * (b.m1 * w12 * w1 + b.m2 * w22 * w2);
      *uu = irho2 * (2.0 * e + std::conj(w) * e1);
      *uzz = irho2 * (1 + std::norm(e));
    }
    return std::norm(w) * irho2;
  }
  double value(cplx z) {
    ++maps;
    const cplx zc = std::conj(z);
    const cplx w = z - b.m1 * inverse(zc - b.z1) - b.m2 * inverse(zc - b.z2) - zeta0;
    return std::norm(w) * irho2;
  }
};

// Segments of the polyline for an arc of an image track, from its ends'
// tangents ta, tb (per unit of the arc's parameter) and its chord dz. The
// polyline only starts Newton's steps for the chords' ends and says which
// lines cross the arc, so an arc whose tangents lie within a few tenths of a
// radian of its chord (most arcs away from the critical curve) is nearly
// straight and needs two or four segments; a turning point on it (Im z'
// changing sign) is still caught between two vertices. Over the scan disks
// this also lets fewer chord ends fail: Newton's reach is a few of the
// longest segments, and straight arcs' long segments widen it where the
// images are large. (Half as many vertices on the straight arcs let 60 more
// of 3141 scan disks fail the plane; on the turning arcs they saved nothing,
// their chord ends taking more forward maps.)
int track_segments(cplx ta, cplx dz, cplx tb) {
  // The turning as the tangents of the two angles (no arctangent: this runs
  // for every arc of every disk); a tangent pointing back is a large turn.
  auto tangent = [](cplx a, cplx b) {
    const cplx p = b * std::conj(a);
    return p.real() > 0 ? std::fabs(p.imag()) / p.real() : 1e300;
  };
  const double turn = tangent(ta, dz) + tangent(dz, tb);
  return turn < 0.1 ? 2 : turn < 0.3 ? 4 : nsub;
}

// The turning point of u = 1 near z where the tangent is horizontal (u = 1,
// u_X = 0), by Newton's method in (X, Y), each step at most reach long. False
// when it does not converge within reach of the start (another part of the
// boundary).
bool turning_point(Level& lv, cplx& z, double reach, double tiny) {
  const cplx start = z;
  for (int it = 0; it < newtonmax; ++it) {
    cplx g, uu;
    double uzz = 0;
    const double u = lv.at(z, g, &uu, &uzz);
    const double ux = g.real(), uy = g.imag();
    const double uxx = 2 * uu.real() + 2 * uzz, uxy = 2 * uu.imag();
    // [ux uy; uxx uxy] d = -(u - 1, ux)
    const double det = ux * uxy - uy * uxx;
    if (!(std::fabs(det) > 0)) return false;
    const double f1 = -(u - 1), f2 = -ux;
    cplx d((f1 * uxy - uy * f2) / det, (ux * f2 - uxx * f1) / det);
    const double len = std::sqrt(std::norm(d));
    if (len > reach) d *= reach / len;
    z += d;
    if (std::norm(z - start) > 4 * reach * reach) return false;
    if (len <= tiny) return true;
  }
  return false;
}

// The end of a chord on the line Y = y near X = x: u = 1 by Newton's method in
// X, each step at most reach long, until the step is below tiny or u - 1 is
// at rounding (beside a turning point, where u_X is small, that rounding
// moves the step beyond tiny). Gets the slope u_X there (negative at a
// chord's left end). False when it does not converge.
bool chord_end(Level& lv, double y, double& x, double& slope, double reach, double tiny) {
  for (int it = 0; it < newtonmax; ++it) {
    cplx g;
    const double u = lv.at(cplx(x, y), g);
    slope = g.real();
    if (!(std::fabs(slope) > 0)) return false;
    // w = y(z) - zeta0 carries rounding of about 4 eps (1 + |z|), u twice
    // that over rho where |w| = rho.
    if (std::fabs(u - 1) <= 32 * eps * (1 + std::fabs(x) + std::fabs(y)) * lv.irho) return true;
    const double dx = std::clamp((u - 1) / slope, -reach, reach);
    x -= dx;
    if (std::fabs(dx) <= tiny) return std::isfinite(x);
  }
  return false;
}

}  // namespace

bool plane_profile(const BinaryFrame& b, cplx zeta0, double rho, double au, double tol, double& j,
                   PlaneCounts* counts, double match, double* aplane) {
  if (match < 0) match = 0.25 * tol;
  ProgramState& s = state();
  std::vector<cplx>& pts = s.fspts;
  std::vector<cplx>& coefs = s.fspcoef;
  std::vector<double>& us = s.fspu;
  std::vector<PlaneSeg>& segs = s.fspsegs;
  std::vector<int>&tips = s.fsptips, &curves = s.fspcurves, &from_vertex = s.fspfrom;
  std::vector<double>& heights = s.fspheights;
  std::vector<double>&hy = s.fsphy, &cross = s.fspcross;
  std::vector<int>&pos = s.fsppos, &first = s.fspfirst, &fill = s.fspfill, &hits = s.fsphits;
  std::vector<std::pair<double, double>>& ends = s.fspends;
  pts.clear();
  segs.clear();
  tips.clear();
  curves.clear();
  from_vertex.clear();
  coefs.clear();
  us.clear();
  heights.clear();
  Level lv{b, zeta0, 1 / (rho * rho), 1 / rho};

  // A curve of the boundary, z(s) for s in [0, 1] as a polynomial of degree 5
  // (coef, its coefficients from s^0 up, which the lines' crossings are
  // refined on), as a polyline of nseg segments with a vertex added where
  // Im z' changes sign (a turning point, refined below). The polynomial
  // serves the vertices and Im z' (the curves' own formulas cost the plane
  // 3 % more on the benchmark's darkened tracks). Its vertices follow the
  // last curve's in pts and its segments join consecutive ones, in order
  // (the rounds' bucketing counts on it).
  auto add_curve = [&](int nseg, const cplx* coef) {
    auto at = [coef](double u) {
      return coef[0] + u * (coef[1] + u * (coef[2] + u * (coef[3] + u * (coef[4] + u * coef[5]))));
    };
    auto slope = [coef](double u) {  // Im z'(u)
      return coef[1].imag() +
             u * (2 * coef[2].imag() +
                  u * (3 * coef[3].imag() + u * (4 * coef[4].imag() + u * 5 * coef[5].imag())));
    };
    int last = static_cast<int>(pts.size());
    const int id = static_cast<int>(curves.size());
    curves.push_back(last);
    from_vertex.push_back(-1);
    coefs.insert(coefs.end(), coef, coef + 6);
    pts.push_back(coef[0]);
    us.push_back(0);
    double dp = slope(0);
    for (int i = 1; i <= nseg; ++i) {
      const double si = static_cast<double>(i) / nseg;
      const double di = slope(si);
      if ((dp > 0) != (di > 0)) {
        double sm = si - (1.0 / nseg) * di / (di - dp);
        if (!std::isfinite(sm)) sm = si - 0.5 / nseg;
        pts.push_back(at(sm));
        us.push_back(sm);
        const int k = static_cast<int>(pts.size()) - 1;
        tips.push_back(k);
        segs.push_back({last, k, id});
        last = k;
      }
      dp = di;
      pts.push_back(at(si));
      us.push_back(si);
      const int k = static_cast<int>(pts.size()) - 1;
      segs.push_back({last, k, id});
      last = k;
    }
  };

  // The boundary from the contour's arcs: each image track's quintic Hermite
  // curve, and the parabola of each join.
  // Where the curves meet, they share their vertex exactly (the formulas
  // give the tracks' ends to rounding only): a line between two copies of
  // one point would cross the boundary an odd number of times. trackend[j]: the
  // vertex the boundary reached at root j of the node at hand (-1: none);
  // trackstart[j], the first node's.
  int trackend[5], trackstart[5], nextend[5];
  std::fill(trackend, trackend + 5, -1);
  std::fill(trackstart, trackstart + 5, -1);
  // The curve just added trackstart at vertex v (if v >= 0): its first vertex
  // becomes that one.
  auto join_start = [&](int v) {
    if (v < 0) return;
    pts[curves.back()] = pts[v];
    from_vertex.back() = v;
  };
  auto join_end = [&](int v) {
    if (v >= 0) pts.back() = pts[v];
  };
  int k = 1;
  int guard = 0;
  do {
    const ContourNode& n = s.fsnode_i(k);
    const ContourNode& x = s.fsnode_i(n.next);
    const bool closing = n.next == 1;
    std::fill(nextend, nextend + 5, -1);
    double h = x.psi - n.psi;
    if (h <= 0) h += dtwopi;
    int gone[5], ngone = 0, born[5], nborn = 0;
    for (int jj = 0; jj < 5; ++jj) {
      const int kx = n.perm[jj];
      const bool ia = n.img >> jj & 1, ib = x.img >> kx & 1;
      if (ia && ib) {
        const cplx za = n.z[jj], zb = x.z[kx], ta = h * n.t[jj], tb = h * x.t[kx];
        const cplx dz = zb - za;
        const cplx c2 = 3.0 * dz - 2.0 * ta - tb, c3 = ta + tb - 2.0 * dz;
        const cplx p = (0.5 * h * h) * n.t2[jj] - c2;
        const cplx q = (0.5 * h * h) * x.t2[kx] - c2 - 3.0 * c3 - p;
        // z = za + ta u + c2 u^2 + c3 u^3 + u^2 (1 - u)^2 (p + q u).
        const cplx coef[6] = {za, ta, c2 + p, c3 + q - 2.0 * p, p - 2.0 * q, q};
        add_curve(track_segments(ta, dz, tb), coef);
        if (k == 1) trackstart[jj] = curves.back();
        join_start(trackend[jj]);
        if (closing) join_end(trackstart[kx]);
        nextend[kx] = static_cast<int>(pts.size()) - 1;
      } else if (ia) {
        gone[ngone++] = jj;
      } else if (ib) {
        born[nborn++] = kx;
      }
    }
    for (int pass = 0; pass < 2; ++pass) {
      const ContourNode& m = pass == 0 ? n : x;
      const int* list = pass == 0 ? gone : born;
      const int cnt = pass == 0 ? ngone : nborn;
      if (cnt == 0) continue;
      if (cnt != 2) return false;
      const int dir = pass == 0 ? -1 : 1;
      const cplx zi = m.z[list[0]], zj = m.z[list[1]];
      const cplx ti = m.t[list[0]], tj = m.t[list[1]];
      const cplx dz = zi - zj, dt = ti - tj;
      const double ndt = std::norm(dt);
      const double s2 = ndt > 0 ? dir * (dz * std::conj(dt)).real() / (2 * ndt) : 0;
      if (s2 > 0) {
        // z = c + a sigma + bb sigma^2, sigma^2 the angle from the critical
        // point: zi at sigma = sn, zj at -sn.
        const double sn = std::sqrt(s2);
        const cplx a = dz / (2 * sn), bb = (0.5 * dir) * (ti + tj);
        const cplx c = 0.5 * (zi + zj) - bb * s2;
        const cplx coef[6] = {
            c + sn * a + s2 * bb, -2.0 * sn * a - 4.0 * s2 * bb, 4.0 * s2 * bb, 0.0, 0.0, 0.0};
        add_curve(nsub, coef);
      } else {
        const cplx coef[6] = {zi, zj - zi, 0.0, 0.0, 0.0, 0.0};
        add_curve(nsub, coef);
      }
      if (pass == 0) {
        // From the end of track list[0] to the end of track list[1] (at the
        // first node: the ends the last arcs close onto).
        join_start(trackend[list[0]]);
        join_end(trackend[list[1]]);
        if (k == 1) {
          trackstart[list[0]] = curves.back();
          trackstart[list[1]] = static_cast<int>(pts.size()) - 1;
        }
      } else {
        // Two tracks start at its ends (at the first node: none; the last
        // arcs close the boundary onto the first node's trackstart).
        if (closing) {
          join_start(trackstart[list[0]]);
          join_end(trackstart[list[1]]);
        }
        nextend[list[0]] = curves.back();
        nextend[list[1]] = static_cast<int>(pts.size()) - 1;
      }
    }
    std::copy(nextend, nextend + 5, trackend);
    k = n.next;
    if (++guard > s.fsnode_i.size()) return false;
  } while (k != 1);

  // Turning points on u = 1 itself: the heights where chords appear or vanish.
  double scale2 = 0;
  for (const cplx& p : pts) scale2 = std::max(scale2, std::norm(p));
  const double scale = std::sqrt(scale2);
  // Newton's steps are kept within a few of the polyline's longest segments.
  double seg2 = 0;
  for (const PlaneSeg& sg : segs) seg2 = std::max(seg2, std::norm(pts[sg.q] - pts[sg.p]));
  const double seg = std::sqrt(seg2), tiny = converged * rho;
  // Bands beside turning points that the polyline's bulges cross, from
  // bulge[k].first to bulge[k].second.
  constexpr int maxbulge = 8;
  std::pair<double, double> bulge[maxbulge];
  int nbulge = 0;
  auto in_bulge = [&](double y) {
    for (int i = 0; i < nbulge; ++i)
      if (y >= bulge[i].first && y <= bulge[i].second) return true;
    return false;
  };
  for (const int t : tips) {
    cplx z = pts[t];
    // An estimate from which no turning point is found (a wiggle of the
    // traced curve that u = 1 does not have) is left: a turning point missed
    // changes the chords within a panel, which the panel's lines show.
    if (!turning_point(lv, z, turnreach * seg, tiny)) continue;
    // The polyline's vertex moves to the turning point itself, so that the
    // lines just beside its height still cross the polyline.
    const double y0 = pts[t].imag(), ya = pts[t - 1].imag(), yb = pts[t + 1].imag();
    pts[t] = z;
    heights.push_back(z.imag());
    // A neighbouring vertex beyond the turning point's height (the traced
    // curve's tip lying beyond the true one) leaves the polyline a bulge
    // there, which the lines between the two heights cross twice where
    // u = 1 has no chord: such crossings, whose Newton steps find no end,
    // are left out (the checks on the ends that remain stand). That band is
    // a panel of its own. (On the benchmark's darkened track past the
    // central caustic the traced tip lay 2.4e-4 rho beyond the true one, and
    // the band's first line, 5e-8 rho from the turning point, sent a disk to
    // the annuli, 10 contours.) A band lower than a sliver stays within the
    // panel beside it: as a panel of its own it would be left out with the
    // slivers, whose chords are narrow, while a wide chord crosses it (on
    // limbs traced at 1e-3, bands of 3e-5 to 1e-4 rho beside a chord's split
    // took up to 2.4e-5 of the images' area, within the slivers' bound).
    const bool top = ya + yb < 2 * y0;
    const double far = top ? std::max(ya, yb) : std::min(ya, yb);
    if (top == (far > z.imag()) && nbulge < maxbulge) {
      if (!(std::fabs(far - z.imag()) < sliver * rho)) heights.push_back(far);
      bulge[nbulge++] = {std::min(far, z.imag()), std::max(far, z.imag())};
    }
  }
  double ylo = 1e300, yhi = -1e300;
  for (const cplx& p : pts) {
    ylo = std::min(ylo, p.imag());
    yhi = std::max(yhi, p.imag());
  }
  heights.push_back(ylo);
  heights.push_back(yhi);
  std::sort(heights.begin(), heights.end());
  const double merge = 1e-12 * (1 + scale);
  {
    int m = 0;
    for (const double y : heights)
      if (m == 0 || y - heights[m - 1] > merge) heights[m++] = y;
    heights.resize(m);
  }

  // The rules, formed once. Heights: in phi on [0, pi] (y = ya + (yb - ya)(1 -
  // cos phi)/2) the lines' integrand vanishes at both ends and is analytic,
  // and Clenshaw-Curtis rules in phi (phi = pi (1 - cos theta)/2, theta at
  // multiples of pi/N) nest: level l (N = 2^(l+1)) has the 2^(l+1) - 1
  // interior nodes of level l - 1 and as many new ones, its ends' values
  // being zero. Kept on the finest level's indices k (theta = k pi/64):
  // ycos[k] = (1 - cos phi)/2 and yw[l][k] the weight of node k at level l,
  // with dy/dphi = (yb - ya) sin(phi)/2 in it. Chords: the Gauss rules for the
  // weight sqrt(1 - t^2) have nodes cos(k pi/(n+1)), which nest for n = 1, 3,
  // 7, 15, 31; ct[k] = cos(k pi/32) and cw[l][k] = pi/2^(l+1) sin(k pi/32) (of
  // which one sin goes to the integrand sqrt(1 - u) = sqrt(1 - t^2) g).
  struct Rules {
    double ycos[nfineheight], yw[maxheightlevel + 1][nfineheight];
    double ct[nfinechord], cw[nchordlevel][nfinechord];
    // The 7-line rule's Chebyshev coefficients (on [-1, 1] in phi) per unit
    // height of the panel: a_m = sum over its lines j of seven[m][j] times
    // the line's integral (m = 3 .. 8; dy/dphi in seven, the ends' values
    // zero), and the rule's error on T_(8+2i) (i = 1 .. 4), which
    // it takes for T_(8-2i): |int T_(8-2i) - int T_(8+2i)| over [-1, 1] (odd
    // terms integrate to zero on both).
    double seven[9][8], tail[5];
    Rules() {
      for (int m = 3; m <= 8; ++m)
        for (int j = 1; j < 8; ++j)
          seven[m][j] = (m == 8 ? 0.125 : 0.25) * std::cos(m * j * dpi / 8) * 0.25 * dpi *
                        std::sin(0.5 * dpi * (1 - std::cos(dpi * j / 8)));
      auto cheb_integral = [](int m) { return 2.0 / (1.0 - m * m); };
      for (int i = 1; i <= 4; ++i)
        tail[i] = std::fabs(cheb_integral(8 - 2 * i) - cheb_integral(8 + 2 * i));
      for (int k = 1; k < nfineheight; ++k) {
        const double phi = 0.5 * dpi * (1 - std::cos(dpi * k / nfineheight));
        ycos[k] = 0.5 * (1 - std::cos(phi));
        for (int l = 0; l <= maxheightlevel; ++l) {
          const int n = 2 << l, step = nfineheight / n;
          yw[l][k] = 0;
          if (k % step != 0) continue;
          // Clenshaw-Curtis weight of node j on [-1, 1], N = n intervals.
          const int jj = k / step;
          double w = 1;
          for (int m = 1; m <= n / 2; ++m)
            w -= (m == n / 2 ? 1.0 : 2.0) / (4.0 * m * m - 1) * std::cos(2.0 * m * jj * dpi / n);
          w *= 2.0 / n;
          yw[l][k] = w * 0.5 * dpi * 0.5 * std::sin(phi);
        }
      }
      for (int k = 1; k < nfinechord; ++k) {
        ct[k] = std::cos(dpi * k / nfinechord);
        for (int l = 0; l < nchordlevel; ++l) {
          const int step = nfinechord >> (l + 1);
          cw[l][k] = k % step == 0 ? dpi / (2 << l) * std::sin(dpi * k / nfinechord) : 0;
        }
      }
    }
  };
  static const Rules rules;
  const double disk = dpi * rho * rho, target = disk * au;
  std::vector<PlanePanel>& panels = s.fsppanels;
  std::vector<std::pair<double, double>>& firstends = s.fspfirstends;
  std::vector<int>& owner = s.fspowner;
  std::vector<int>& fine = s.fspfine;
  double sum = 0, area = 0, chorderr = 0, left = 0;
  long long nchords_done = 0, nlines = 0;
  cplx missed[2];  // where a turning point lies that no panel boundary holds
  int nmissed = 0;

  // The chord from mid - half to mid + half on the line Y = y: its integral
  // int sqrt(1 - u) dt over t in [-1, 1] (x = mid + half t) by the nested
  // Gauss rules for the weight sqrt(1 - t^2), in q. A level is taken when it
  // moved from the one before by less than its chordshare of tol (the 3-node
  // rule's figures are there; the 7-node rule so taken was within 2e-6 of the
  // 31-node one over the scan disks' 2e5 chords). The finest
  // rule is taken as it is, with the last move as its error estimate in qerr
  // (0 otherwise); the caller bounds their sum. False where u exceeds 1
  // within the chord (two chords taken as one).
  auto chord = [&](double mid, double half, double y, double& q, double& qerr) -> bool {
    double v[nfinechord];
    const double limit = 1 + 32 * eps * (1 + std::fabs(mid) + std::fabs(y)) * lv.irho;
    double prev = 0;
    for (int l = 0; l < nchordlevel; ++l) {
      const int step = nfinechord >> (l + 1);
      for (int k = step; k < nfinechord; k += 2 * step) {
        const double u = lv.value(cplx(mid + half * rules.ct[k], y));
        if (!(u < limit)) return false;
        v[k] = std::sqrt(std::max(0.0, 1 - u));
      }
      double ql = 0;
      for (int k = step; k < nfinechord; k += step) ql += rules.cw[l][k] * v[k];
      q = ql;
      qerr = std::fabs(ql - prev);
      if (l > 0 && qerr <= chordshare[l] * tol) {
        qerr = 0;
        return true;
      }
      prev = ql;
    }
    return true;
  };

  // A panel's first level: a low one (to sevenheight times the square root
  // of the images' area) starts with its 7-line rule, a taller one with the
  // 15-line rule (its 7 lines compared with it).
  const double lowpanel = sevenheight * std::sqrt(target);
  auto first_level = [&](const PlanePanel& p) {
    return p.yb - p.ya < lowpanel ? startlevel : startlevel + 1;
  };
  auto next_level = [&](const PlanePanel& p) { return p.level < 0 ? first_level(p) : p.level + 1; };
  // A panel's integrals by its rule at level l, from the lines it has formed.
  auto panel_level = [&](const PlanePanel& p, int l, double& a, double& sl) {
    const int step = nfineheight >> (l + 1);
    a = 0;
    sl = 0;
    for (int k = step; k < nfineheight; k += step) {
      a += rules.yw[l][k] * p.la[k];
      sl += rules.yw[l][k] * p.ls[k];
    }
    a *= p.yb - p.ya;
    sl *= p.yb - p.ya;
  };

  // The 7-line rule's error, estimated from its lines alone for both
  // integrals: the Chebyshev coefficients of the integrand in phi up to
  // degree 8, their envelope e_k = max(|a_(k-1)|, |a_k|) (a coefficient alone
  // may be small by chance) and its slowest decay per two degrees r over e_4,
  // e_6, e_8 and both integrals, the coefficients beyond 8 taken as e_8 r^i at
  // degree 8 + 2i and weighed with the rule's error on them. Not decaying
  // (r >= 1): no estimate (infinite).
  auto seven_error = [&](const PlanePanel& p, double& ea, double& es) {
    double env[2][3], r = 0;
    for (int g = 0; g < 2; ++g) {
      const double* v = g == 0 ? p.la : p.ls;
      double a[9] = {};
      for (int m = 3; m <= 8; ++m)
        for (int j = 1; j < 8; ++j) a[m] += rules.seven[m][j] * v[8 * j];
      for (int e = 0; e < 3; ++e)
        env[g][e] = std::max(std::fabs(a[3 + 2 * e]), std::fabs(a[4 + 2 * e]));
      if (!(env[g][2] > 0)) continue;
      r = std::max(r, env[g][2] / env[g][1]);  // infinite where e_6 = 0
      if (env[g][1] > 0) r = std::max(r, env[g][1] / env[g][0]);
    }
    double w = 0, ri = 1;
    for (int i = 1; i <= 4; ++i) w += rules.tail[i] * (ri *= r);
    const double inf = std::numeric_limits<double>::infinity();
    ea = env[0][2] == 0 ? 0 : r < 1 ? env[0][2] * w * (p.yb - p.ya) : inf;
    es = env[1][2] == 0 ? 0 : r < 1 ? env[1][2] * w * (p.yb - p.ya) : inf;
  };

  // Where the segment from p to q crosses the line Y = y: on the polyline,
  // then by two Newton steps in the curve's parameter on its polynomial, whose
  // crossing lies closer to u = 1 than the segment's (by the segment's
  // sagitta): the chords' ends then take one forward map less where that
  // brings them within endconverged. The segment's where the step leaves
  // the segment's span of the parameter (beside a turning point moved onto
  // u = 1 itself).
  auto crossing = [&](const PlaneSeg& sg, cplx p, cplx q, double y) {
    const double f = (y - p.imag()) / (q.imag() - p.imag());
    const double xl = p.real() + f * (q.real() - p.real());
    const double ua = us[sg.p], ub = us[sg.q];
    double u = ua + f * (ub - ua);
    // The steps take Im z and Im z' only, the crossing Re z (each part of
    // the polynomial on its own, as the complex one evaluates it).
    const cplx* c = coefs.data() + 6 * sg.curve;
    const double i0 = c[0].imag(), i1 = c[1].imag(), i2 = c[2].imag(), i3 = c[3].imag(),
                 i4 = c[4].imag(), i5 = c[5].imag();
    for (int it = 0; it < 2; ++it) {
      const double zi = i0 + u * (i1 + u * (i2 + u * (i3 + u * (i4 + u * i5))));
      const double di = i1 + u * (2.0 * i2 + u * (3.0 * i3 + u * (4.0 * i4 + u * 5.0 * i5)));
      if (!(std::fabs(di) > 0)) return xl;
      u -= (zi - y) / di;
      if (!(u >= std::min(ua, ub) && u <= std::max(ua, ub))) return xl;
    }
    return c[0].real() +
           u * (c[1].real() +
                u * (c[2].real() + u * (c[3].real() + u * (c[4].real() + u * c[5].real()))));
  };

  // One round: the lines of the next level of every panel not yet settled.
  // False where a step fails or a line's chords are not its panel's (then
  // nmissed > 0).
  auto round = [&]() -> bool {
    hy.clear();
    owner.clear();
    fine.clear();
    for (int pk = 0; pk < static_cast<int>(panels.size()); ++pk) {
      PlanePanel& p = panels[pk];
      if (p.done) continue;
      // The lines of the panel's next level it has not formed yet.
      const int step = nfineheight >> (next_level(p) + 1);
      const int have = p.level < 0 ? nfineheight : nfineheight >> (p.level + 1);
      for (int k = step; k < nfineheight; k += step) {
        if (k % have == 0) continue;
        hy.push_back(p.ya + (p.yb - p.ya) * rules.ycos[k]);
        owner.push_back(pk);
        fine.push_back(k);
      }
    }
    const int nnode = static_cast<int>(hy.size());
    if (nnode == 0) return true;
    // Each segment of the polyline is handed to the lines between its ends'
    // heights (found by walking from the vertex before, as the polyline's
    // vertices come in order along each curve; a curve starts where the
    // vertex it joins lies), so a line sees only the segments it crosses.
    // A curve's segments join its consecutive vertices (segment v - c - 1
    // ends at vertex v of curve c), so the walk counts each line's crossings
    // as it goes and keeps the segments that cross a line in hits, in order;
    // only those are visited again.
    pos.resize(pts.size());
    first.assign(nnode + 1, 0);
    hits.clear();
    int at = 0;
    int next_curve = 0;
    const int ncurves = static_cast<int>(curves.size());
    for (int v = 0; v < static_cast<int>(pts.size()); ++v) {
      const double y = pts[v].imag();
      if (next_curve < ncurves && curves[next_curve] == v) {
        const int from = from_vertex[next_curve++];
        at = from >= 0 ? pos[from]
                       : static_cast<int>(std::lower_bound(hy.begin(), hy.begin() + nnode, y) -
                                          hy.begin());
      } else {
        const int before = at;
        while (at > 0 && hy[at - 1] >= y) --at;
        while (at < nnode && hy[at] < y) ++at;
        if (at != before) {
          for (int i = std::min(at, before); i < std::max(at, before); ++i) ++first[i + 1];
          hits.push_back(v - next_curve);
        }
      }
      pos[v] = at;
    }
    for (int i = 0; i < nnode; ++i) first[i + 1] += first[i];
    cross.resize(first[nnode]);
    fill.assign(first.begin(), first.end() - 1);
    for (const int h : hits) {
      const PlaneSeg& sg = segs[h];
      const cplx p = pts[sg.p], q = pts[sg.q];
      const int lo = std::min(pos[sg.p], pos[sg.q]), hi = std::max(pos[sg.p], pos[sg.q]);
      for (int i = lo; i < hi; ++i) cross[fill[i]++] = crossing(sg, p, q, hy[i]);
    }

    for (int i = 0; i < nnode; ++i) {
      PlanePanel& p = panels[owner[i]];
      const double y = hy[i];
      const bool bulged = nbulge > 0 && in_bulge(y);
      ends.clear();
      for (int c = first[i]; c < first[i + 1]; ++c) {
        double x = cross[c];
        double slope = 0;
        if (!chord_end(lv, y, x, slope, endreach * seg, endconverged * rho)) {
          if (bulged) continue;
          return false;
        }
        ends.emplace_back(x, slope);
      }
      std::sort(ends.begin(), ends.end());
      // Where the traced boundary winds about u = 1 (a loose limb's curve
      // beside a turning point, or where two images' boundaries pass), three
      // of its crossings can reach one end: of a run of ends within same rho
      // of one another, with slopes of one sign, an odd number is that one
      // end (a chord narrower than same rho holds nothing of either
      // integral), an even number two (the narrow chord below). (On the
      // benchmark's darkened planetary track over the star two disks' lines
      // so met one end three times, and their limbs were traced afresh at
      // the contour's tolerance.)
      {
        size_t m = 0;
        for (size_t e = 0; e < ends.size();) {
          size_t f = e + 1;
          while (f < ends.size() && ends[f].first - ends[f - 1].first <= same * rho &&
                 (ends[f].second > 0) == (ends[e].second > 0))
            ++f;
          for (size_t i = e; i < e + ((f - e) % 2 == 1 ? 1 : 2); ++i) ends[m++] = ends[i];
          e = f;
        }
        ends.resize(m);
      }
      // A line just beside a turning point's height crosses a chord far
      // narrower than the polyline's segments there, and the Newton steps from
      // both crossings can reach the same end. The other end then lies where
      // u along the line, to second order about the one reached, returns to 1:
      // x - 2 u_X/u_XX, from which Newton's steps find it. (On the benchmark's
      // darkened track across the planetary caustic a line 1.9e-8 above a
      // turning point, in a panel 8e-3 rho high, so sent a disk to the annuli,
      // 16 contours.)
      for (size_t e = 0; e + 1 < ends.size(); ++e) {
        const double xa = ends[e].first, xb = ends[e + 1].first;
        const double sa = ends[e].second, sb = ends[e + 1].second;
        if (!(xb - xa <= same * rho) || (sa > 0) != (sb > 0)) continue;
        cplx g, uu;
        double uzz = 0;
        lv.at(cplx(xa, y), g, &uu, &uzz);
        const double uxx = 2 * uu.real() + 2 * uzz;
        double x = xa - 2 * sa / uxx, slope = 0;
        if (!chord_end(lv, y, x, slope, endreach * seg, endconverged * rho)) return false;
        if (!((slope > 0) != (sa > 0) && std::fabs(x - xa) > same * rho)) return false;
        ends[e] = {x, slope};
        std::sort(ends.begin(), ends.end());
        ++e;
      }
      if (ends.size() % 2 != 0) return false;
      const int nch = static_cast<int>(ends.size() / 2);
      if (p.nch < 0) {
        p.nch = nch;
        p.endsy = y;
        p.endsat = static_cast<int>(firstends.size());
        firstends.insert(firstends.end(), ends.begin(), ends.end());
      } else if (nch != p.nch) {
        // A turning point within the panel: where a chord appeared, or one
        // split in two, the narrowest chord and the narrowest gap between
        // chords of the line with more lie beside it.
        const bool here = nch > p.nch;
        const std::pair<double, double>* more = here ? ends.data() : firstends.data() + p.endsat;
        const int nmore = 2 * (here ? nch : p.nch);
        const double ym = here ? y : p.endsy;
        double wide = 1e300, gap = 1e300;
        for (int c = 0; c + 1 < nmore; ++c) {
          const double w = more[c + 1].first - more[c].first;
          const cplx mid(0.5 * (more[c].first + more[c + 1].first), ym);
          if (c % 2 == 0 && w < wide) {
            wide = w;
            missed[0] = mid;
          } else if (c % 2 == 1 && w < gap) {
            gap = w;
            missed[1] = mid;
          }
        }
        nmissed = gap < 1e300 ? 2 : 1;
        return false;
      }
      // The line's weight at the level it enters (its later levels' weights
      // are smaller).
      const double wline = (p.yb - p.ya) * rules.yw[next_level(p)][fine[i]];
      double la = 0, ls = 0;
      for (int c = 0; c < nch; ++c) {
        const double xa = ends[2 * c].first, xb = ends[2 * c + 1].first;
        // A chord thinner than thin (beside a turning point, where its ends'
        // slopes are at rounding) holds nothing of either integral.
        if (xb - xa < thin * rho) continue;
        if (!(ends[2 * c].second < 0 && ends[2 * c + 1].second > 0)) return false;
        const double half = 0.5 * (xb - xa);
        double q = 0, qerr = 0;
        if (!chord(0.5 * (xa + xb), half, y, q, qerr)) return false;
        ls += half * q;
        chorderr += wline * half * qerr;
        la += 2 * half;
        ++nchords_done;
      }
      ++nlines;
      p.la[fine[i]] = la;
      p.ls[fine[i]] = ls;
    }
    // The panels' integrals at their new level, and whether they settled. A
    // panel whose 31-line rule has not (its lines' integrand changes within
    // it on a scale its rule's nodes do not resolve: beside a mass, where
    // the images are small and bent, or two turning points close together)
    // is split in two, each half taking its rules afresh, up to maxsplit
    // times; the 63-line rule is its last resort.
    const int npanels = static_cast<int>(panels.size());
    bool split = false;
    for (int pk = 0; pk < npanels; ++pk) {
      PlanePanel& p = panels[pk];
      if (p.done) continue;
      if (p.level < 0 && first_level(p) > startlevel) {
        panel_level(p, startlevel, p.area, p.sum);
      } else if (p.level < 0) {
        // Its first 7 lines: taken where their estimate allows.
        p.level = startlevel;
        panel_level(p, startlevel, p.area, p.sum);
        double ea = 0, es = 0;
        seven_error(p, ea, es);
        const double ptol = panelshare[startlevel] * tol * target;
        p.done = sevenfactor * ea <= ptol && sevenfactor * es <= ptol;
        continue;
      }
      p.level = next_level(p);
      double a = 0, sl = 0;
      panel_level(p, p.level, a, sl);
      const double ptol = panelshare[p.level] * tol * target;
      if (std::fabs(a - p.area) <= ptol && std::fabs(sl - p.sum) <= ptol) {
        p.done = true;
      } else if (p.level == maxheightlevel - 1 && p.splits < maxsplit) {
        PlanePanel half;
        half.splits = ++p.splits;
        half.ya = 0.5 * (p.ya + p.yb);
        half.yb = p.yb;
        p.yb = half.ya;
        p.level = -1;
        p.nch = -1;
        panels.push_back(half);  // p is not used beyond this point
        split = true;
        continue;
      } else if (p.level == maxheightlevel) {
        return false;
      }
      p.area = a;
      p.sum = sl;
    }
    // The rounds form their lines in ascending heights.
    if (split)
      std::sort(panels.begin(), panels.end(),
                [](const PlanePanel& l, const PlanePanel& r) { return l.ya < r.ya; });
    return true;
  };

  // The panels between the heights, each integrated to its tolerance; false
  // where a step fails or a panel's chords change within it (then nmissed >
  // 0) or a panel's rule does not settle.
  auto integrate = [&]() -> bool {
    panels.clear();
    firstends.clear();
    chorderr = 0;
    for (size_t pk = 0; pk + 1 < heights.size(); ++pk) {
      // Two turning points at nearly one height (a limb tangent to the lens's
      // axis, which both images' boundaries touch, or two loops' tips) leave
      // a sliver of a panel, whose lines pass within rounding of a turning
      // point, where u_X vanishes and a chord end's Newton steps wander: its
      // area is left out, and bounded below.
      if (heights[pk + 1] - heights[pk] < sliver * rho) continue;
      PlanePanel p;
      p.ya = heights[pk];
      p.yb = heights[pk + 1];
      panels.push_back(p);
    }
    // Each round takes every unsettled panel a level up (a split panel's
    // halves start afresh): a panel settles or fails within
    // (maxheightlevel - startlevel + 1) (maxsplit + 1) rounds.
    for (int r = 0; r < (maxheightlevel - startlevel + 1) * (maxsplit + 1); ++r) {
      bool open = false;
      for (const PlanePanel& p : panels) open = open || !p.done;
      if (!open) break;
      if (!round()) return false;
    }
    // The images' area must be the contour's: where it misses, every panel
    // takes one level more.
    for (int again = 0;; ++again) {
      area = 0;
      sum = 0;
      for (const PlanePanel& p : panels) {
        area += p.area;
        sum += p.sum;
      }
      if (std::fabs(area - target) <= match * target || again == 2) break;
      bool more = false;
      for (PlanePanel& p : panels)
        if (p.level < maxheightlevel) {
          p.done = false;
          more = true;
        }
      if (!more) break;
      if (!round()) return false;
    }
    // What the slivers left out: each is at most its height times the
    // widest chords of the panels beside it.
    left = 0;
    for (size_t pk = 0; pk + 1 < heights.size(); ++pk) {
      const double ya = heights[pk], yb = heights[pk + 1];
      if (!(yb - ya < sliver * rho)) continue;
      double widest = 0;
      for (const PlanePanel& p : panels)
        if (p.yb == ya || p.ya == yb)
          for (int k = 1; k < nfineheight; ++k) widest = std::max(widest, p.la[k]);
      left += (yb - ya) * widest;
    }
    return true;
  };
  // Turning points the curves' estimates missed, found from the lines where
  // a panel's chords changed (twice at most).
  bool ok = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    nmissed = 0;
    ok = integrate();
    if (ok || nmissed == 0) break;
    bool added = false;
    for (int m = 0; m < nmissed; ++m) {
      cplx z = missed[m];
      if (!turning_point(lv, z, turnreach * seg, tiny)) continue;
      bool known = false;
      for (const double h : heights) known = known || std::fabs(h - z.imag()) <= merge;
      if (!known) {
        heights.push_back(z.imag());
        added = true;
        // The traced boundary may fall short of that height (a loose limb's
        // lobe below its true tip), and the lines between would miss the
        // lobe: the polyline's vertex nearest the turning point (within a
        // segment of it, inside its curve, whose ends other curves share,
        // and not a tip, which holds its own) moves onto it, as a tip's
        // vertex does, and is a tip from then on.
        int near = -1;
        double d2 = seg2;
        const int npts = static_cast<int>(pts.size()), ncurves = static_cast<int>(curves.size());
        for (int c = 0; c < ncurves; ++c) {
          const int last = c + 1 < ncurves ? curves[c + 1] - 1 : npts - 1;
          for (int v = curves[c] + 1; v < last; ++v)
            if (std::norm(pts[v] - z) < d2 &&
                std::find(tips.begin(), tips.end(), v) == tips.end()) {
              d2 = std::norm(pts[v] - z);
              near = v;
            }
        }
        if (near >= 0) {
          pts[near] = z;
          tips.push_back(near);
        }
      }
    }
    if (!added) break;
    std::sort(heights.begin(), heights.end());
  }
  s.nfsplanemaps += lv.maps;
  s.nfsplanelines += nlines;
  if (counts) {
    counts->maps += lv.maps;
    counts->panels += static_cast<long long>(panels.size());
    counts->chords += nchords_done;
    counts->lines += nlines;
  }
  if (!ok || !(std::fabs(area - target) <= match * target) || !(chorderr <= 0.25 * tol * target) ||
      !(left <= 0.25 * tol * target))
    return false;
  j = sum / disk;
  if (aplane) *aplane = area / disk;
  return std::isfinite(j) && j > 0;
}

}  // namespace zolka
