// Helpers of the output-file tests: a file-size limit that makes writes fail
// as on a full disk, and the names in a directory.
#pragma once

#include <sys/resource.h>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

namespace zolka::test {

// While alive, this process cannot write a file beyond `bytes` bytes: the
// write fails with EFBIG (the signal that would otherwise end the process is
// ignored), as a write to a full disk fails with ENOSPC. Only regular files
// grow, so pipes and terminals are unaffected.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

// The names of the entries of a directory.
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir)) s.insert(e.path().filename());
  return s;
}

}  // namespace zolka::test
