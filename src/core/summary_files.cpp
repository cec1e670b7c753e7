/*
 * Writes files all or nothing: the text goes to a temporary file beside the target, which is then
 * renamed over it. The variant that reports an error number first refuses paths holding a NUL and
 * existing targets that are not regular files. summary_line keeps every line of a unit in the run
 * state and rewrites fort.<unit> as a whole from all of them on each call.
 */
#include "core/summary_files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "core/print.h"
#include "core/state.h"

namespace zolka {

bool write_file_whole(const std::string& path, std::string_view text) {
  // The process id in the name keeps two running programs from sharing a temporary file for the
  // same target.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    f.flush();
    if (!f) {
      f.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  // The rename replaces the target in one step, so a reader sees either the old contents or the
  // new ones.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool write_file_whole(const std::string& path, std::string_view text, int& err) {
  if (path.find('\0') != std::string::npos) {  // would name a different, shorter path
    err = EINVAL;
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EPERM;
    return false;
  }
  // Cleared so that a failure that sets no error number is reported as EIO rather than as a stale
  // value.
  errno = 0;
  if (write_file_whole(path, text)) {
    err = 0;
    return true;
  }
  err = errno != 0 ? errno : EIO;
  return false;
}

bool summary_line(int unit, std::string_view line) {
  ProgramState& s = state();
  std::vector<std::string>* lines = unit == 20   ? &s.fort20
                                    : unit == 21 ? &s.fort21
                                    : unit == 22 ? &s.fort22
                                                 : nullptr;
  if (!lines) return false;
  // The line is recorded before the write, so a failed write is retried with it on the next call;
  // the third line sent to unit 21 rewrites fort.21 with three lines.
  lines->emplace_back(line);
  std::string text;
  for (const std::string& l : *lines) {
    text += l;
    text += '\n';
  }
  const std::string path = "fort." + std::to_string(unit);
  if (!write_file_whole(path, text)) {
    diag("** ERROR writing", path);
    return false;
  }
  return true;
}

}  // namespace zolka
