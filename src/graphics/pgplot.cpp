#include "graphics/pgplot.h"

#include <cpgplot.h>
extern "C" {
#include <giza.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "graphics/plot_files.h"

#if defined(__SANITIZE_ADDRESS__)
// The drawing library and the font and X libraries under it keep caches for
// the life of the process and never free them; the leak checker of the
// sanitizer build is told not to report those.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libfreetype.so\n"
         "leak:libcairo.so\n"
         "leak:libpixman-1.so\n"
         "leak:libgiza.so\n"
         "leak:libX11.so\n";
}
#endif

namespace zolka {

namespace {

// A device specification taken apart: the file (blank for screen and null
// devices) and the upper-cased device type after the last "/".
struct DeviceSpec {
  std::string file;
  std::string type;
};

// What a PGPLOT device type stands for here.
struct DeviceKind {
  int kind = PgDevice::none;
  bool mono = false;
  bool portrait = false;
  const char* dflt = "";  // file name when the device name gives none
};

// Devices whose file the library writes itself (the others draw PNG pages
// in a scratch directory): the library's device name and the file's suffix.
bool direct_file(int kind) {
  return kind == PgDevice::postscript || kind == PgDevice::pdf || kind == PgDevice::svg;
}
const char* library_device(const DeviceKind& k) {
  if (k.kind == PgDevice::pdf) return k.portrait ? "/vpdf" : "/pdf";
  if (k.kind == PgDevice::svg) return k.portrait ? "/vsvg" : "/svg";
  return k.portrait ? "/vps" : "/ps";
}
const char* file_suffix(int kind) {
  switch (kind) {
    case PgDevice::postscript:
      return ".ps";
    case PgDevice::pdf:
      return ".pdf";
    case PgDevice::svg:
      return ".svg";
    case PgDevice::gif:
      return ".gif";
    default:
      return ".png";
  }
}

bool parse_device(std::string_view device, DeviceSpec& spec) {
  std::string s(trimmed(device));
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  std::string rest;
  if (!s.empty() && s.front() == '"') {
    // The closing quote is the last one, so a name may itself hold quotes.
    const std::size_t q = s.rfind('"');
    if (q == 0) return false;
    spec.file = s.substr(1, q - 1);
    rest = s.substr(q + 1);
    if (rest.empty() || rest.front() != '/') return false;
    spec.type = upcase(rest.substr(1));
    return true;
  }
  const std::size_t slash = s.rfind('/');
  if (slash == std::string::npos) return false;
  spec.file = s.substr(0, slash);
  spec.type = upcase(s.substr(slash + 1));
  return true;
}

DeviceKind device_kind(const std::string& type) {
  using K = PgDevice;
  if (type == "XSERV" || type == "XS" || type == "XW" || type == "XWINDOW")
    return {K::screen, false, false, ""};
  if (type == "NU" || type == "NULL") return {K::null, false, false, ""};
  if (type == "PS") return {K::postscript, true, false, "pgplot.ps"};
  if (type == "VPS") return {K::postscript, true, true, "pgplot.ps"};
  if (type == "CPS") return {K::postscript, false, false, "pgplot.ps"};
  if (type == "VCPS") return {K::postscript, false, true, "pgplot.ps"};
  if (type == "GIF") return {K::gif, false, false, "pgplot.gif"};
  if (type == "VGIF") return {K::gif, false, true, "pgplot.gif"};
  if (type == "PNG") return {K::png, false, false, "pgplot.png"};
  if (type == "PDF") return {K::pdf, false, false, "pgplot.pdf"};
  if (type == "VPDF") return {K::pdf, false, true, "pgplot.pdf"};
  if (type == "SVG") return {K::svg, false, false, "pgplot.svg"};
  if (type == "VSVG") return {K::svg, false, true, "pgplot.svg"};
  return {};
}

void device_types() {
  say("Device types here:");
  say("  /XSERV, /XW   X window");
  say("  /NULL         null device (draws nothing)");
  say("  file/PS       PostScript, landscape; /VPS portrait");
  say("  file/CPS      colour PostScript, landscape; /VCPS portrait");
  say("  file/GIF      GIF image, landscape; /VGIF portrait");
  say("  file/PNG      PNG image");
  say("  file/PDF      PDF document, landscape; /VPDF portrait");
  say("  file/SVG      SVG drawing, landscape; /VSVG portrait");
}

// PGPLOT's own device prompt, asked on the console.
std::string ask_device() {
  for (;;) {
    console::write(" Graphics device/type (? to see list, default /XSERV): ");
    const std::string reply(trimmed(console::read_line()));
    if (reply.find_first_not_of(' ') == std::string::npos) return "/XSERV";
    if (reply.substr(reply.find_first_not_of(' ')) == "?") {
      device_types();
      continue;
    }
    return reply;
  }
}

// Attributes a freshly opened device has, set again when an X window is reused.
// The typeface of all text. The library asks the font configuration for
// "Times", which gives a different face (and other text widths) on every
// machine, depending on the fonts installed: named here, pictures are the
// same wherever they are drawn.
constexpr const char* typeface = "DejaVu Serif";

void default_attributes() {
  PgDevice& d = state().pgdev;
  giza_set_font(typeface);
  cpgask(0);
  cpgsci(1);
  cpgsls(1);
  cpgslw(1);
  d.chsize = 1;
  cpgsch(d.chscale);
  cpgsfs(1);
  cpgstbg(-1);
  d.ci = 1;
}

// PGPLOT's character height is a fortieth of the page's shorter side; the
// library takes a fortieth of the page's height, so on a portrait page its
// text would be a third larger and titles would run off the sides. Sizes
// are scaled by shorter side over height.
void page_character_scale() {
  PgDevice& d = state().pgdev;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  cpgqvsz(3, &x1, &x2, &y1, &y2);
  const float w = x2 - x1, h = y2 - y1;
  d.chscale = h > w && w > 0 ? w / h : 1;
  cpgsch(d.chsize * d.chscale);
}

int open_screen(int nx, int ny) {
  PgDevice& d = state().pgdev;
  if (d.onshow && d.kind == PgDevice::screen) {
    // The window of the last plot is still up: draw the new page in it.
    cpgsubp(nx, ny);
    default_attributes();
    d.onshow = false;
    d.open = true;
    return 1;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    diag("** PGBEGIN: no X display (DISPLAY is not set).");
    return 0;
  }
  if (cpgbeg(0, "/xw", nx, ny) != 1) {
    diag("** PGBEGIN: cannot open an X window on display " + std::string(display));
    return 0;
  }
  d.kind = PgDevice::screen;
  d.open = true;
  default_attributes();
  return 1;
}

int open_file(const DeviceKind& k, const std::string& file, int nx, int ny) {
  const std::string target = file.empty() ? std::string(k.dflt) : file;
  const bool ps = direct_file(k.kind);
  std::string why;
  const std::string tmp = plot_tmpfile(target, file_suffix(k.kind), why);
  const std::string scratch = tmp.empty() || ps ? "" : plot_scratch(why);
  if (tmp.empty() || (!ps && scratch.empty())) {
    diag("** PGBEGIN: cannot write plot file " + target + ": " + why);
    discard_plot_files(tmp, "");
    return 0;
  }
  const std::string spec = ps ? tmp + library_device(k) : scratch + "/png";
  if (cpgbeg(0, spec.c_str(), nx, ny) != 1) {
    diag("** PGBEGIN: the plotting library cannot open " + target);
    discard_plot_files(tmp, scratch);
    return 0;
  }
  // PNG pages are 800 by 600 pixels (8.5 by 6.375 inches); portrait turns them.
  if (!ps && k.portrait) cpgpap(6.375f, 8.5f / 6.375f);
  PgDevice& d = state().pgdev;
  d.kind = k.kind;
  d.mono = k.mono;
  d.open = true;
  d.file = target;
  d.tmpfile = tmp;
  d.scratch = scratch;
  default_attributes();
  return 1;
}

bool has_option(std::string_view opt, char c) {
  for (char o : opt)
    if (o == c || o == c - 'A' + 'a') return true;
  return false;
}

// The options of an axis without its numbers ("N", "M").
std::string without_numbers(std::string_view opt) {
  std::string kept;
  for (char o : opt)
    if (!has_option(std::string_view(&o, 1), 'N') && !has_option(std::string_view(&o, 1), 'M'))
      kept += o;
  return kept;
}

// Prepares a reversed axis for a box drawn in the negated window: the numeric
// options are removed (they are written by axis_numbers) and a tick interval
// is chosen when the caller left it to the box (about five major ticks).
void reversed_axis(std::string& opt, float& tick, int& nsub, float w1, float w2) {
  opt = without_numbers(opt);
  if (tick == 0) {
    int sub = 0;
    tick = cpgrnd(0.2f * std::fabs(w1 - w2), &sub);
    if (nsub == 0) nsub = sub;
  }
}

// A number of an axis: its place as a fraction of the axis from the window's
// first end, and its text.
struct AxisNumber {
  float frac;
  std::string text;
  int expo = 0;  // a logarithmic axis's decade
};

// The numbers at the major ticks of a linear axis over w1 .. w2 with the
// given tick interval, as PGPLOT's box writes them.
std::vector<AxisNumber> linear_numbers(float tick, float w1, float w2) {
  std::vector<AxisNumber> numbers;
  if (!(tick > 0)) return numbers;
  // v = mm 10^pp with an integer mm at every multiple of the tick.
  int pp = static_cast<int>(std::floor(std::log10(tick)));
  for (int k = 0; k < 6; ++k) {
    const double m = tick / std::pow(10.0, pp);
    if (std::fabs(m - std::round(m)) < 1e-3) break;
    --pp;
  }
  const double scale = std::pow(10.0, pp);
  const float lo = std::min(w1, w2), hi = std::max(w1, w2);
  for (double v = std::ceil(lo / tick - 1e-4) * tick; v <= hi + 1e-4 * tick; v += tick) {
    char text[64];
    int len = sizeof text;
    cpgnumb(static_cast<int>(std::lround(v / scale)), pp, 0, text, &len);
    numbers.push_back({static_cast<float>((v - w1) / (w2 - w1)),
                       std::string(text, static_cast<std::size_t>(std::max(len, 0)))});
  }
  return numbers;
}

// Writes numbers where PGPLOT's box writes them: "N" below the bottom edge or
// left of the left edge, "M" above the top edge or right of the right edge;
// "V" turns y numbers upright.
void write_numbers(std::string_view opt, bool yaxis, const std::vector<AxisNumber>& numbers) {
  const bool below = has_option(opt, 'N'), above = has_option(opt, 'M');
  const bool upright = yaxis && has_option(opt, 'V');
  for (const AxisNumber& n : numbers) {
    const char* t = n.text.c_str();
    if (yaxis) {
      if (below) cpgmtxt(upright ? "LV" : "L", 0.7f, n.frac, upright ? 1.0f : 0.5f, t);
      if (above) cpgmtxt(upright ? "RV" : "R", 0.7f, n.frac, upright ? 0.0f : 0.5f, t);
    } else {
      if (below) cpgmtxt("B", 1.2f, n.frac, 0.5f, t);
      if (above) cpgmtxt("T", 0.7f, n.frac, 0.5f, t);
    }
  }
}

// Writes the numbers of a reversed axis at its major ticks.
void axis_numbers(std::string_view opt, bool yaxis, float tick, float w1, float w2) {
  if (tick > 0) write_numbers(opt, yaxis, linear_numbers(tick, w1, w2));
}

// A number of a logarithmic axis as the library writes it: the decades as
// 10^e (1 and 10 as such), 2 and 5 times a decade in decimals from 0.02 to
// 5000 and as m x 10^e beyond.
std::string log_number(int m, int e) {
  const std::string exponent = "\\u" + std::to_string(e) + "\\d";
  if (m == 1) return e == 0 ? "1" : e == 1 ? "10" : "10" + exponent;
  if (e >= 0 && e <= 3) return std::to_string(m) + std::string(static_cast<std::size_t>(e), '0');
  if (e < 0 && e >= -2)
    return "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + std::to_string(m);
  return std::to_string(m) + "\\x10" + exponent;
}

// The numbers the library writes on a logarithmic axis over w1 .. w2 (log10
// of the values): every decade in the window and, when it spans less than
// two decades, 2 and 5 times each decade as well. decades keeps only the
// decades.
std::vector<AxisNumber> log_numbers(float w1, float w2, bool decades) {
  std::vector<AxisNumber> numbers;
  const double lo = std::min(w1, w2), hi = std::max(w1, w2), ends = 1e-4 * (hi - lo);
  // (A window of more decades than any panel can number, or far out, is left
  // to the library.)
  if (!(hi > lo) || !(hi - lo < 400) || !(std::fabs(lo) < 1e6) || !(std::fabs(hi) < 1e6))
    return numbers;
  const bool between = hi - lo < 2 && !decades;
  for (int e = static_cast<int>(std::floor(lo)); e <= static_cast<int>(std::ceil(hi)); ++e)
    for (int m : {1, 2, 5}) {
      if (m > 1 && !between) continue;
      const double at = e + std::log10(static_cast<double>(m));
      if (at < lo - ends || at > hi + ends) continue;
      numbers.push_back({static_cast<float>((at - w1) / (double(w2) - w1)), log_number(m, e), e});
    }
  return numbers;
}

// Normalised colour name: lower case, no blanks, "gray" spelled "grey".
std::string colour_key(std::string_view name) {
  std::string k;
  for (char c : name) {
    if (c == ' ' || c == '\t') continue;
    k += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::size_t p = k.find("gray"); p != std::string::npos; p = k.find("gray", p))
    k.replace(p, 4, "grey");
  return k;
}

struct NamedColour {
  const char* key;
  int r, g, b;  // 0 .. 255
};

// X11 colour values (as PGPLOT's name lookup gives them), with "olive" and
// "teal" from the web colours and "skin" and "amber" as commonly defined.
constexpr NamedColour colour_table[] = {
    {"black", 0, 0, 0},           {"white", 255, 255, 255},
    {"red", 255, 0, 0},           {"green", 0, 255, 0},
    {"blue", 0, 0, 255},          {"cyan", 0, 255, 255},
    {"magenta", 255, 0, 255},     {"yellow", 255, 255, 0},
    {"orange", 255, 165, 0},      {"maroon", 176, 48, 96},
    {"darkgreen", 0, 100, 0},     {"turquoise", 64, 224, 208},
    {"navy", 0, 0, 128},          {"navyblue", 0, 0, 128},
    {"grey", 190, 190, 190},      {"purple", 160, 32, 240},
    {"darkred", 139, 0, 0},       {"olive", 128, 128, 0},
    {"teal", 0, 128, 128},        {"darkseagreen", 143, 188, 143},
    {"lightblue", 173, 216, 230}, {"slategrey", 112, 128, 144},
    {"skin", 255, 205, 148},      {"amber", 255, 191, 0},
    {"brown", 165, 42, 42},       {"pink", 255, 192, 203},
    {"gold", 255, 215, 0},        {"violet", 238, 130, 238},
    {"darkblue", 0, 0, 139},      {"darkgrey", 169, 169, 169},
    {"lightgrey", 211, 211, 211},
};

// The current panel's size in device units (pixels of an image), and the
// character height in those units along x and along y; false when the device
// reports no size. The character height is taken from the library's query in
// normalised device coordinates, which scales with the text as drawn on
// every device: its query in device units gives about half the drawn size on
// the PostScript devices, where margins taken from it cut labels off the page.
// (The normalised query refers to the whole page, the panel being a part.)
bool panel_size(float& width, float& height, float& chx, float& chy) {
  const PgDevice& d = state().pgdev;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0, cx = 0, cy = 0;
  cpgqvsz(3, &x1, &x2, &y1, &y2);
  cpgqcs(0, &cx, &cy);
  chx = cx * (x2 - x1);
  chy = cy * (y2 - y1);
  width = (x2 - x1) / static_cast<float>(std::max(d.nxsub, 1));
  height = (y2 - y1) / static_cast<float>(std::max(d.nysub, 1));
  return width > 0 && height > 0 && chx > 0 && chy > 0;
}

// Numbers of logarithmic axes. The library numbers such an axis at every
// decade and, when it spans less than two decades, at 2 and 5 times each;
// on a short panel these run into one another, and the first numbers of two
// axes can meet at the frame's lower left corner. An axis whose numbers would
// touch is numbered here instead, in the library's form and place: the
// decades only, or every second, third ... decade, until they stand apart
// (2 and 5 times a decade where the window holds no decade). At the corner
// the logarithmic x axis gives way (else the y axis): its number there is
// left out.
constexpr float numbergap = 1.0f;  // least gap between two numbers, character heights
constexpr float cornerx = 0.5f;    // an x number reaching this far left of the frame
                                   // meets the y numbers, character heights

struct LogAxis {
  bool own = false;                 // numbered here, not by the library
  std::vector<AxisNumber> numbers;  // the numbers written (by the library or here)
};

// Length of a text as drawn, in device units.
float text_length(const std::string& text) {
  float xl = 0, yl = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  cpglen(0, text.c_str(), &xl, &yl);
  cpgqvsz(3, &x1, &x2, &y1, &y2);
  return xl * (x2 - x1);
}

// True when two neighbours of the numbers on an axis of that length (device
// units) stand closer than the gap.
bool crowded(const std::vector<AxisNumber>& numbers, float length, float gap) {
  for (std::size_t k = 1; k < numbers.size(); ++k) {
    const float apart = std::fabs(numbers[k].frac - numbers[k - 1].frac) * length;
    const float need = 0.5f * (text_length(numbers[k].text) + text_length(numbers[k - 1].text));
    if (apart < need + gap) return true;
  }
  return false;
}

// The numbers of a logarithmic axis over w1 .. w2: the library's own when
// they stand apart, else the fewest decades left out that make them so.
LogAxis log_axis(float w1, float w2, float length, float gap) {
  LogAxis a;
  a.numbers = log_numbers(w1, w2, false);
  if (!crowded(a.numbers, length, gap)) return a;
  a.own = true;
  const std::vector<AxisNumber> decades = log_numbers(w1, w2, true);
  if (decades.empty()) {
    std::vector<AxisNumber> kept;
    for (const AxisNumber& n : a.numbers)
      if (kept.empty() || !crowded({kept.back(), n}, length, gap)) kept.push_back(n);
    a.numbers = kept;
    return a;
  }
  const int nd = static_cast<int>(decades.size());
  for (int step = 1; step <= nd; ++step) {
    // Every step-th decade, from one whose exponent step divides where there is one.
    int first = 0;
    for (int i = 0; i < std::min(step, nd); ++i)
      if (decades[static_cast<std::size_t>(i)].expo % step == 0) {
        first = i;
        break;
      }
    std::vector<AxisNumber> kept;
    for (int i = first; i < nd; i += step) kept.push_back(decades[static_cast<std::size_t>(i)]);
    a.numbers = kept;
    if (!crowded(kept, length, gap)) break;
  }
  return a;
}

// The number nearest the first end of an axis (the left or bottom end), or
// null.
const AxisNumber* first_number(const std::vector<AxisNumber>& numbers) {
  const AxisNumber* first = nullptr;
  for (const AxisNumber& n : numbers)
    if (first == nullptr || n.frac < first->frac) first = &n;
  return first;
}

// Plans the numbers of the logarithmic axes of a box over the window
// x1 .. x2, y1 .. y2 with the given options and tick intervals (those of a
// linear axis, 0 for the library's choice).
void log_axes(std::string_view xopt, std::string_view yopt, float xtick, float ytick, float x1,
              float x2, float y1, float y2, LogAxis& xa, LogAxis& ya) {
  const bool xnum = has_option(xopt, 'N') || has_option(xopt, 'M');
  const bool ynum = (has_option(yopt, 'N') || has_option(yopt, 'M')) && !has_option(yopt, 'V');
  const bool xlog = xnum && has_option(xopt, 'L'), ylog = ynum && has_option(yopt, 'L');
  float width = 0, height = 0, chx = 0, chy = 0, vx1 = 0, vx2 = 0, vy1 = 0, vy2 = 0;
  if ((!xlog && !ylog) || !panel_size(width, height, chx, chy)) return;
  cpgqvp(0, &vx1, &vx2, &vy1, &vy2);
  const float xlen = (vx2 - vx1) * width, ylen = (vy2 - vy1) * height, gap = numbergap * chy;
  if (xlog) xa = log_axis(x1, x2, xlen, gap);
  if (ylog) ya = log_axis(y1, y2, ylen, gap);

  // The corner: an x number reaching left of the frame into the y numbers'
  // column, and a y number reaching below the frame into the x numbers' row.
  if (!has_option(xopt, 'N') || !has_option(yopt, 'N')) return;
  auto linear = [](float tick, float w1, float w2) {
    if (tick == 0) {
      int sub = 0;
      tick = cpgrnd(0.2f * std::fabs(w1 - w2), &sub);
    }
    return linear_numbers(tick, w1, w2);
  };
  const std::vector<AxisNumber> xs = xlog ? xa.numbers : linear(xtick, x1, x2);
  const std::vector<AxisNumber> ys = ylog ? ya.numbers : linear(ytick, y1, y2);
  const AxisNumber* xn = first_number(xs);
  const AxisNumber* yn = first_number(ys);
  if (xn == nullptr || yn == nullptr) return;
  const float xreach = 0.5f * text_length(xn->text) - xn->frac * xlen;
  const float yreach = 0.5f * text_length(yn->text) - yn->frac * ylen;
  if (!(xreach > cornerx * chy) || !(yreach > 0)) return;
  LogAxis& gives = xlog ? xa : ya;
  const float out = (xlog ? xn : yn)->frac;
  std::vector<AxisNumber> kept;
  for (const AxisNumber& n : gives.numbers)
    if (n.frac != out) kept.push_back(n);
  gives.numbers = kept;
  gives.own = true;
}

// The standard viewport of a panel, as PGPLOT has it: a margin of four
// character heights on every side, room for the numbers and labels of the
// axes and a title. The library's own leaves only about two character
// heights on the panels of a page of several, which cuts titles and labels.
// The edges sit on the middle of a device pixel, where a frame line of one
// pixel is drawn sharp.
void standard_viewport() {
  float width = 0, height = 0, chx = 0, chy = 0;
  if (!panel_size(width, height, chx, chy)) {
    cpgvstd();
    return;
  }
  // A whole number of device units, the same on both sides (the character
  // height in normalised units times the page size need not come out whole).
  auto edges = [](float size, float ch, float& lo, float& hi) {
    const float margin = std::round(std::min(4 * ch, 0.3f * size));
    lo = (margin + 0.5f) / size;
    hi = (std::floor(size - margin) + 0.5f) / size;
  };
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  edges(width, chx, x1, x2);
  edges(height, chy, y1, y2);
  cpgsvp(x1, x2, y1, y2);
}

// PGPLOT draws the characters with codes 0 to 31 as its markers of those
// numbers (a legend writes a site's marker as such a character). A text of
// one such character written on side T or B is drawn here as the marker,
// sized to the character height, centred on the text's line a third of a
// character height before the place where the text would begin, so that a
// text written from the same place follows it. True when drawn.
bool marker_text(std::string_view side, float disp, float coord, float fjust,
                 std::string_view text) {
  if (text.size() != 1 || static_cast<unsigned char>(text[0]) >= 0x20) return false;
  const bool top = has_option(side, 'T'), bottom = has_option(side, 'B');
  if (!top && !bottom) return true;  // nothing sensible to draw on the other sides
  float vx1 = 0, vx2 = 0, vy1 = 0, vy2 = 0, width = 0, height = 0, chx = 0, chy = 0;
  cpgqvp(0, &vx1, &vx2, &vy1, &vy2);
  if (!panel_size(width, height, chx, chy) || vx2 == vx1 || vy2 == vy1) return true;
  const float xch = chx / width, ych = chy / height;
  // The library centres a line of text about disp (side T) or disp - 0.4
  // (side B) character heights out from the edge; a marker's cell is one
  // character height wide.
  const float yc = top ? vy2 + (disp - 0.1f) * ych : vy1 - (disp - 0.4f) * ych;
  const float xc = vx1 + coord * (vx2 - vx1) - fjust * xch - 0.35f * xch;
  float wx1 = 0, wx2 = 0, wy1 = 0, wy2 = 0;
  cpgqwin(&wx1, &wx2, &wy1, &wy2);
  const float x = wx1 + (xc - vx1) / (vx2 - vx1) * (wx2 - wx1);
  const float y = wy1 + (yc - vy1) / (vy2 - vy1) * (wy2 - wy1);
  // Drawn outside the window too, as text would be. Clipping switched back
  // on clips to the whole page in this library until the viewport is set
  // again.
  int clip = 1;
  cpgqclp(&clip);
  cpgsclp(0);
  cpgpt1(x, y, static_cast<unsigned char>(text[0]));
  cpgsclp(clip);
  cpgsvp(vx1, vx2, vy1, vy2);
  cpgswin(wx1, wx2, wy1, wy2);
  return true;
}

// Lines are clipped to the window here, in world coordinates, as PGPLOT
// clips them. The library leaves clipping to its renderer, which keeps
// device coordinates in fixed point: a segment reaching millions of pixels
// beyond the frame (an Einstein ring at t ~ 1e6 days on a map of a few
// hundred days) wraps round and is drawn right across the picture.
struct ClipBox {
  double x1, x2, y1, y2;
  bool on;
};

ClipBox clip_box() {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  cpgqwin(&x1, &x2, &y1, &y2);
  int clip = 1;
  cpgqclp(&clip);
  return {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), clip != 0};
}

// Liang-Barsky: the part of the segment a-b inside the box, in place; false
// when none of it is. A segment with a non-finite end is dropped.
bool clip_segment(const ClipBox& b, double& ax, double& ay, double& bx, double& by) {
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
    return false;
  const double dx = bx - ax, dy = by - ay;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - b.x1, b.x2 - ax, ay - b.y1, b.y2 - ay};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double x0 = ax, y0 = ay;
  if (t1 < 1) {
    bx = x0 + t1 * dx;
    by = y0 + t1 * dy;
  }
  if (t0 > 0) {
    ax = x0 + t0 * dx;
    ay = y0 + t0 * dy;
  }
  return true;
}

