// zolka: fit lens models to microlensing light curves and assess where planets
// of the lens star would have been detected. Started without arguments; the
// command loop reads one-letter commands from standard input; --help and
// --version are the only arguments.
#include "shell/command_loop.h"

int main(int argc, char** argv) {
  const int status = zolka::command_line(argc, argv);
  if (status >= 0) return status;
  return zolka::run_program();
}
