// The main program's command loop: banner, start-up, menu, and one handler per
// command letter.
#pragma once

#include <string>

namespace zolka {

// Runs the whole program: banner, initzolka, the menu loop. Returns the exit
// status: 0 after "Q" is confirmed or at end of input, non-zero after a fatal
// stop.
int run_program();

// The program's version, shown in the banner, on plots and by --version.
inline constexpr const char* programversion = "2011-Jun-22";

// The command-line arguments (the program is driven through standard input
// and takes none): "--help" prints a short usage, "--version" the version,
// both to standard output with status 0; any other argument is refused with
// one line on standard error and status 2. Returns -1 when there are no
// arguments and the program is to run.
int command_line(int argc, const char* const* argv);

// Start-up of the state: constants, initparms, needs, white background, the
// sites' default plot symbols and colours, and the hook that closes an open
// plot at the end of the run.
void initzolka();

// The banner printed at start-up.
void banner();

// Prints the menu (refreshing the badness of fit when data are loaded).
void menu();

// Decides what a reply to "ZOLKA> " does and runs it. Returns true when the
// menu is to be shown next, false when the prompt is asked again directly.
// Throws QuitProgram when the user confirms "Q".
bool dispatch(const std::string& reply);

struct QuitProgram {};

}  // namespace zolka
