#include "lens/finite_plane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/state.h"
#include "numeric/quadrature.h"

namespace zolka {

namespace {

constexpr double dpi = 3.14159265358979323846;
constexpr double dtwopi = 2 * dpi;
constexpr double eps = std::numeric_limits<double>::epsilon();
constexpr int nsub = 8;             // polyline segments per arc of an image track that turns
constexpr int nheight = 16;         // Gauss-Legendre nodes per panel of heights
constexpr int nchord = 8;           // Gauss nodes per chord
constexpr int newtonmax = 16;       // Newton steps for a chord's end or a turning point
constexpr double converged = 1e-9;  // Newton step, relative to rho, taken as converged (the
                                    // next would be below 1e-16 of it)
constexpr double endreach = 4;      // a chord end's Newton step: at most this many segments
constexpr double turnreach = 50;    // ... a turning point's
constexpr double thin = 1e-7;       // chords narrower than this (relative to rho) are left out
constexpr double sliver = 1e-5;     // ... and panels lower than this

// A chord end's Newton step, relative to rho, after which the end is taken:
// Newton's convergence is quadratic, so the end then lies within about
// 1e-10 rho of u = 1 (times rho u_XX/u_X, of order one on the chords that
// carry weight), which moves the chord's integral far below the tolerance
// and saves the last forward map of most ends (12 % of the maps).
constexpr double endconverged = 1e-5;

inline cplx inverse(cplx w) {
  const double n = std::norm(w);
  return {w.real() / n, -w.imag() / n};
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
// images are large.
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
                   PlaneCounts* counts) {
  ProgramState& s = state();
  std::vector<cplx>& pts = s.fspts;
  std::vector<PlaneSeg>& segs = s.fspsegs;
  std::vector<int>&tips = s.fsptips, &curves = s.fspcurves;
  std::vector<double>& heights = s.fspheights;
  std::vector<double>&hy = s.fsphy, &hw = s.fsphw, &cross = s.fspcross;
  std::vector<int>&pos = s.fsppos, &first = s.fspfirst, &fill = s.fspfill;
  std::vector<std::pair<double, double>>&ends = s.fspends, &last = s.fsplast;
  double lasty = 0;
  pts.clear();
  segs.clear();
  tips.clear();
  curves.clear();
  heights.clear();
  Level lv{b, zeta0, 1 / (rho * rho), 1 / rho};

  // A curve of the boundary, z(s) and z'(s) for s in [0, 1], as a polyline of
  // nsub segments with a vertex added where Im z' changes sign (a turning
  // point, refined below).
  auto add_curve = [&](int nseg, auto&& curve) {
    cplx zp, dp;
    curve(0.0, zp, dp);
    int last = static_cast<int>(pts.size());
    curves.push_back(last);
    pts.push_back(zp);
    for (int i = 1; i <= nseg; ++i) {
      const double si = static_cast<double>(i) / nseg;
      cplx zi, di;
      curve(si, zi, di);
      if ((dp.imag() > 0) != (di.imag() > 0)) {
        const double sm = si - (1.0 / nseg) * di.imag() / (di.imag() - dp.imag());
        cplx zm, dm;
        curve(std::isfinite(sm) ? sm : si - 0.5 / nseg, zm, dm);
        pts.push_back(zm);
        const int k = static_cast<int>(pts.size()) - 1;
        tips.push_back(k);
        segs.push_back({last, k});
        last = k;
      }
      pts.push_back(zi);
      const int k = static_cast<int>(pts.size()) - 1;
      segs.push_back({last, k});
      last = k;
      dp = di;
    }
  };

  // The boundary from the contour's arcs: each image track's quintic Hermite
  // curve, and the parabola of each join.
  int k = 1;
  int guard = 0;
  do {
    const ContourNode& n = s.fsnode_i(k);
    const ContourNode& x = s.fsnode_i(n.next);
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
        add_curve(track_segments(ta, dz, tb), [&](double u, cplx& z, cplx& d) {
          const double u2 = u * u, v = 1 - u;
          const double a = u2 * v * v;  // u^2 (1-u)^2
          const double da = 2 * u - 6 * u2 + 4 * u2 * u;
          z = za + u * (ta + u * (c2 + u * c3)) + a * (p + u * q);
          d = ta + u * (2.0 * c2 + 3.0 * u * c3) + da * (p + u * q) + a * q;
        });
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
        add_curve(nsub, [&](double u, cplx& z, cplx& d) {
          const double sg = sn * (1 - 2 * u);
          z = c + sg * (a + sg * bb);
          d = -2 * sn * (a + 2 * sg * bb);
        });
      } else {
        add_curve(nsub, [&](double u, cplx& z, cplx& d) {
          z = zi + u * (zj - zi);
          d = zj - zi;
        });
      }
    }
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
  for (const int t : tips) {
    cplx z = pts[t];
    // An estimate from which no turning point is found (a wiggle of the
    // traced curve that u = 1 does not have) is left: a turning point missed
    // changes the chords within a panel, which the panel's lines show.
    if (!turning_point(lv, z, turnreach * seg, tiny)) continue;
    // The polyline's vertex moves to the turning point itself, so that the
    // lines just beside its height still cross the polyline.
    pts[t] = z;
    heights.push_back(z.imag());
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

  constexpr int ny = nheight, nc = nchord;
  // The rules, formed once: Gauss-Legendre in phi on [0, pi] (its nodes'
  // 1 - cos phi and sin phi), and the chord's Gauss rule for the weight
  // sqrt(1 - t^2) (nodes cos(theta_i), weights pi/(nc+1) sin(theta_i)^2, of
  // which one sin(theta_i) goes to the integrand sqrt(1 - u) = sqrt(1 - t^2) g).
  struct Rules {
    double ycos[ny], ywt[ny], cs[nc], cw[nc];
    Rules() {
      double gx[ny], gw[ny];
      gauss_legendre(ny, gx, gw);
      for (int i = 0; i < ny; ++i) {
        const double phi = 0.5 * dpi * (gx[i] + 1);
        ycos[i] = 0.5 * (1 - std::cos(phi));
        ywt[i] = gw[i] * 0.25 * dpi * std::sin(phi);
      }
      for (int i = 1; i <= nc; ++i) {
        const double th = dpi * i / (nc + 1);
        cs[i - 1] = std::cos(th);
        cw[i - 1] = dpi / (nc + 1) * std::sin(th);
      }
    }
  };
  static const Rules rules;
  const double* cs = rules.cs;
  const double* cw = rules.cw;
  double sum = 0, area = 0;
  long long nchords_done = 0, npanel = 0;
  cplx missed[2];  // where a turning point lies that no panel boundary holds
  int nmissed = 0;
  // The integrals over the panels between the heights; false where a step
  // fails or a node's chords are not those of its panel (then nmissed > 0).
  auto integrate = [&]() -> bool {
    // The heights of all panels' nodes, ascending, with their weights; each
    // segment of the polyline is handed to the nodes between its ends' heights
    // (found by walking from the vertex before, as the polyline's vertices come
    // in order along each curve), so a node sees only the segments it crosses.
    const int npanels = static_cast<int>(heights.size()) - 1;
    const int nnode = npanels * ny;
    hy.resize(nnode);
    hw.resize(nnode);
    for (int pk = 0; pk < npanels; ++pk) {
      const double ya = heights[pk], yb = heights[pk + 1];
      for (int i = 0; i < ny; ++i) {
        hy[pk * ny + i] = ya + (yb - ya) * rules.ycos[i];
        hw[pk * ny + i] = (yb - ya) * rules.ywt[i];
      }
    }
    // pos[v]: the nodes below vertex v (searched at each curve's first vertex).
    pos.resize(pts.size());
    int at = 0;
    size_t next_curve = 0;
    for (size_t v = 0; v < pts.size(); ++v) {
      const double y = pts[v].imag();
      if (next_curve < curves.size() && curves[next_curve] == static_cast<int>(v)) {
        ++next_curve;
        at = static_cast<int>(std::lower_bound(hy.begin(), hy.begin() + nnode, y) - hy.begin());
      } else {
        while (at > 0 && hy[at - 1] >= y) --at;
        while (at < nnode && hy[at] < y) ++at;
      }
      pos[v] = at;
    }
    first.assign(nnode + 1, 0);
    for (const PlaneSeg& sg : segs) {
      const int lo = std::min(pos[sg.p], pos[sg.q]), hi = std::max(pos[sg.p], pos[sg.q]);
      for (int i = lo; i < hi; ++i) ++first[i + 1];
    }
    for (int i = 0; i < nnode; ++i) first[i + 1] += first[i];
    cross.resize(first[nnode]);
    fill.assign(first.begin(), first.end() - 1);
    for (const PlaneSeg& sg : segs) {
      const cplx p = pts[sg.p], q = pts[sg.q];
      const int lo = std::min(pos[sg.p], pos[sg.q]), hi = std::max(pos[sg.p], pos[sg.q]);
      for (int i = lo; i < hi; ++i)
        cross[fill[i]++] =
            p.real() + (hy[i] - p.imag()) / (q.imag() - p.imag()) * (q.real() - p.real());
    }

    sum = 0;
    area = 0;
    for (int pk = 0; pk < npanels; ++pk) {
      if (first[pk * ny + ny] == first[pk * ny]) continue;  // no image at these heights
      // Two turning points at nearly one height (a limb tangent to the lens's
      // axis, which both images' boundaries touch) leave a sliver of a panel,
      // whose nodes' chords are formed from rounding: its area is left out, and
      // the area check bounds what that leaves out.
      if (heights[pk + 1] - heights[pk] < sliver * rho) continue;
      ++npanel;
      int nchords = -1;
      for (int i = pk * ny; i < pk * ny + ny; ++i) {
        const double y = hy[i], wy = hw[i];
        ends.clear();
        for (int c = first[i]; c < first[i + 1]; ++c) {
          double x = cross[c];
          double slope = 0;
          if (!chord_end(lv, y, x, slope, endreach * seg, endconverged * rho)) return false;
          ends.emplace_back(x, slope);
        }
        std::sort(ends.begin(), ends.end());
        if (ends.size() % 2 != 0) return false;
        const int nch = static_cast<int>(ends.size() / 2);
        if (nchords >= 0 && nch != nchords) {
          // A turning point between this line and the one before: where a
          // chord appeared, or one split in two, the narrowest chord and the
          // narrowest gap between chords of the line with more lie beside it.
          const auto& more = nch > nchords ? ends : last;
          const double ym = nch > nchords ? y : lasty;
          double wide = 1e300, gap = 1e300;
          for (size_t c = 0; c + 1 < more.size(); ++c) {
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
        nchords = nch;
        for (int c = 0; c < nch; ++c) {
          const double xa = ends[2 * c].first, xb = ends[2 * c + 1].first;
          // A chord thinner than thin (beside a turning point, where its ends'
          // slopes are at rounding) holds nothing of either integral.
          if (xb - xa < thin * rho) continue;
          if (!(ends[2 * c].second < 0 && ends[2 * c + 1].second > 0)) return false;
          const double mid = 0.5 * (xa + xb), half = 0.5 * (xb - xa);
          double ci = 0;
          for (int m = 0; m < nc; ++m) {
            // u above 1 (beyond rounding) within a chord: two chords taken as one.
            const double u = lv.value(cplx(mid + half * cs[m], y));
            if (!(u < 1 + 32 * eps * (1 + std::fabs(mid) + std::fabs(y)) * lv.irho)) return false;
            ci += cw[m] * std::sqrt(std::max(0.0, 1 - u));
          }
          sum += wy * half * ci;
          area += wy * 2 * half;
          ++nchords_done;
        }
        std::swap(ends, last);
        lasty = y;
      }
    }
    return true;
  };
  const double disk = dpi * rho * rho;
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
      }
    }
    if (!added) break;
    std::sort(heights.begin(), heights.end());
  }
  // A panel whose chords change faster than its rule resolves (beside a
  // mass, where the images are small and bent) misses the area: every panel
  // is halved, and both integrals are formed afresh on the halves, twice at
  // most (over the scan disks a second halving serves 40 % of the disks the
  // first left to the annuli, at about a plane's cost each against the
  // annuli's three).
  for (int halve = 0; halve < 2 && ok && !(std::fabs(area - disk * au) <= 0.25 * tol * disk * au);
       ++halve) {
    const size_t nh = heights.size();
    for (size_t k = 0; k + 1 < nh; ++k) heights.push_back(0.5 * (heights[k] + heights[k + 1]));
    std::sort(heights.begin(), heights.end());
    ok = integrate();
  }
  if (counts) {
    counts->maps += lv.maps;
    counts->panels += npanel;
    counts->chords += nchords_done;
  }
  if (!ok || !(std::fabs(area - disk * au) <= 0.25 * tol * disk * au)) return false;
  j = sum / disk;
  return std::isfinite(j) && j > 0;
}

}  // namespace zolka
