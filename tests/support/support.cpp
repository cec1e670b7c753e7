/*
 * Implements the shared test helpers. CapturedConsole points the console at its own string streams
 * until it is destroyed. TempDir creates a uniquely named directory, optionally makes it the
 * working directory, and undoes both at the end. run_zolka runs the built binary through the
 * shell, with the script fed in and the output captured via files in the run directory. The text
 * helpers search that output, and parameter_listing reads the fitted-parameter table.
 */
#include "support/support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "core/console.h"
#include "model/startup.h"

namespace zolka::test {

namespace fs = std::filesystem;

void fresh_state() {
  reset_state();
}

CapturedConsole::CapturedConsole(const std::string& input) : in_(input) {
  // The streams are members, so the destructor body detaches them from the console before they are
  // destroyed.
  console::set_streams(&in_, &out_);
}

CapturedConsole::~CapturedConsole() {
  console::set_streams(nullptr, nullptr);
}

TempDir::TempDir(bool enter) {
  std::random_device rd;
  // Retries with a new random name whenever create_directory returns false because the directory
  // already exists.
  for (;;) {
    path_ = fs::temp_directory_path() / ("zolka-test-" + std::to_string(rd()));
    if (fs::create_directory(path_)) break;
  }
  if (enter) {
    old_ = fs::current_path();
    fs::current_path(path_);
    entered_ = true;
  }
}

TempDir::~TempDir() {
  // Uses the error_code overloads so a failed restore or removal never throws from the destructor.
  std::error_code ec;
  if (entered_) fs::current_path(old_, ec);
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  std::ofstream f(path_ / name, std::ios::binary);
  f << text;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream f(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

RunResult run_zolka(const std::string& script, const fs::path& dir, const std::string& env,
                    const std::string& args) {
  const fs::path in = dir / ".stdin";
  const fs::path out = dir / ".stdout";
  {
    std::ofstream f(in, std::ios::binary);
    f << script;
  }
  // Paths are single-quoted, so spaces in them are fine. 2>&1 merges standard error into the same
  // output file.
  const std::string cmd = "cd '" + dir.string() + "' && " + env + (env.empty() ? "" : " ") + "'" +
                          ZOLKA_BINARY + "' " + args + " < '" + in.string() + "' > '" +
                          out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  RunResult r;
  // Gives -1 when the process ended without a normal exit, for example when killed by a signal.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream f(out, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  r.output = s.str();
  return r;
}

int count_text(const std::string& out, const std::string& text) {
  int n = 0;
  // Restarting at p + 1 counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
  return n;
}

bool has_text(const std::string& out, const std::string& text) {
  return count_text(out, text) > 0;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) v.push_back(l);
  return v;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : lines_of(text))
    if (l == line) return true;
  return false;
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

std::string real_data_dir() {
  const char* env = std::getenv("ZOLKA_REAL_DATA");
  fs::path p = env ? fs::path(env) : fs::path(ZOLKA_SOURCE_DIR) / ".." / "shared" / "data" / "real";
  std::error_code ec;
  // canonical resolves the ".." of the default path.
  if (fs::is_directory(p, ec)) return fs::canonical(p, ec).string();
  return "";
}

std::string source_dir() {
  return ZOLKA_SOURCE_DIR;
}

std::map<std::string, std::pair<double, double>> parameter_listing(const std::string& out,
                                                                   std::size_t at) {
  std::map<std::string, std::pair<double, double>> p;
  if (at == std::string::npos) return p;
  std::istringstream lines(out.substr(at));
  std::string line;
  // Skips the heading line. Parsing then stops at the first line not shaped like "k name value +/-
  // sigma".
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream w(line);
    int k;
    std::string name, pm;
    double v, sig;
    if (!(w >> k >> name >> v >> pm >> sig) || pm != "+/-") break;
    p[name] = {v, sig};
  }
  return p;
}

void release_fifo_reader(const std::string& path) {
  // O_NONBLOCK makes the open fail at once instead of blocking when no reader is waiting.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

}  // namespace zolka::test
