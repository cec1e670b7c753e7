// Checks on plot files shared by the graphics tests: a PostScript file is
// complete when it starts with "%!PS" and ends with its "%%EOF" trailer; a GIF
// file when it starts with "GIF8" and ends with the trailer byte 0x3B. Images
// are decoded with libgd to count the pixels that differ from the background.
#pragma once

#include <gd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/pgplot.h"

namespace zolka::test {

inline std::string file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline bool complete_postscript(const std::string& bytes) {
  if (bytes.rfind("%!PS", 0) != 0) return false;
  std::size_t end = bytes.find_last_not_of("\r\n");
  return end != std::string::npos && end >= 4 && bytes.compare(end - 4, 5, "%%EOF") == 0;
}

inline bool complete_gif(const std::string& bytes) {
  return bytes.size() > 13 && bytes.rfind("GIF8", 0) == 0 && bytes.back() == '\x3b';
}

// Size of a GIF or PNG image and the number of its pixels that differ from
// the colour of its top-left corner (the background); -1 when it does not decode.
struct ImageInk {
  int width = -1;
  int height = -1;
  int ink = -1;
  int background = -1;  // the corner colour as 0xRRGGBB
};

inline ImageInk image_ink(const std::string& path, bool gif) {
  ImageInk r;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return r;
  gdImagePtr im = gif ? gdImageCreateFromGif(f) : gdImageCreateFromPng(f);
  std::fclose(f);
  if (!im) return r;
  r.width = gdImageSX(im);
  r.height = gdImageSY(im);
  auto rgb = [&](int x, int y) {
    const int c = gdImageGetPixel(im, x, y);
    return (gdImageRed(im, c) << 16) | (gdImageGreen(im, c) << 8) | gdImageBlue(im, c);
  };
  r.background = rgb(0, 0);
  r.ink = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      if (rgb(x, y) != r.background) ++r.ink;
  gdImageDestroy(im);
  return r;
}

// An image read with libgd for looking at single pixels: colours as 0xRRGGBB,
// rows from the top. Empty (width 0) when the file does not decode.
class Picture {
 public:
  Picture(const std::string& path, bool gif) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    gdImagePtr im = gif ? gdImageCreateFromGif(f) : gdImageCreateFromPng(f);
    std::fclose(f);
    if (!im) return;
    width = gdImageSX(im);
    height = gdImageSY(im);
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int c = gdImageGetPixel(im, x, y);
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] =
            (gdImageRed(im, c) << 16) | (gdImageGreen(im, c) << 8) | gdImageBlue(im, c);
      }
    gdImageDestroy(im);
  }
  int rgb(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
  // Pixels in columns x0..x1 and rows y0..y1 (clipped to the image) for which
  // the test holds.
  int count(const std::function<bool(int)>& test, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) n += test(rgb(x, y));
    return n;
  }
  int count(const std::function<bool(int)>& test) const {
    return count(test, 0, 0, width - 1, height - 1);
  }
  int width = 0;
  int height = 0;

 private:
  std::vector<int> pixels_;
};

// A PostScript page rendered to a PNG beside it by ghostscript, at 100 dots
// per inch (850 by 638 pixels for a landscape page). Empty on success, else
// why it could not be rendered.
inline std::string postscript_to_png(const std::string& ps, const std::string& png) {
  if (std::system("command -v gs > /dev/null 2>&1") != 0)
    return "ghostscript (gs) is not installed: scripts/install-deps installs it";
  const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile='" +
                          png + "' '" + ps + "' > /dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  if (rc != 0) return "ghostscript failed to render " + ps + " (status " + std::to_string(rc) + ")";
  return "";
}

// The page of a PNG file, or of a PostScript file (name ending ".ps")
// rendered by ghostscript to name.png. When the PostScript cannot be
// rendered the test fails, saying why, and nothing is returned.
inline std::optional<Picture> page_picture(const std::string& file) {
  std::string png = file;
  if (file.ends_with(".ps")) {
    png += ".png";
    const std::string why = postscript_to_png(file, png);
    if (!why.empty()) {
      ADD_FAILURE() << why;
      return std::nullopt;
    }
  }
  return Picture(png, false);
}

// Pixels inked (not white) in the band of `band` pixels along each edge of a
// page, and in the strips `margin` (a fraction of the width or height) wide
// along its bottom, left and top edges, where the x label, the y label and
// the title stand.
struct PageInk {
  int edge = 0;
  int bottom = 0, left = 0, top = 0;
};
inline PageInk page_ink(const Picture& p, int band, float margin) {
  auto white = [](int c) { return c == 0xffffff; };
  auto ink = [&](int x0, int y0, int x1, int y1) {
    return p.count([&](int c) { return !white(c); }, x0, y0, x1, y1);
  };
  const int w = p.width, h = p.height;
  PageInk r;
  r.edge = ink(0, 0, w - 1, band - 1) + ink(0, h - band, w - 1, h - 1) +
           ink(0, band, band - 1, h - band - 1) + ink(w - band, band, w - 1, h - band - 1);
  const int mx = static_cast<int>(margin * static_cast<float>(w));
  const int my = static_cast<int>(margin * static_cast<float>(h));
  r.bottom = ink(mx, h - my, w - mx, h - band - 1);
  r.left = ink(band, my, mx, h - my);
  r.top = ink(mx, band, w - mx, my);
  return r;
}