// Draws the polyline x(1..n), y(1..n) clipped to the window: runs of
// segments that stay inside go to the library as one line, so that dashes
// run on along them.
void clipped_line(int n, const float* x, const float* y) {
  const ClipBox box = clip_box();
  if (!box.on) {
    cpgline(n, x, y);
    return;
  }
  std::vector<float> rx, ry;
  auto flush = [&] {
    if (rx.size() >= 2) cpgline(static_cast<int>(rx.size()), rx.data(), ry.data());
    rx.clear();
    ry.clear();
  };
  for (int i = 1; i < n; ++i) {
    double ax = x[i - 1], ay = y[i - 1], bx = x[i], by = y[i];
    if (!clip_segment(box, ax, ay, bx, by)) {
      flush();
      continue;
    }
    const auto fax = static_cast<float>(ax), fay = static_cast<float>(ay);
    if (rx.empty() || rx.back() != fax || ry.back() != fay) {
      flush();
      rx.push_back(fax);
      ry.push_back(fay);
    }
    rx.push_back(static_cast<float>(bx));
    ry.push_back(static_cast<float>(by));
  }
  flush();
}

}  // namespace

// Text as the library can draw it: printable ASCII only. A byte of a
// multi-byte character would put the library's text renderer into an error
// state that blanks everything drawn after it, so each becomes "?"; control
// characters are left out (a tab becomes a blank). The library reads "_",
// "^", "{" and "}" as TeX-like sub- and superscripts and groups, which PGPLOT
// does not: they are escaped, so that a name such as phot_ob08092_O4.dat is
// drawn as typed (PGPLOT's own escapes \u, \d and \g keep working).
std::string plot_text(std::string_view text) {
  std::string t;
  t.reserve(text.size() + 8);
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\t') {
      t += ' ';
    } else if (u >= 0x80) {
      t += '?';
    } else if (c == '_' || c == '^' || c == '{' || c == '}') {
      t += '\\';
      t += c;
    } else if (u >= 0x20 && u != 0x7f) {
      t += c;
    }
  }
  return t;
}

