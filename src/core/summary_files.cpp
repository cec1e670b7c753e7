#include "core/summary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/print.h"
#include "core/state.h"
#include "core/tempfiles.h"

namespace zolka {

namespace {

constexpr int maxlinks = 40;  // symbolic links followed before giving up (as the system does)

std::string errtext(int err) {
  return std::strerror(err);
}

// The name with symbolic links followed; a relative link is taken from the
// link's own directory. A dangling link gives the name it points to.
std::string follow_links(const std::string& path) {
  std::string p = path;
  for (int k = 0; k < maxlinks; ++k) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
    if (n <= 0) return p;
    std::string link(buf.data(), static_cast<std::size_t>(n));
    const std::size_t slash = p.rfind('/');
    if (link[0] != '/' && slash != std::string::npos) link = p.substr(0, slash + 1) + link;
    p = link;
  }
  return p;
}

// Ignores SIGPIPE while it lives, so a reader that goes away makes a write
// fail with EPIPE instead of ending the program.
class NoSigpipe {
 public:
  NoSigpipe() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, &old_);
  }
  ~NoSigpipe() { sigaction(SIGPIPE, &old_, nullptr); }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;

 private:
  struct sigaction old_ {};
};

// Writes all of text to fd; false with errno set on failure.
bool write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A failure with the system's error number err: its text in why, and errno
// left at err for the callers that want the number.
bool failed(int err, std::string& why) {
  why = errtext(err);
  errno = err;
  return false;
}

// A new temporary file beside target, held until renamed or removed; "" with
// the reason in why when it cannot be made.
std::string make_tmp(const std::string& target, int& fd, std::string& why) {
  std::string name = target + ".tmpXXXXXX";
  fd = mkstemp(name.data());
  if (fd < 0) {
    failed(errno, why);
    return "";
  }
  // The file gets the permissions of any new file (mkstemp makes it private).
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  hold_tempfile(name);
  return name;
}

void drop_tmp(const std::string& tmp) {
  std::remove(tmp.c_str());
  release_tempfile(tmp);
}

}  // namespace

bool file_target(const std::string& path, std::string& target, bool& special, std::string& why) {
  target = follow_links(path);
  special = false;
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) return true;  // absent: made anew
  if (S_ISDIR(st.st_mode)) {
    why = "it is a directory";
    errno = EISDIR;
    return false;
  }
  special = !S_ISREG(st.st_mode);
  return true;
}

bool write_in_place(const std::string& target, std::string_view text, std::string& why) {
  NoSigpipe nosigpipe;
  // Without O_NONBLOCK the open of a pipe would wait for a reader for ever.
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    failed(err, why);
    if (err == ENXIO) why = "no process reads from it";
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool ok = write_all(fd, text);
  const int err = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed) return failed(ok ? errno : err, why);
  return true;
}

bool install_file(const std::string& tmp, const std::string& path, std::string& why) {
  std::string target;
  bool special = false;
  bool ok = file_target(path, target, special, why);
  if (ok && special) {
    std::ifstream f(tmp, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ok = f.good() || f.eof();
    if (!ok) why = "cannot read the temporary file back";
    ok = ok && write_in_place(target, text, why);
  } else if (ok) {
    ok = std::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) why = errtext(errno);
  }
  if (ok && !special) {
    release_tempfile(tmp);
  } else {
    drop_tmp(tmp);
  }
  return ok;
}

bool write_file_whole(const std::string& path, std::string_view text, std::string& why) {
  std::string target;
  bool special = false;
  if (!file_target(path, target, special, why)) return false;
  if (special) return write_in_place(target, text, why);
  int fd = -1;
  const std::string tmp = make_tmp(target, fd, why);
  if (tmp.empty()) return false;
  bool ok = write_all(fd, text);
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    drop_tmp(tmp);
    return failed(err, why);
  }
  release_tempfile(tmp);
  return true;
}

bool write_file_whole(const std::string& path, std::string_view text) {
  std::string why;
  return write_file_whole(path, text, why);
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
  lines->emplace_back(line);
  std::string text;
  for (const std::string& l : *lines) {
    text += l;
    text += '\n';
  }
  const std::string path = "fort." + std::to_string(unit);
  std::string why;
  if (!write_file_whole(path, text, why)) {
    diag("** ERROR writing " + path + ": " + why);
    return false;
  }
  return true;
}

}  // namespace zolka
