/*
 * Reads text files line by line and turns typed names into paths. TextFile reads its file in 64
 * KiB blocks and returns each line as a view into its buffer, or into line_ when the line crosses
 * a block boundary. expand substitutes one "$VAR" in a name's first word. fullpath cuts the result
 * to pathlen, and openfile then tries that path and the same path with ".dat". loaded_input
 * compares a path with the files and list the loaded data came from, and filenameq builds the map
 * file names from datfile.
 */
#include "lightcurve/files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/format.h"
#include "core/print.h"
#include "core/state.h"
#include "core/text.h"
#include "numeric/rounding.h"

namespace zolka {

namespace {
constexpr std::size_t bufsize = 1 << 16;  // bytes read from the file at a time
}  // namespace

bool TextFile::open(const std::string& path) {
  close();
  // A name with a NUL byte would open a different, shorter name.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::error_code ec;
  // Passing error_code makes a missing or unreadable path return false rather than throw.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  f_ = std::fopen(path.c_str(), "rb");
  if (!f_) return false;
  buf_.resize(bufsize);
  pos_ = end_ = 0;
  return true;
}

void TextFile::close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  pos_ = end_ = 0;
}

bool TextFile::refill() {
  if (!f_) return false;
  pos_ = 0;
  // fread returns 0 at end of file or on an error, and refill then reports false.
  end_ = std::fread(buf_.data(), 1, buf_.size(), f_);
  return end_ > 0;
}

bool TextFile::next(std::string_view& line) {
  if (pos_ == end_ && !refill()) return false;
  // The common case: the whole line lies in the buffer.
  const char* b = buf_.data() + pos_;
  const void* nl = std::memchr(b, '\n', end_ - pos_);
  if (nl) {
    const std::size_t n = static_cast<const char*>(nl) - b;
    // Stepping past the newline makes the next call start on the following line.
    pos_ += n + 1;
    line = std::string_view(b, n);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a CRLF line end
    if (line.size() > maxline) line = line.substr(0, maxline);
    return true;
  }
  // The line runs past the buffer: collect up to maxline characters of it and
  // skip the rest up to its newline.
  line_.clear();
  for (;;) {
    const char* p = buf_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    const void* q = std::memchr(p, '\n', avail);
    const std::size_t n = q ? static_cast<std::size_t>(static_cast<const char*>(q) - p) : avail;
    // A 70000-byte line that starts at pos_ = 60000 takes its first 2100 characters from this
    // buffer. Later buffers add nothing and are only scanned for the newline.
    if (line_.size() < maxline) line_.append(p, std::min(n, maxline - line_.size()));
    if (q) {
      pos_ += n + 1;
      break;
    }
    pos_ = end_;
    // A buffer with no newline is used up completely. A failed refill ends the last line, which
    // has no newline.
    if (!refill()) break;  // a last line without a newline
  }
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  // The view points into line_, which the next call overwrites.
  line = line_;
  return true;
}

namespace {

// The first word of name with its environment reference expanded; ref tells
// whether it had one, and before, value and rest are then the parts around it.
std::string expand(std::string_view name, bool& ref, std::string_view& before, std::string& value,
                   std::string_view& rest) {
  int i1 = 0, i2 = 0;
  // word1 gives 1-based inclusive bounds of the first word. i1 = 0 means there is no word, and the
  // name is returned as it is.
  word1(name, i1, i2);
  ref = false;
  if (i1 == 0) return std::string(name);
  const std::string_view word = name.substr(i1 - 1, i2 - i1 + 1);
  const std::size_t dollar = word.find('$');
  if (dollar == std::string_view::npos) return std::string(word);
  ref = true;
  const std::size_t slash = word.find('/', dollar);
  // The variable name runs from after "$" to the next "/". For "$LC/ob.dat" with LC set to
  // "/data", this gives before "", value "/data", rest "/ob.dat", and the result "/data/ob.dat".
  // An unset variable gives an empty value.
  const std::size_t vend = slash == std::string_view::npos ? word.size() : slash;
  const std::string var(word.substr(dollar + 1, vend - dollar - 1));
  const char* env = var.empty() ? nullptr : std::getenv(var.c_str());
  value = std::string(trimmed(env ? std::string_view(env) : std::string_view()));
  before = word.substr(0, dollar);
  rest = word.substr(vend);
  return std::string(before) + value + std::string(rest);
}

}  // namespace

