/*
 * Builds fixtures for survey tests and runs the survey binary. write_survey_events simulates small
 * events into subfolders of a directory and returns their data entries. survey_text wraps those
 * entries in survey-file text. run_survey runs the binary inside that directory through the shell
 * and captures its combined output. read_file reads that output back.
 */
#include "support/survey_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/simulate.h"

namespace zolka::test {

namespace fs = std::filesystem;

std::vector<std::string> write_survey_events(const fs::path& dir, int n, int npts) {
  std::vector<std::string> data;
  for (int k = 1; k <= n; ++k) {
    sim::SimEvent ev;
    // Pads k below 10 with a zero, so k = 3 gives OB08103 and k = 12 gives OB08112; the name stays
    // seven letters up to k = 99.
    ev.event = "OB081" + std::string(k < 10 ? "0" : "") + std::to_string(k);
    ev.t0 = 4500 + 20 * k;
    ev.te = 18 + 4 * static_cast<float>(k);
    ev.u0 = 0.08f + 0.05f * static_cast<float>(k);
    ev.seed = static_cast<std::uint64_t>(100 + k);
    // Only the second event carries a planet.
    if (k == 2) {
      ev.q = 0.01f;
      ev.xp = 1.1f;
      ev.yp = 0.3f;
    }
    // The second site gets two thirds of the points, rounded down: npts = 100 gives 66.
    ev.sites = {{'O', npts, 17.5f, 0.2f, 'I', 1.0f}, {'Z', npts * 2 / 3, 17.2f, 0.1f, 'I', 1.0f}};
    const fs::path folder = dir / ("ev" + std::to_string(k));
    fs::create_directories(folder);
    sim::write_event(ev, folder.string(), "zolka::sim::write_event in survey tests");
    // The entry is relative to dir, because run_survey first changes into dir.
    data.push_back("ev" + std::to_string(k) + "/@" + ev.event);
  }
  return data;
}

std::string survey_text(const std::vector<std::string>& data, const std::string& settings,
                        const std::string& output) {
  std::string t =
      "# made by the survey tests\noutput = \"" + output + "\"\n\n[settings]\n" + settings + "\n";
  for (const std::string& d : data) t += "\n[[event]]\ndata = \"" + d + "\"\n";
  return t;
}

std::string survey_binary() {
  return ZOLKA_SURVEY_BINARY;
}

RunResult run_survey(const std::string& args, const fs::path& dir, const std::string& env) {
  const fs::path out = dir / ".survey-output";
  // Input comes from /dev/null, so a prompt never blocks. Standard output and standard error go
  // together into one file inside dir.
  const std::string cmd = "cd '" + dir.string() + "' && " + env + (env.empty() ? "" : " ") + "'" +
                          survey_binary() + "' " + args + " < /dev/null > '" + out.string() +
                          "' 2>&1";
  const int rc = std::system(cmd.c_str());
  RunResult r;
  // A shell that ended by a signal rather than exiting gives status -1.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.output = read_file(out);
  return r;
}

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace zolka::test
