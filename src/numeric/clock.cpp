/*
 * Reads the POSIX per-process and per-thread CPU-time clocks as seconds; cpu() subtracts
 * successive process readings kept in state().cpulast, so every call advances one shared
 * stopwatch.
 */
#include "numeric/clock.h"

#include <time.h>

#include "core/state.h"

namespace zolka {

float cpu() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  const float now = static_cast<float>(static_cast<double>(ts.tv_sec) + 1e-9 * ts.tv_nsec);
  float& last = state().cpulast;
  const float used = last < 0 ? 0.0f : now - last;
  last = now;
  return used;
}

double threadcpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

}  // namespace zolka