int pgbegin(int /*unit*/, std::string_view device, int nx, int ny) {
  PgDevice& d = state().pgdev;
  if (d.open) pgend();
  std::string name(trimmed(device));
  if (name.find_first_not_of(' ') != std::string::npos &&
      name.substr(name.find_first_not_of(' ')) == "?")
    name = ask_device();
  DeviceSpec spec;
  if (!parse_device(name, spec)) {
    diag("** PGBEGIN: not a device specification: " + name);
    return 0;
  }
  const DeviceKind k = device_kind(spec.type);
  if (spec.type == "TE" || spec.type == "TEK" || spec.type == "TEK4010") {
    diag("** PGBEGIN: there is no Tektronix terminal device.");
    return 0;
  }
  if (k.kind == PgDevice::none) {
    diag("** PGBEGIN: unknown device type /" + spec.type);
    return 0;
  }
  // A window left on show gives way to any other device.
  if (d.onshow && k.kind != PgDevice::screen) pgclos();
  nx = std::max(nx, 1);
  ny = std::max(ny, 1);
  int ok = 0;
  switch (k.kind) {
    case PgDevice::screen:
      ok = open_screen(nx, ny);
      break;
    case PgDevice::null:
      ok = cpgbeg(0, "/null", nx, ny) == 1 ? 1 : 0;
      if (ok == 1) {
        d.kind = PgDevice::null;
        d.open = true;
        default_attributes();
      }
      break;
    default:
      ok = open_file(k, spec.file, nx, ny);
  }
  if (ok == 1) {
    d.nxsub = nx;
    d.nysub = ny;
    page_character_scale();
  }
  return ok;
}

