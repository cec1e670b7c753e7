// Temporary files that must not outlive the program. A file written whole is
// first written under a temporary name; while it exists it is held here, so
// that it is removed however the program ends: a normal end, a fatal stop, or
// an interrupt or termination signal (SIGINT, SIGTERM, SIGHUP), after which
// the program ends as the signal would have ended it. The file the temporary
// one was to replace is never touched on these paths.
#pragma once

#include <string>

namespace zolka {

// Holds a temporary file (at most maxheld at once; beyond that the file is
// simply not held).
void hold_tempfile(const std::string& path);
// Holds a scratch directory of numbered pages: on removal its files
// "page.png" and "page_0000.png", "page_0001.png", ... go, then the directory.
void hold_pagedir(const std::string& dir);
// Lets a held file or directory go (after it was renamed or removed).
void release_tempfile(const std::string& path);
// Removes every held file and directory and lets them go.
void remove_tempfiles();
// Removes every held file and directory and ends the program as signal sig
// would have ended it. Async-signal-safe: for the signal handlers.
void end_by_signal(int sig);
// Installs the signal handlers that remove the held files. Idempotent.
void install_tempfile_cleanup();

}  // namespace zolka
