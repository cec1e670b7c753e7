// Work storage and counts of the finite-source magnification, per thread (a
// map's workers each have their own, as they have their own image list).
#pragma once

#include <complex>
#include <utility>
#include <vector>

#include "core/array1.h"

namespace zolka {

// One point of the source's limb in a binary-lens contour: the five roots of
// the lens equation's polynomial there and what the contour needs of them.
struct ContourNode {
  double psi = 0;              // angle on the limb, radians from the +x axis of the binary frame
  std::complex<double> dir;    // exp(i psi)
  std::complex<double> z[5];   // the roots, binary frame, Einstein radii
  std::complex<double> t[5];   // dz/dpsi of each root that is an image
  std::complex<double> t2[5];  // d2z/dpsi2 of each image
  std::complex<double> t3[5];  // d3z/dpsi3 of each image
  int img = 0;                 // bit j set: root j is an image
  int par = 0;                 // bit j set: image j has positive parity
  double sep2[5] = {};         // squared distance from each root to the nearest other root
  std::complex<double> pair;   // (z_i - z_j)^2 of the roots that meet where a pair of images
                               // appears: the two roots that are not images (three images), or
                               // the closest pair of images of opposite parity (five); 0 otherwise
  int next = 0;                // the node that follows in angle (index into fsnode_i)
  int prev = 0;                // the node before it
  double area = 0;             // signed image area of the limb arc to next, Einstein radii^2
  double err = 0;              // error estimate of that area
  int joins = 0;               // image pairs that appear or vanish on that arc
  double cut = 0.5;            // where that arc is split, as a fraction of it from here
  int perm[5] = {};            // root j here continues as root perm[j] of next (0-based)
};

// A segment of the image-plane profile's boundary polyline: its ends' indices
// in fspts (0-based, as the work lists below are).
struct PlaneSeg {
  int p = 0, q = 0;
  int curve = 0;  // the curve it belongs to (index into fspcurves)
};

// A panel of the image-plane profile's heights, ya to yb, and what its lines
// gave: la and ls, each line's chords' length and integral, by the line's
// index on the finest rule (1 to 63; level l uses every 2^(5-l)-th of them).
struct PlanePanel {
  double ya = 0, yb = 0;
  int level = -1;            // the finest rule formed (-1: none yet)
  bool done = false;         // its rule has settled
  int splits = 0;            // halvings that made it
  int nch = -1;              // chords each of its lines crosses (-1: no line yet)
  int endsat = 0;            // its first line's chord ends in fspfirstends, from here
  double endsy = 0;          // ... and that line's height
  double area = 0, sum = 0;  // its integrals at that level
  double la[64] = {}, ls[64] = {};
};

// One run of the caustic's points, with its bounding box (binary frame).
struct CausticBox {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the box
  int first = 0, last = 0;                // its points in fscaustic_i
  double gap = 0;                         // the longest chord of its points (fschord_i)
};

struct FiniteState {
  Vec1<ContourNode> fsnode_i;  // nodes of the contour being integrated, sized once
  Vec1<double> fsorder_i;      // scratch of the refinement (errors being ranked)
  // The first limb point (angle 0) of the disk's latest contour, from which
  // the next contour of the same disk (another annulus) starts its own.
  bool fsfirstuse = false;             // set while the contours are one disk's annuli
  int fsfirstimg = 0, fsfirstpar = 0;  // its image and parity bits (0: none kept)
  std::complex<double> fsfirstz[5];    // its roots

  // Work lists of the image-plane profile of a darkened disk (plane_profile):
  // cleared per disk and grown to the largest disk's needs, so a disk
  // allocates only while the thread meets larger ones; nothing in them
  // carries over from one disk to the next.
  std::vector<std::complex<double>> fspts;     // vertices of the boundary polyline
  std::vector<PlaneSeg> fspsegs;               // its segments
  std::vector<int> fsptips;                    // vertices near a turning point of the boundary
  std::vector<int> fspcurves;                  // first vertex of each curve
  std::vector<std::complex<double>> fspcoef;   // ... its polynomial's coefficients, 6 each
  std::vector<double> fspu;                    // each vertex's parameter on its curve
  std::vector<int> fspfrom;                    // ... the vertex it starts at (-1: none before it)
  std::vector<double> fspheights;              // panel boundaries, ascending
  std::vector<double> fsphy;                   // heights of a round's lines, ascending
  std::vector<int> fspowner, fspfine;          // ... their panels, and indices in its rule
  std::vector<PlanePanel> fsppanels;           // the panels
  std::vector<double> fspcross;                // the polyline's crossings of each line, by line
  std::vector<int> fsppos, fspfirst, fspfill;  // the bucketing of those crossings
  std::vector<std::pair<double, double>> fspends,
      fspfirstends;          // chord ends (x, u_x) of a line, each panel's first line
  std::vector<int> fsphits;  // segments of the polyline a round's lines cross

  // The caustic of the latest binary lens, kept while the lens stays the same.
  bool fscausticok = false;                 // fscaustic_i belongs to the lens below
  double fscausticd = 0;                    // its separation, Einstein radii
  double fscausticq = 0;                    // its mass ratio
  Vec1<std::complex<double>> fscaustic_i;   // caustic points, binary frame
  Vec1<double> fschord_i;                   // each point's chord to the next point of its branch
  Vec1<CausticBox> fsbox_i;                 // runs of those points and their boxes
  int nfsbox = 0;                           // boxes in use
  double fscausticx0 = 0, fscausticx1 = 0;  // the box of all the caustic's points, binary frame
  double fscausticy0 = 0, fscausticy1 = 0;
  double fscausticgap = 0;    // largest distance between neighbouring caustic points
  double fscausticchord = 0;  // the longest of the boxes' chords (CausticBox::gap)

  // What the binary-lens finite-source magnification did (the callers read them).
  long long nfscall = 0;      // binary-lens finite-source magnifications asked for
  long long nfsapprox = 0;    // served by the multipole approximation
  long long nfscontour = 0;   // uniform-disk contour integrations run
  long long nfsnodes = 0;     // limb points those contours solved
  long long nfsfallback = 0;  // contours that failed and were recomputed by the sure method
  long long nfsfailed = 0;    // magnifications that no method could form
  long long nfsplane = 0;     // darkened disks whose profile the image plane integrated
  long long nfsannuli = 0;    // ... summed over annuli (no contour of the limb, or it could not)

  // What the image-plane profiles (nfsplane + nfsannuli of them) did.
  long long nfsplanemaps = 0;   // forward maps of the lens they evaluated
  long long nfsplanelines = 0;  // lines of heights they integrated
};

}  // namespace zolka