void pgend() {
  PgDevice& d = state().pgdev;
  if (!d.open) return;
  if (d.kind == PgDevice::screen) {
    // The window stays up for the user to look at; the library draws
    // everything still buffered.
    cpgupdt();
    d.open = false;
    d.onshow = true;
    return;
  }
  cpgend();
  const PgDevice done = d;
  d = PgDevice{};
  if (done.kind == PgDevice::postscript)
    finish_postscript(done.tmpfile, done.file);
  else if (done.kind == PgDevice::pdf)
    finish_file(done.tmpfile, done.file, "%%EOF", "PDF");
  else if (done.kind == PgDevice::svg)
    finish_file(done.tmpfile, done.file, "</svg>", "SVG");
  else if (done.kind == PgDevice::png || done.kind == PgDevice::gif)
    finish_pages(done.scratch, done.tmpfile, done.file, done.kind == PgDevice::gif);
}

void pgclos() {
  PgDevice& d = state().pgdev;
  if (d.open) pgend();
  if (d.onshow) {
    cpgend();
    d = PgDevice{};
  }
}

bool pgqopen() {
  return state().pgdev.open;
}

void pgpage() {
  cpgpage();
}
void pgsvp(float xleft, float xright, float ybot, float ytop) {
  cpgsvp(xleft, xright, ybot, ytop);
}
void pgvstd() {
  standard_viewport();
}
void pgenv(float xmin, float xmax, float ymin, float ymax, int just, int axis) {
  // The library starts the page or panel; the viewport is the standard one
  // (see standard_viewport), and the box is ours, so that reversed axes are
  // labelled right (see pgbox).
  cpgenv(xmin, xmax, ymin, ymax, just, -2);
  standard_viewport();
  if (just == 1)
    cpgwnad(xmin, xmax, ymin, ymax);
  else
    cpgswin(xmin, xmax, ymin, ymax);
  const char* xopt = "";
  const char* yopt = "";
  switch (axis) {
    case -1:
      xopt = yopt = "BC";
      break;
    case 0:
      xopt = yopt = "BCNST";
      break;
    case 1:
      xopt = yopt = "ABCNST";
      break;
    case 2:
      xopt = yopt = "ABCGNST";
      break;
    case 10:
      xopt = "BCLNST";
      yopt = "BCNST";
      break;
    case 20:
      xopt = "BCNST";
      yopt = "BCLNST";
      break;
    case 30:
      xopt = yopt = "BCLNST";
      break;
    default:
      return;
  }
  pgbox(xopt, 0, 0, yopt, 0, 0);
}
void pgswin(float x1, float x2, float y1, float y2) {
  cpgswin(x1, x2, y1, y2);
}
void pgwnad(float x1, float x2, float y1, float y2) {
  cpgwnad(x1, x2, y1, y2);
}
void pgbox(std::string_view xopt, float xtick, int nxsub, std::string_view yopt, float ytick,
           int nysub) {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  cpgqwin(&x1, &x2, &y1, &y2);
  LogAxis xlog, ylog;
  log_axes(xopt, yopt, xtick, ytick, x1, x2, y1, y2, xlog, ylog);
  const std::string xown = xlog.own ? without_numbers(xopt) : std::string(xopt);
  const std::string yown = ylog.own ? without_numbers(yopt) : std::string(yopt);
  const bool xrev = x1 > x2 && !has_option(xopt, 'L');
  const bool yrev = y1 > y2 && !has_option(yopt, 'L');
  if (!xrev && !yrev) {
    cpgbox(xown.c_str(), xtick, nxsub, yown.c_str(), ytick, nysub);
    if (xlog.own) write_numbers(xopt, false, xlog.numbers);
    if (ylog.own) write_numbers(yopt, true, ylog.numbers);
    return;
  }
  // The library places ticks and numbers as if every axis increased left to
  // right and bottom to top, so a reversed axis (magnitudes growing
  // downwards) would get wrong numbers. Such an axis is drawn in a window
  // where it is negated, which puts the ticks on the same round values,
  // without the library's numbers; then its numbers are written here.
  std::string xo(xown), yo(yown);
  if (xrev) reversed_axis(xo, xtick, nxsub, x1, x2);
  if (yrev) reversed_axis(yo, ytick, nysub, y1, y2);
  cpgswin(xrev ? -x1 : x1, xrev ? -x2 : x2, yrev ? -y1 : y1, yrev ? -y2 : y2);
  cpgbox(xo.c_str(), xtick, nxsub, yo.c_str(), ytick, nysub);
  cpgswin(x1, x2, y1, y2);
  if (xrev) axis_numbers(xopt, false, xtick, x1, x2);
  if (yrev) axis_numbers(yopt, true, ytick, y1, y2);
  if (xlog.own) write_numbers(xopt, false, xlog.numbers);
  if (ylog.own) write_numbers(yopt, true, ylog.numbers);
}
void pglabel(std::string_view xlbl, std::string_view ylbl, std::string_view toplbl) {
  const std::string x = plot_text(xlbl), y = plot_text(ylbl), top = plot_text(toplbl);
  // A title wider than the page (a long one on a portrait page) is drawn
  // smaller, centred over the frame as before and on the same line, so that
  // it stays whole.
  float len = 0, height = 0, vx1 = 0, vx2 = 0, vy1 = 0, vy2 = 0;
  cpglen(0, top.c_str(), &len, &height);
  cpgqvp(0, &vx1, &vx2, &vy1, &vy2);
  const float centre = 0.5f * (vx1 + vx2);
  const float room = 2 * std::min(centre, 1 - centre) - 0.04f;
  if (!(len > room) || !(room > 0)) {
    cpglab(x.c_str(), y.c_str(), top.c_str());
    return;
  }
  cpglab(x.c_str(), y.c_str(), "");
  float size = 1;
  cpgqch(&size);
  const float shrink = room / len;
  cpgsch(size * shrink);
  cpgmtxt("T", 2.0f / shrink, 0.5f, 0.5f, top.c_str());
  cpgsch(size);
}
void pgmtxt(std::string_view side, float disp, float coord, float fjust, std::string_view text) {
  if (marker_text(side, disp, coord, fjust, text)) return;
  cpgmtxt(std::string(side).c_str(), disp, coord, fjust, plot_text(text).c_str());
}
void pgptxt(float x, float y, float angle, float fjust, std::string_view text) {
  cpgptxt(x, y, angle, fjust, plot_text(text).c_str());
}
void pgtext(float x, float y, std::string_view text) {
  cpgtext(x, y, plot_text(text).c_str());
}

