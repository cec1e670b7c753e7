// Running the independent units of a heavy loop (the pixels of a chi-square
// map) on several threads, with the same results and the same printed text as
// on one.
//
// Thread-local state. state() is the calling thread's program state: on the
// main thread the program's own; on a worker thread, while an OwnState is
// alive there, that worker's private copy. A worker's copy is made once per
// parallel run (a map), never per unit, and holds everything a unit reads and
// writes through state(): the model, the site table, the per-point arrays,
// the fit and simplex scratch, the image list and the caches of the lens
// routines. What a worker changes there stays there; results shared with the
// caller go to storage the caller hands out (the map's pixels), one writer
// per element. Anything kept between calls that a future routine needs per
// thread (warm starts, scratch) belongs in ProgramState and so comes with the
// copy.
//
// Same numbers: every unit must start from what the caller sets up for it,
// never from what an earlier unit on the same thread left, so that the split
// of units among threads cannot change a result.
//
// Same text: a worker's printed lines are captured (console::capture) and
// written by the calling thread in unit order; the calling thread's own
// per-row lines (progress) follow each row as soon as it is complete.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/state.h"

namespace zolka {

constexpr int maxthreads = 256;  // largest thread count taken from ZOLKA_THREADS

// Threads of the parallel computations: the environment variable
// ZOLKA_THREADS when it is a whole number from 1 to maxthreads, else the
// machine's core count. A value that is not such a number is reported once
// ("** WARNING ZOLKA_THREADS=...") and replaced by the core count. Read on
// first use and kept in nthreads; 1 means everything runs on the calling
// thread as a plain loop. Worker threads themselves always get 1.
int threadcount();

// While alive, state() on this thread returns `own` (see the head of the
// file); the previous binding comes back afterwards.
class OwnState {
 public:
  explicit OwnState(ProgramState& own);
  ~OwnState();
  OwnState(const OwnState&) = delete;
  OwnState& operator=(const OwnState&) = delete;

 private:
  ProgramState* previous_;
};

// True on a thread that runs on a worker's copy of the state.
bool on_worker();

// The workers' private copies of the calling thread's state, one per worker
// thread (none for a single thread). Copied from the state as it is when
// made, except the map storage (the working map, the cached maps and the
// likelihood map), which workers never read through state(): units write
// their results into the caller's storage.
class Workers {
 public:
  explicit Workers(int nthreads);
  int threads() const { return nthreads_; }
  ProgramState& copy(int k) { return *copies_[static_cast<std::size_t>(k)]; }
  // Adds what the workers counted since their copies were made to the
  // calling thread's statistics (the binary lens's warm-start counts), so
  // that they read as if one thread had done all the work.
  void gather();

 private:
  int nthreads_;
  std::vector<std::unique_ptr<ProgramState>> copies_;
  long long nwarm0 = 0, nwarmfail0 = 0;  // the counts when the copies were made
};

// Runs unit(u) for u = 1 .. nunits. The units form consecutive rows: row r
// = 1 .. nrows ends with unit rowend[r - 1] (non-decreasing, the last one
// nunits; a row may be empty). When every unit of row r is done, the calling
// thread writes what those units printed, in unit order, then runs
// after_row(r); rows come in order while later rows are still computed.
//
// With one thread the units run in order on the calling thread and print
// directly. With more, the units are handed out in increasing order to the
// workers' threads, each unit running on its worker's copy of the state.
//
// An exception in a unit (a fatal stop) stops the handing out of later
// units; the units before it finish, their rows are reported as usual, the
// lines of the failing unit's row up to and including that unit are
// written, and the exception is rethrown on the calling thread, as the same
// loop on one thread would have ended.
void ordered_loop(Workers& workers, int nunits, const std::vector<int>& rowend,
                  const std::function<void(int)>& unit, const std::function<void(int)>& after_row);

}  // namespace zolka
