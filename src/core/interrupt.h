// Ctrl-C during a long computation. Every command of the menu runs inside an
// Interruptible scope (the command loop's); the first SIGINT there only
// raises a flag, which the long loops (maps, grids, honing, the fits, the
// ordered thread loop) and every prompt poll with check_interrupt(). The poll throws
// Interrupted, and the command loop, which took a copy of the program state
// before the command, puts that copy back: the model, the data and the
// cached maps are as they were, and an interrupted map is not cached.
//
// Outside such a scope (at the menu), while a prompt waits for its reply,
// while a stop is still
// pending, or within two seconds of the previous SIGINT, a SIGINT ends the
// program as before: the held temporary files are removed and the signal's
// default action ends the process.
#pragma once

namespace zolka {

// Thrown by check_interrupt(); caught only by the command loop.
struct Interrupted {};

// Marks a long computation during which a first SIGINT asks it to stop.
// Scopes nest; the flag is cleared by the command loop when it has served it.
class Interruptible {
 public:
  Interruptible();
  ~Interruptible();
  Interruptible(const Interruptible&) = delete;
  Interruptible& operator=(const Interruptible&) = delete;
};

// While a prompt waits for its reply, a SIGINT ends the program as at the
// menu; a stop asked before the prompt is served first (check_interrupt()).
class AtPrompt {
 public:
  AtPrompt();
  ~AtPrompt();
  AtPrompt(const AtPrompt&) = delete;
  AtPrompt& operator=(const AtPrompt&) = delete;

 private:
  bool previous_;
};

// The poll of the long loops: throws Interrupted once a SIGINT asked to stop
// (only inside an Interruptible scope).
// One relaxed atomic load when nothing is pending; safe on any thread.
void check_interrupt();

// True when a SIGINT asked the running computation to stop.
bool interrupt_pending();

// Forgets a served stop (the command loop, after restoring the state).
void clear_interrupt();

// Installs the SIGINT handler (after install_tempfile_cleanup). A SIGINT the
// program was started with ignored stays ignored. Idempotent.
void install_interrupt();

}  // namespace zolka
