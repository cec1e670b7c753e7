// zolka-survey as a Slurm job array on a real single-node Slurm (started by
// scripts/slurm-local before these tests and stopped after them): the
// gathered table of a submitted survey equals a local run's byte for byte,
// and a cancelled array element is reported by status and finished by the
// next submit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"
#include "support/survey_support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::has_text;
using test::read_file;
using test::run_survey;
using test::TempDir;

// Output of a shell command, with its exit status.
test::RunResult shell(const std::string& cmd) {
  TempDir dir;
  const std::string out = dir.file("out");
  const int rc = std::system((cmd + " > '" + out + "' 2>&1").c_str());
  test::RunResult r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.output = read_file(out);
  return r;
}

// Fails, saying why, when there is no Slurm to submit to.
void require_slurm() {
  const char* conf = std::getenv("SLURM_CONF");
  ASSERT_TRUE(conf && fs::is_regular_file(conf))
      << "no Slurm configuration (SLURM_CONF): these tests need the single-node Slurm that "
         "ctest starts with scripts/slurm-local (as root)";
  const auto r = shell("sinfo -h -o %T");
  ASSERT_EQ(r.status, 0) << "sinfo failed: Slurm is not running: " << r.output;
  ASSERT_TRUE(has_text(r.output, "idle") || has_text(r.output, "mix") ||
              has_text(r.output, "alloc"))
      << "the Slurm node takes no jobs: " << r.output;
}

// The counts of status's summary line: done, failed.
bool counts(const std::string& out, int& done, int& failed) {
  const std::size_t p = out.find(" task(s): ");
  if (p == std::string::npos) return false;
  std::istringstream in(out.substr(p + 10));
  std::string w;
  int running = 0;
  in >> done >> w >> running >> w >> w >> w >> failed;
  return true;
}

// Waits until every task of the survey file has ended (done or failed, none
// running or queued); returns the last status output.
std::string wait_for(const fs::path& dir, const std::string& file, int tasks, int seconds = 120) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string last;
  while (std::chrono::steady_clock::now() < until) {
    last = run_survey("status " + file, dir).output;
    int done = 0, failed = 0;
    if (counts(last, done, failed) && done + failed == tasks) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ADD_FAILURE() << "the job array did not end within " << seconds << " s:\n"
                << last << shell("squeue").output;
  return last;
}

TEST(SurveySlurm, SubmittedSurveyGathersTheSameTableAsALocalRun) {
  require_slurm();
  TempDir dir;
  const std::vector<std::string> data = test::write_survey_events(dir.path(), 3, 100);
  const std::string settings = "q = [0.1, 0.05]\nsplit = 0.4\nfit_loops = 1\n";
  dir.write("local.toml", test::survey_text(data, settings, "local"));
  dir.write("batch.toml", test::survey_text(data, settings, "batch"));

  const auto dry = run_survey("submit --dry-run batch.toml", dir.path());
  ASSERT_EQ(dry.status, 0) << dry.output;
  EXPECT_TRUE(has_text(dry.output, "#SBATCH --array=1-6\n")) << dry.output;
  EXPECT_TRUE(has_text(dry.output, "/batch/slurm/task-%a.err\n")) << dry.output;
  EXPECT_FALSE(fs::exists(dir.path() / "batch" / "slurm")) << "a dry run submits nothing";

  const auto sub = run_survey("submit --mem 600 batch.toml", dir.path());
  ASSERT_EQ(sub.status, 0) << sub.output;
  EXPECT_TRUE(has_text(sub.output, "tasks 1-6 (6)")) << sub.output;
  EXPECT_TRUE(has_text(sub.output, "600 MB")) << sub.output;

  const auto local = run_survey("run local.toml", dir.path());
  ASSERT_EQ(local.status, 0) << local.output;
  ASSERT_EQ(run_survey("gather local.toml", dir.path()).status, 0);

  const std::string st = wait_for(dir.path(), "batch.toml", 6);
  EXPECT_TRUE(has_text(st, "6 task(s): 6 done")) << st;
  const auto g = run_survey("gather batch.toml", dir.path());
  ASSERT_EQ(g.status, 0) << g.output;
  const std::string batch = read_file(dir.path() / "batch" / "sensitivity.txt");
  ASSERT_FALSE(batch.empty());
  EXPECT_EQ(batch, read_file(dir.path() / "local" / "sensitivity.txt"));
  // Output and error files per array element.
  for (int k = 1; k <= 6; ++k)
    EXPECT_TRUE(fs::exists(dir.path() / "batch" / "slurm" / ("task-" + std::to_string(k) + ".err")))
        << k;
  // Nothing is left to submit.
  const auto again = run_survey("submit batch.toml", dir.path());
  EXPECT_TRUE(has_text(again.output, "nothing to submit, 6 done")) << again.output;
}

TEST(SurveySlurm, CancelledElementIsReportedAndTheNextSubmitFinishesIt) {
  require_slurm();
  TempDir dir;
  const std::vector<std::string> data = test::write_survey_events(dir.path(), 2, 100);
  // Task 1 maps long enough (about a second) to be caught running.
  dir.write("s.toml", test::survey_text(data, "q = [0.02]\nsplit = 1\n"));
  const auto sub = run_survey("submit --mem 600 s.toml", dir.path());
  ASSERT_EQ(sub.status, 0) << sub.output;
  const fs::path record = dir.path() / "out" / "status" / "OB08101_q170.status";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string line;
  while (std::chrono::steady_clock::now() < until) {
    line = read_file(record);
    if (line.rfind("running", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(line.rfind("running", 0), 0u) << "task 1 never ran: " << line;
  std::istringstream in(line);
  std::string w, job;
  while (in >> w)
    if (w == "job") in >> job;
  ASSERT_FALSE(job.empty()) << line;
  ASSERT_EQ(shell("scancel " + job).status, 0);

  const std::string st = wait_for(dir.path(), "s.toml", 2);
  EXPECT_TRUE(has_text(st, "task 1 OB08101_q170 failed: stopped while running")) << st;
  EXPECT_TRUE(has_text(st, "CANCELLED")) << st;
  EXPECT_TRUE(has_text(st, "task 2 OB08102_q170 done")) << st;
  EXPECT_EQ(run_survey("status s.toml", dir.path()).status, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "results" / "OB08101_q170.result"));

  const auto again = run_survey("submit --mem 600 s.toml", dir.path());
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(has_text(again.output, "tasks 1 (1)")) << again.output;
  const std::string end = wait_for(dir.path(), "s.toml", 2);
  EXPECT_TRUE(has_text(end, "2 task(s): 2 done")) << end;
  EXPECT_EQ(run_survey("gather s.toml", dir.path()).status, 0);
}

}  // namespace
}  // namespace zolka
