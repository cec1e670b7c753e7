#include "core/threads.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "core/console.h"
#include "core/interrupt.h"
#include "core/print.h"
#include "core/text.h"

namespace zolka {

namespace {

constexpr std::size_t shownlen = 20;  // characters of a bad ZOLKA_THREADS value shown

int cores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(n, static_cast<unsigned>(maxthreads)));
}

// A whole number 1 .. maxthreads written in decimal digits, or 0.
int parse_count(const std::string& v) {
  if (v.empty() || v.size() > 3) return 0;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return 0;
    n = 10 * n + (c - '0');
  }
  return n <= maxthreads ? n : 0;
}

// The map storage, moved out of the state while the workers' copies are
// made and put back afterwards: workers never read it, and a copy of the
// cached maps would cost each worker tens of megabytes.
struct ParkedMaps {
  ProgramState& s;
  Vec1<float> chi2_12, post_12;
  Mat1<float> c_xy, c_ua, c_tf, c_fq;
  explicit ParkedMaps(ProgramState& st) : s(st) { swap_all(); }
  ~ParkedMaps() { swap_all(); }
  void swap_all() {
    std::swap(chi2_12, s.chi2_12);
    std::swap(post_12, s.post_12);
    std::swap(c_xy, s.c_xy);
    std::swap(c_ua, s.c_ua);
    std::swap(c_tf, s.c_tf);
    std::swap(c_fq, s.c_fq);
  }
};

}  // namespace

int threadcount() {
  if (on_worker()) return 1;
  ProgramState& s = state();
  if (s.nthreads >= 1) return s.nthreads;
  s.nthreads = cores();
  const char* env = std::getenv("ZOLKA_THREADS");
  if (env == nullptr) return s.nthreads;
  std::string v(trimmed(env));
  v.erase(0, v.find_first_not_of(' '));
  if (v.empty()) return s.nthreads;
  const int n = parse_count(v);
  if (n >= 1) {
    s.nthreads = n;
  } else {
    std::string shown = v.substr(0, shownlen);
    if (v.size() > shownlen) shown += "...";
    diag("** WARNING ZOLKA_THREADS=" + shown + " is not a number of threads from 1 to", maxthreads,
         ": using", s.nthreads, " threads.");
  }
  return s.nthreads;
}

Workers::Workers(int nthreads) : nthreads_(on_worker() ? 1 : std::max(nthreads, 1)) {
  if (nthreads_ == 1) return;
  ProgramState& s = state();
  nwarm0 = s.nwarm;
  nwarmfail0 = s.nwarmfail;
  const ParkedMaps parked(s);
  copies_.reserve(static_cast<std::size_t>(nthreads_));
  for (int k = 0; k < nthreads_; ++k) {
    copies_.push_back(std::make_unique<ProgramState>(s));
    ProgramState& c = *copies_.back();
    // Workers never draw: the plot device belongs to the main thread.
    c.amoebaplot = nullptr;
    c.closeplot = nullptr;
    c.nthreads = 1;
  }
}

void Workers::gather() {
  ProgramState& s = state();
  for (const auto& c : copies_) {
    s.nwarm += c->nwarm - nwarm0;
    s.nwarmfail += c->nwarmfail - nwarmfail0;
    c->nwarm = nwarm0;
    c->nwarmfail = nwarmfail0;
  }
}

void ordered_loop(Workers& workers, int nunits, const std::vector<int>& rowend,
                  const std::function<void(int)>& unit, const std::function<void(int)>& after_row) {
  const int nrows = static_cast<int>(rowend.size());
  if (workers.threads() == 1) {
    int u = 1;
    for (int r = 1; r <= nrows; ++r) {
      for (; u <= rowend[static_cast<std::size_t>(r - 1)]; ++u) {
        check_interrupt();
        unit(u);
      }
      after_row(r);
    }
    return;
  }

  // Row index (0-based) of unit u: the first row that ends at or after it.
  const auto row_of = [&rowend](int u) {
    return static_cast<std::size_t>(std::lower_bound(rowend.begin(), rowend.end(), u) -
                                    rowend.begin());
  };
  const auto first_of = [&rowend](std::size_t r) { return r == 0 ? 1 : rowend[r - 1] + 1; };

  std::atomic<int> next{1};        // the next unit to hand out
  std::atomic<int> stop{INT_MAX};  // no unit after this one is started
  std::vector<std::atomic<int>> left(static_cast<std::size_t>(nrows));  // units of the row not done
  for (std::size_t r = 0; r < left.size(); ++r) left[r] = rowend[r] - first_of(r) + 1;
  std::mutex m;                     // guards text, failed, error and the waits
  std::condition_variable cv;       // a row is complete or a unit failed
  std::map<int, std::string> text;  // what unit u printed, until it is written
  int failed = INT_MAX;             // the first unit that threw
  std::exception_ptr error;         // what it threw

  const auto work = [&](int k) {
    const OwnState own(workers.copy(k));
    std::ostringstream lines;
    console::capture(&lines);
    for (;;) {
      const int u = next.fetch_add(1);
      if (u > nunits || u > stop.load()) break;
      bool ok = true;
      try {
        check_interrupt();
        unit(u);
      } catch (...) {
        ok = false;
        const std::lock_guard<std::mutex> lock(m);
        if (u < failed) {
          failed = u;
          error = std::current_exception();
          stop = u;
        }
      }
      if (lines.tellp() > 0) {
        const std::lock_guard<std::mutex> lock(m);
        text[u] = lines.str();
        lines.str("");
      }
      if (left[row_of(u)].fetch_sub(1) == 1 || !ok) {
        const std::lock_guard<std::mutex> lock(m);
        cv.notify_all();
      }
      if (!ok) break;
    }
    console::capture(nullptr);
  };

  // Writes what the units first .. last printed, in unit order.
  const auto write_units = [&](int first, int last) {
    std::string out;
    {
      const std::lock_guard<std::mutex> lock(m);
      const auto from = text.lower_bound(first);
      const auto to = text.upper_bound(last);
      for (auto it = from; it != to; ++it) out += it->second;
      text.erase(from, to);
    }
    console::write(out);
  };

  std::vector<std::jthread> threads;
  std::size_t r = 0;
  try {
    threads.reserve(static_cast<std::size_t>(workers.threads()));
    for (int k = 0; k < workers.threads(); ++k) threads.emplace_back(work, k);
    for (; r < left.size(); ++r) {
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return left[r].load() == 0 || failed != INT_MAX; });
        if (failed != INT_MAX) break;
      }
      write_units(first_of(r), rowend[r]);
      after_row(static_cast<int>(r) + 1);
    }
  } catch (...) {
    stop = 0;
    threads.clear();  // joins
    throw;
  }
  threads.clear();
  if (error == nullptr) return;

  // Every unit before the failed one has finished: report as one thread would
  // have, up to the failure.
  for (; r < left.size() && rowend[r] < failed; ++r) {
    write_units(first_of(r), rowend[r]);
    after_row(static_cast<int>(r) + 1);
  }
  write_units(first_of(r), failed);
  std::rethrow_exception(error);
}

}  // namespace zolka
