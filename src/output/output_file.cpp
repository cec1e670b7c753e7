#include "output/output_file.h"

#include <cerrno>
#include <cstring>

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

Written write_openfile(int unit, std::string_view name, std::string_view form,
                       std::string_view text, std::string& path, int& err) {
  const std::string stripped = file_name(name);
  if (stripped.find_first_of(" \t") != std::string::npos) {
    diag("** INVALID file name, blanks inside: ", stripped);
    path = stripped;
    err = 0;
    return Written::open_failed;
  }
  path = fullpath(name);
  if (path != trimmed(name)) say("Path( ", name, " ) = ", path);
  Written w = Written::open_failed;
  err = ENOENT;
  if (len1(path) > 0) w = write_whole(path, text, err);
  // EPERM: a device node or pipe, which must not gain a ".dat" file beside it.
  if (w == Written::open_failed && err != EPERM && len1(path) > 0) {
    path += ".dat";
    w = write_whole(path, text, err);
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
  if (err != 0) diag("** ", std::strerror(err));
}

}  // namespace zolka
