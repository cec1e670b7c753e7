#include "output/output_file.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "core/print.h"
#include "core/summary_files.h"
#include "core/text.h"
#include "lightcurve/files.h"

namespace zolka {

Written write_whole(const std::string& path, std::string_view text, int& err) {
  if (write_file_whole(path, text, err)) return Written::ok;
  // These arise while the data is written; anything else stops the file
  // from being created at all.
  if (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EIO) return Written::write_failed;
  return Written::open_failed;
}

std::string file_name(std::string_view reply) {
  std::string_view s = trimmed(reply);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return std::string(s);
}

namespace {

// Why a path must not be written, as an error number for print_reason; 0 when
// it may be. A directory (or a name ending in "/", which can only name one)
// would gain a file beside or inside it, and a pipe or device would be
// written into or replaced.
int refusal(const std::string& path) {
  if (!path.empty() && path.back() == '/') return EISDIR;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return notregular;
  return 0;
}

}  // namespace

Written write_openfile(int unit, std::string_view name, std::string_view form,
                       std::string_view text, std::string& path, int& err) {
  const std::string stripped = file_name(name);
  path = stripped;
  err = 0;
  if (stripped.find_first_of(" \t") != std::string::npos) {
    diag("** INVALID file name, blanks inside: ", stripped);
    return Written::open_failed;
  }
  if (!filename_fits(stripped)) return Written::open_failed;
  if (static_cast<int>(expandpath(stripped).size()) > pathlen) {
    diag("** INVALID file name, too long: Path( ", stripped, " ) has",
         static_cast<int>(expandpath(stripped).size()), " characters; at most", pathlen);
    return Written::open_failed;
  }
  path = fullpath(name);
  if (path != trimmed(name)) say("Path( ", name, " ) = ", path);
  // Every name tried is checked first: the ".dat" retry must not reach a
  // directory or a loaded input either.
  const auto attempt = [&](const std::string& p) {
    err = refusal(p);
    if (err != 0) return Written::open_failed;
    if (loaded_input(p)) {
      diag("** INVALID file name, a loaded input file: ", p);
      return Written::open_failed;
    }
    return write_whole(p, text, err);
  };
  Written w = Written::open_failed;
  err = ENOENT;
  if (len1(path) > 0) w = attempt(path);
  // A name refused above is not tried again with ".dat" appended.
  if (w == Written::open_failed && err != 0 && err != EISDIR && err != notregular &&
      len1(path) > 0) {
    path += ".dat";
    w = attempt(path);
  }
  if (w == Written::open_failed) {
    diag("** OPENFILE FAILED :( ");
    diag("** Path( ", name, " ) = ", path);
    return w;
  }
  say("Open(", unit, ", ", path, ", ", form, ", ", "UNKNOWN", " )");
  return w;
}

bool write_textfile(std::string_view name, std::string_view text, std::string& path) {
  int err = 0;
  const Written w = write_openfile(textunit, name, "FORMATTED", text, path, err);
  if (w == Written::ok) return true;
  diag(w == Written::open_failed ? "** ERROR opening file " : "** ERROR writing file ", name);
  print_reason(err);
  return false;
}

void keyline(std::string& text, std::string_view keyword, std::string_view value) {
  text += ' ';
  text += keyword;
  text += value;
  text += '\n';
}

void print_reason(int err) {
  if (err == notregular)
    diag("** not a regular file");
  else if (err != 0)
    diag("** ", std::strerror(err));
}

}  // namespace zolka