void pgline(int n, const float* x, const float* y) {
  if (n >= 2) clipped_line(n, x, y);
}
void pgmove(float x, float y) {
  PgDevice& d = state().pgdev;
  d.penx = x;
  d.peny = y;
  cpgmove(x, y);
}
void pgdraw(float x, float y) {
  // The library forgets the pen position once it has drawn a segment, so
  // that a second pgdraw in a row would only move the pen: each segment
  // starts from the position kept here.
  PgDevice& d = state().pgdev;
  const float from[2] = {d.penx, x}, to[2] = {d.peny, y};
  clipped_line(2, from, to);
  d.penx = x;
  d.peny = y;
}
void pgpoint(int n, const float* x, const float* y, int symbol) {
  if (n >= 1) cpgpt(n, x, y, symbol);
}
void pgerrb(int dir, int n, const float* x, const float* y, const float* e, float t) {
  if (n >= 1) cpgerrb(dir, n, x, y, e, t);
}
void pgbin(int n, const float* x, const float* data, bool center) {
  // Drawn here as PGPLOT draws it, one step line through the bin tops: the
  // library's own histogram fills the area down to y = 0.
  if (n < 2) return;
  const float* v = data;
  auto edge = [&](int i) {  // left edge of bin i (0-based), or right edge of the last for i = n
    if (i == n) return x[n - 1] + (center ? 0.5f : 1.0f) * (x[n - 1] - x[n - 2]);
    if (!center) return x[i];
    return i == 0 ? x[0] - 0.5f * (x[1] - x[0]) : 0.5f * (x[i] + x[i - 1]);
  };
  pgmove(edge(0), v[0]);
  for (int i = 1; i < n; ++i) {
    pgdraw(edge(i), v[i - 1]);
    pgdraw(edge(i), v[i]);
  }
  pgdraw(edge(n), v[n - 1]);
}
void pgcirc(float xcent, float ycent, float radius) {
  cpgcirc(xcent, ycent, radius);
}

