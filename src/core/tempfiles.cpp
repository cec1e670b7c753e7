#include "core/tempfiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zolka {

namespace {

constexpr int maxheld = 16;      // temporary files held at once
constexpr int maxpath = 4096;    // characters of a held path
constexpr int maxpages = 10000;  // numbered pages looked for in a page directory
const int signals[] = {SIGINT, SIGTERM, SIGHUP};

// Fixed storage that the signal handler can read: a slot's path is complete
// before its state says so, and the handler only reads.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 a file, 2 a page directory
  char path[maxpath];
};
Slot slots[maxheld];

void hold(const std::string& path, int kind) {
  if (path.empty() || path.size() >= maxpath) return;
  for (Slot& s : slots) {
    int expected = 0;
    if (!s.state.compare_exchange_strong(expected, -1)) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.state.store(kind);
    return;
  }
}

// Appends text to buf at n (async-signal-safe; no allocation).
std::size_t put(char* buf, std::size_t n, const char* text) {
  while (*text != '\0' && n + 1 < maxpath + 32) buf[n++] = *text++;
  buf[n] = '\0';
  return n;
}

// Removes a page directory's pages and the directory itself, with nothing
// but system calls (this runs in the signal handler too).
void remove_pagedir(const char* dir) {
  char name[maxpath + 32];
  std::size_t n = put(name, 0, dir);
  n = put(name, n, "/page");
  put(name, n, ".png");
  unlink(name);
  for (int k = 0; k < maxpages; ++k) {
    char num[] = "_0000.png";
    num[1] = static_cast<char>('0' + k / 1000 % 10);
    num[2] = static_cast<char>('0' + k / 100 % 10);
    num[3] = static_cast<char>('0' + k / 10 % 10);
    num[4] = static_cast<char>('0' + k % 10);
    put(name, n, num);
    if (unlink(name) != 0) break;
  }
  rmdir(dir);
}

void remove_slot(Slot& s) {
  const int kind = s.state.load();
  if (kind == 1)
    unlink(s.path);
  else if (kind == 2)
    remove_pagedir(s.path);
}

extern "C" void on_signal(int sig) {
  end_by_signal(sig);
}

}  // namespace

void end_by_signal(int sig) {
  for (Slot& s : slots) remove_slot(s);
  // End as the signal would have ended the program.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

void hold_tempfile(const std::string& path) {
  hold(path, 1);
}

void hold_pagedir(const std::string& dir) {
  hold(dir, 2);
}

void release_tempfile(const std::string& path) {
  for (Slot& s : slots) {
    const int kind = s.state.load();
    if ((kind == 1 || kind == 2) && path == s.path) s.state.store(0);
  }
}

void remove_tempfiles() {
  for (Slot& s : slots) {
    remove_slot(s);
    if (s.state.load() > 0) s.state.store(0);
  }
}

void install_tempfile_cleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int sig : signals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A signal the program was started with ignored (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = on_signal;
    sigemptyset(&act.sa_mask);
    for (const int other : signals) sigaddset(&act.sa_mask, other);
    sigaction(sig, &act, nullptr);
  }
}

}  // namespace zolka
