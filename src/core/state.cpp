#include "core/state.h"

#include <memory>

#include "core/threads.h"

namespace zolka {

namespace {
// The state of a worker thread while it runs on its own copy; nullptr on the
// main thread and on threads that use the program's state.
thread_local ProgramState* own_state = nullptr;
}  // namespace

ProgramState& state() {
  if (own_state != nullptr) return *own_state;
  // Held on the heap: the image list and fixed arrays make the struct large.
  static const std::unique_ptr<ProgramState> s = std::make_unique<ProgramState>();
  return *s;
}

OwnState::OwnState(ProgramState& own) : previous_(own_state) {
  own_state = &own;
}

OwnState::~OwnState() {
  own_state = previous_;
}

bool on_worker() {
  return own_state != nullptr;
}

}  // namespace zolka