void pgline(int n, const Vec1<float>& x, const Vec1<float>& y) {
  ZOLKA_BOUNDS(n <= x.size() && n <= y.size());
  pgline(n, x.data(), y.data());
}
void pgpoint(int n, const Vec1<float>& x, const Vec1<float>& y, int symbol) {
  ZOLKA_BOUNDS(n <= x.size() && n <= y.size());
  pgpoint(n, x.data(), y.data(), symbol);
}
void pgerrb(int dir, int n, const Vec1<float>& x, const Vec1<float>& y, const Vec1<float>& e,
            float t) {
  ZOLKA_BOUNDS(n <= x.size() && n <= y.size() && n <= e.size());
  pgerrb(dir, n, x.data(), y.data(), e.data(), t);
}
void pgbin(int n, const Vec1<float>& x, const Vec1<float>& data, bool center) {
  ZOLKA_BOUNDS(n <= x.size() && n <= data.size());
  pgbin(n, x.data(), data.data(), center);
}

void pgcont(const Mat1<float>& a, int i1, int i2, int j1, int j2, const float* c, int nc,
            const float tr[6]) {
  pgcont(a.data(), a.ni(), a.nj(), i1, i2, j1, j2, c, nc, tr);
}
void pggray(const Mat1<float>& a, int i1, int i2, int j1, int j2, float fg, float bg,
            const float tr[6]) {
  pggray(a.data(), a.ni(), a.nj(), i1, i2, j1, j2, fg, bg, tr);
}
void pgcont(const float* a, int idim, int jdim, int i1, int i2, int j1, int j2, const float* c,
            int nc, const float tr[6]) {
  ZOLKA_BOUNDS(i1 >= 1 && i2 <= idim && j1 >= 1 && j2 <= jdim);
  if (nc >= 1) cpgcont(a, idim, jdim, i1, i2, j1, j2, c, nc, tr);
}
void pggray(const float* a, int idim, int jdim, int i1, int i2, int j1, int j2, float fg, float bg,
            const float tr[6]) {
  ZOLKA_BOUNDS(i1 >= 1 && i2 <= idim && j1 >= 1 && j2 <= jdim);
  if (!(fg > bg)) {
    cpggray(a, idim, jdim, i1, i2, j1, j2, fg, bg, tr);
    return;
  }
  // The library draws every value in the foreground shade when the
  // foreground level is the larger one; the negated values between the
  // negated levels give the picture PGPLOT draws.
  const std::size_t n = static_cast<std::size_t>(idim) * static_cast<std::size_t>(jdim);
  std::vector<float> negated(n);
  for (std::size_t k = 0; k < n; ++k) negated[k] = -a[k];
  cpggray(negated.data(), idim, jdim, i1, i2, j1, j2, -fg, -bg, tr);
}
void pgwedg(std::string_view side, float disp, float width, float fg, float bg,
            std::string_view label) {
  cpgwedg(std::string(side).c_str(), disp, width, fg, bg, plot_text(label).c_str());
}

