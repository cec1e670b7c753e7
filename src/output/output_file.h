// Writing an output file under a name the user gave. The file is written
// whole through a temporary name and a rename, so a failure leaves any older
// file of that name as it was and no partial or temporary file behind.
#pragma once

#include <string>
#include <string_view>

namespace zolka {

constexpr int textunit = 10;    // unit number the messages of the parameter and map files show
constexpr int notregular = -1;  // error number of a name that is a pipe or a device

enum class Written {
  ok,
  open_failed,   // the file could not be created (no such directory, a directory, no permission)
  write_failed,  // created, but the data did not all reach the disk (disk full, size limit)
};

// Writes text to path; err is the system's error number of a failure.
Written write_whole(const std::string& path, std::string_view text, int& err);

// A file name typed at a prompt without its leading and trailing blanks.
std::string file_name(std::string_view reply);

// Writes text in the manner of openfile: the name with its environment
// reference expanded ("Path( name ) = path" when that differs),
// tried as it stands and, when it cannot be created, with ".dat" appended.
// A name is refused, with nothing written, when it has blanks inside ("**
// INVALID file name, blanks inside: "), is longer than filenamelen as typed
// or pathlen expanded ("** INVALID file name, too long:"), names a loaded
// input file ("** INVALID file name, a loaded input file: "; err 0 for these
// three), or a directory or ends in "/" (err EISDIR) or a pipe or device
// (err notregular); the last two are not retried with ".dat".
// After a failed attempt prints "** OPENFILE FAILED :( " and
// "** Path( name ) = path". Once the file is created prints
// "Open( unit, path, form, UNKNOWN )". path is the last path tried.
Written write_openfile(int unit, std::string_view name, std::string_view form,
                       std::string_view text, std::string& path, int& err);

// Writes a text file (write_openfile on textunit). A failure prints "** ERROR opening file " or "**
// ERROR writing file " with the name, then the reason. path is the path written.
bool write_textfile(std::string_view name, std::string_view text, std::string& path);

// Appends a line of the keyword files: one blank, the keyword, the value.
void keyline(std::string& text, std::string_view keyword, std::string_view value = "");

// Prints the system's reason for a failure, "** No such file or directory"
// ("** not a regular file" for notregular); nothing for err 0.
void print_reason(int err);

}  // namespace zolka