std::string expandpath(std::string_view name) {
  bool ref = false;
  std::string_view before, rest;
  std::string value;
  return expand(name, ref, before, value, rest);
}

bool filename_fits(std::string_view name) {
  std::string_view w = trimmed(name);
  w.remove_prefix(std::min(w.find_first_not_of(" \t"), w.size()));
  if (static_cast<int>(w.size()) <= filenamelen) return true;
  diag("** INVALID file name, too long:", static_cast<int>(w.size()), " characters; at most",
       filenamelen);
  return false;
}

bool loaded_input(const std::string& path) {
  const ProgramState& s = state();
  std::error_code ec;
  const auto same = [&](const std::string& name) {
    if (name.empty()) return false;
    // Both the name and name.dat are tried, as openfile does. With ec, a path that does not exist
    // compares false instead of throwing.
    for (const std::string& p : {name, name + ".dat"})
      if (std::filesystem::equivalent(p, path, ec)) return true;
    return false;
  };
  for (int l = 1; l <= s.nloc; ++l)
    if (same(expandpath(s.datfile_l(l)))) return true;
  // The list is named "@name" and read from name.lis, or from name itself.
  const std::string_view word = firstword(s.datfile);
  if (s.ndata > 0 && word.size() > 1 && word[0] == '@') {
    const std::string list = expandpath(word.substr(1));
    if (same(list) || same(list + ".lis")) return true;
  }
  return false;
}

std::string fullpath(std::string_view name) {
  bool ref = false;
  std::string_view before, rest;
  std::string value;
  std::string path = expand(name, ref, before, value, rest);
  // The messages are printed only when a variable was expanded. A long plain name is still cut at
  // pathlen below.
  if (static_cast<int>(path.size()) > pathlen && ref) {
    if (static_cast<int>(value.size()) >= pathlen)
      diag("** fullpath possible truncation:", static_cast<int>(value.size()), pathlen);
    else
      diag("** fullpath truncation:", static_cast<int>(before.size()),
           static_cast<int>(value.size()), static_cast<int>(rest.size()), pathlen);
  }
  if (static_cast<int>(path.size()) > pathlen) path.resize(pathlen);
  return path;
}

void openfile(int unit, std::string_view name, std::string_view form, std::string_view status,
              int& ierr, TextFile& file) {
  std::string path = fullpath(name);
  if (path != trimmed(name)) say("Path( ", name, " ) = ", path);
  if (!file.open(path)) {
    path += ".dat";
    if (!file.open(path)) {
      ierr = 1;
      diag("** OPENFILE FAILED :( ");
      diag("** Path( ", name, " ) = ", path);
      return;
    }
  }
  ierr = 0;
  say("Open(", unit, ", ", path, ", ", form, ", ", status, " )");
}

int index_nopath(std::string_view name) {
  const std::size_t p = name.rfind('/');
  // For "a/b.dat", rfind gives 1 and the result is 3, the 1-based position of "b".
  return p == std::string_view::npos ? 1 : static_cast<int>(p) + 2;
}

std::string filenameq(float q) {
  std::string name(trimmed(state().datfile));
  const std::size_t dot = name.rfind('.');
  // dot + 1 is the dot's 1-based position, so only a dot inside the file's own name is stripped.
  // "v1.2/ob" keeps its dot.
  if (dot != std::string::npos && dot + 1 >= static_cast<std::size_t>(index_nopath(name)))
    name.resize(dot);
  // q = 0.01 gives log10 q = -2, which makes "_q200". q = 1 gives "_q0".
  if (q > 0) name += "_q" + free_format(nint(-100 * std::log10(q)));
  nospace(name);
  cut(name, titlelen);
  return name;
}

}  // namespace zolka