void pgsci(int ci) {
  PgDevice& d = state().pgdev;
  d.ci = ci;
  // Monochrome PostScript: the paper is white, and everything drawn is black.
  cpgsci(d.mono && ci != 0 ? 1 : ci);
}
void pgscr(int ci, float cr, float cg, float cb) {
  if (state().pgdev.mono && (ci == 0 || ci == 1)) return;
  cpgscr(ci, cr, cg, cb);
}
void pgscrn(int ci, std::string_view name, int& ier) {
  float r, g, b;
  if (!colour_rgb(name, r, g, b)) {
    ier = 1;
    return;
  }
  pgscr(ci, r, g, b);
  ier = 0;
}
void pgsch(float size) {
  PgDevice& d = state().pgdev;
  d.chsize = size;
  cpgsch(size * d.chscale);
}
void pgsls(int ls) {
  cpgsls(ls);
}
void pgslw(int lw) {
  cpgslw(lw);
}
void pgsfs(int fs) {
  cpgsfs(fs);
}
void pgstbg(int tbci) {
  cpgstbg(tbci);
}
void pgqch(float& size) {
  if (state().pgdev.open)
    size = state().pgdev.chsize;
  else
    cpgqch(&size);
}
void pgqvp(float& x1, float& x2, float& y1, float& y2) {
  cpgqvp(0, &x1, &x2, &y1, &y2);
}
void pgqcs(float& xch, float& ych) {
  cpgqcs(0, &xch, &ych);
}
void pglen(int units, std::string_view text, float& xl, float& yl) {
  cpglen(units, plot_text(text).c_str(), &xl, &yl);
}
void pgqfs(int& fs) {
  cpgqfs(&fs);
}
void pgqci(int& ci) {
  if (state().pgdev.open)
    ci = state().pgdev.ci;
  else
    cpgqci(&ci);
}
void pgqwin(float& x1, float& x2, float& y1, float& y2) {
  cpgqwin(&x1, &x2, &y1, &y2);
}

bool colour_rgb(std::string_view name, float& r, float& g, float& b) {
  const std::string key = colour_key(name);
  for (const NamedColour& c : colour_table) {
    if (key != c.key) continue;
    r = static_cast<float>(c.r) / 255.0f;
    g = static_cast<float>(c.g) / 255.0f;
    b = static_cast<float>(c.b) / 255.0f;
    return true;
  }
  return false;
}

}  // namespace zolka
