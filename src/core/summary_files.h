// The summary files fort.20, fort.21 and fort.22 in the working directory.
// Each is created by the first line a run writes to it (replacing an older
// file) and collects the lines of the run. Every write replaces the file as a
// whole through a temporary name, so the file is never left half-written.
//
// Files written whole: the temporary-and-rename path is taken only when the
// target is absent or a regular file. A symbolic link is followed to its
// target (the link itself stays); a device, pipe or socket that already
// exists is written in place, never replaced by a regular file; a directory
// is refused.
#pragma once

#include <string>
#include <string_view>

namespace zolka {

// Appends one line to fort.<unit>, unit 20, 21 or 22. Returns false (after a
// diagnostic) when the file cannot be written; the line stays recorded.
bool summary_line(int unit, std::string_view line);

// Writes text to path completely or not at all: a temporary file in the same
// directory, then a rename (a device or pipe is written in place, see above).
// Returns false when that fails, with the reason (the system's error text) in
// why; the older file of that name is then as it was and no temporary file is
// left.
bool write_file_whole(const std::string& path, std::string_view text);
bool write_file_whole(const std::string& path, std::string_view text, std::string& why);

// Where a file to be written by the name path goes: target is the name with
// symbolic links followed, special is true for an existing device, pipe or
// socket (written in place). False, with the reason in why, for a directory.
bool file_target(const std::string& path, std::string& target, bool& special, std::string& why);

// Writes text into an existing device, pipe or socket without replacing it.
// A pipe that no process reads is refused rather than waited on.
bool write_in_place(const std::string& target, std::string_view text, std::string& why);

// Puts a finished temporary file tmp (held, see tempfiles.h) in the place of
// path: renamed onto the target, or for a special target copied into it; tmp
// is removed and let go in any case. False with the reason in why.
bool install_file(const std::string& tmp, const std::string& path, std::string& why);

// The same for the output files that name their failure: err is 0 on success,
// else the system's error number (errno) of the step that failed (the
// versions above leave errno at it too). A path that names a directory is
// refused with EISDIR; one that names an existing device node or pipe (also
// through a symbolic link) with EPERM, and left alone: an output file is
// refused there rather than written in place.
bool write_file_whole(const std::string& path, std::string_view text, int& err);

}  // namespace zolka
