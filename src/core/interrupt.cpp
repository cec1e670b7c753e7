#include "core/interrupt.h"

#include <signal.h>
#include <time.h>

#include <atomic>

#include "core/tempfiles.h"

namespace zolka {

namespace {

constexpr long long insistms = 2000;  // a second SIGINT this soon ends the program

std::atomic<int> armed{0};                 // open Interruptible scopes
std::atomic<bool> pending{false};          // a stop was asked and not yet served
std::atomic<bool> reading{false};          // a prompt waits for its reply
std::atomic<long long> lastms{-insistms};  // monotonic time of the last SIGINT, ms
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<long long>::is_always_lock_free,
              "the signal handler needs lock-free flags");

// Monotonic milliseconds (clock_gettime is async-signal-safe).
long long monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

extern "C" void on_interrupt(int sig) {
  const long long now = monotonic_ms();
  const long long before = lastms.exchange(now);
  if (armed.load() > 0 && !reading.load() && !pending.load() && now - before >= insistms) {
    pending.store(true);
    return;
  }
  end_by_signal(sig);
}

}  // namespace

Interruptible::Interruptible() {
  armed.fetch_add(1);
}

Interruptible::~Interruptible() {
  armed.fetch_sub(1);
}

AtPrompt::AtPrompt() : previous_(reading.exchange(true)) {}

AtPrompt::~AtPrompt() {
  reading.store(previous_);
}

void check_interrupt() {
  if (pending.load(std::memory_order_relaxed) && armed.load() > 0) throw Interrupted{};
}

bool interrupt_pending() {
  return pending.load();
}

void clear_interrupt() {
  pending.store(false);
}

void install_interrupt() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction old {};
  sigaction(SIGINT, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction act {};
  act.sa_handler = on_interrupt;
  sigemptyset(&act.sa_mask);
  sigaddset(&act.sa_mask, SIGTERM);
  sigaddset(&act.sa_mask, SIGHUP);
  act.sa_flags = SA_RESTART;
  sigaction(SIGINT, &act, nullptr);
}

}  // namespace zolka