// Colour tests: not the white background; pure red (colour index 2); mostly
// blue (colour index 4).
inline bool inked(int c) {
  return c != 0xffffff;
}
inline bool reddish(int c) {
  return (c >> 16 & 0xff) > 0xc0 && (c >> 8 & 0xff) < 0x60 && (c & 0xff) < 0x60;
}
inline bool bluish(int c) {
  return (c & 0xff) > 0xc0 && (c >> 16 & 0xff) < 0x60 && (c >> 8 & 0xff) < 0x60;
}

// Colour index 3 (green) drawn over grey or white: lines are smoothed into
// what lies under them, so any clear excess of green counts.
inline bool greenish(int c) {
  const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
  return g > std::max(r, b) + 24;
}

// Runs of consecutive image rows (or columns) holding more than `least`
// pixels for which the test holds: the centre of each run.
inline std::vector<double> runs(const Picture& p, bool rows, int least,
                                const std::function<bool(int)>& test) {
  std::vector<double> centres;
  const int n = rows ? p.height : p.width;
  int start = -1;
  for (int k = 0; k <= n; ++k) {
    bool on = false;
    if (k < n)
      on = (rows ? p.count(test, 0, k, p.width - 1, k) : p.count(test, k, 0, k, p.height - 1)) >
           least;
    if (on && start < 0) start = k;
    if (!on && start >= 0) {
      centres.push_back(0.5 * (start + k - 1));
      start = -1;
    }
  }
  return centres;
}

// First and last image column (or row) holding a pixel for which the test holds.
inline void extent(const Picture& p, bool columns, const std::function<bool(int)>& test, int& first,
                   int& last) {
  first = -1;
  last = -1;
  const int n = columns ? p.width : p.height;
  for (int k = 0; k < n; ++k) {
    const int c =
        columns ? p.count(test, k, 0, k, p.height - 1) : p.count(test, 0, k, p.width - 1, k);
    if (c == 0) continue;
    if (first < 0) first = k;
    last = k;
  }
}

// Texts written upright one above the other in columns x0..x1 and rows
// y0..y1, such as an axis's numbers: runs of inked rows, apart by more than
// the gaps between the characters of one text. Counts the texts and the
// inked rows; texts that run into one another make few, long runs.
// With across, the texts stand side by side (an x axis's numbers) and the
// runs are of inked columns. longest is the length of the longest run, from
// its first inked row (column) to its last.
struct TextRuns {
  int count = 0;
  int rows = 0;
  int longest = 0;
};
inline TextRuns text_runs(const Picture& p, int x0, int x1, int y0, int y1, int glyphgap = 8,
                          bool across = false) {
  TextRuns t;
  const int from = across ? std::max(x0, 0) : std::max(y0, 0);
  const int to = across ? std::min(x1, p.width - 1) : std::min(y1, p.height - 1);
  int last = from - glyphgap - 1, start = from;
  for (int k = from; k <= to; ++k) {
    if ((across ? p.count(inked, k, y0, k, y1) : p.count(inked, x0, k, x1, k)) == 0) continue;
    if (k - last > glyphgap) {
      t.count += 1;
      start = k;
    }
    t.rows += 1;
    t.longest = std::max(t.longest, k - start + 1);
    last = k;
  }
  return t;
}

// The rightmost column inked over `least` rows or more: the right edge of
// a frame or of a colour wedge, with only texts beyond it.
inline int right_edge(const Picture& p, int least) {
  int edge = p.width - 1;
  while (edge > 0 && p.count(inked, edge, 0, edge, p.height - 1) < least) --edge;
  return edge;
}

// The numbers beside the colour wedge at the right of a picture: they
// stand in the 25 columns beyond the wedge's right edge.
struct WedgeNumbers {
  int edge = -1;
  int count = 0;
  int rows = 0;
};
inline WedgeNumbers wedge_numbers(const Picture& p, int least = 200) {
  WedgeNumbers w;
  w.edge = right_edge(p, least);
  const TextRuns t = text_runs(p, w.edge + 2, w.edge + 25, 0, p.height - 1);
  w.count = t.count;
  w.rows = t.rows;
  return w;
}

// Opens an 800 x 600 PNG file whose whole area is the window [x1, x2] x
// [y1, y2], drawing in colour 1; false when the file cannot be opened.
inline bool open_window_png(const std::string& path, float x1, float x2, float y1, float y2) {
  if (pgbegin(0, "\"" + path + "\"/PNG", 1, 1) != 1) return false;
  pgpage();
  pgsvp(0, 1, 0, 1);
  pgswin(x1, x2, y1, y2);
  pgsci(1);
  return true;
}

}  // namespace zolka::test
