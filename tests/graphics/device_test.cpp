// The device dialogue: device letters and the device list, file plots with
// their queues and orientation, the page format, devices that do not open,
// closing and print spooling, the colour scheme and the logo.
#include "graphics/device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graphics/pgplot.h"
#include "plot_checks.h"
#include "core/console.h"
#include "core/state.h"
#include "support/support.h"

namespace zolka {
namespace {

namespace fs = std::filesystem;
using test::CapturedConsole;
using test::complete_gif;
using test::complete_postscript;
using test::file_bytes;
using test::TempDir;

// count gives the number of occurrences of a text in the output, and has tells whether it occurs
// at all.
const auto count = test::count_text;
const auto has = test::has_text;

// The default letter follows the bracket, so this prefix counts every asking of the device
// question whatever its default.
const char* const device_prompt = " PGSTART device type (H=help) [";
// This heads each printing of the device list, so counting it tells how often the list was shown.
const char* const list_head = " PGSTART device types:";

// Each test runs with SCR naming its own temporary directory, so default plot
// files land there.
class Dialogue : public ::testing::Test {
 protected:
  // The old SCR is saved so that TearDown can restore it, or unset it if it was absent.
  void SetUp() override {
    const char* scr = std::getenv("SCR");
    had_scr_ = scr != nullptr;
    if (had_scr_) old_scr_ = scr;
    setenv("SCR", dir.path().c_str(), 1);
    test::fresh_state();
  }
  void TearDown() override {
    // This closes any device the test left open before the state is reset.
    closeplot();
    test::fresh_state();
    if (had_scr_)
      setenv("SCR", old_scr_.c_str(), 1);
    else
      unsetenv("SCR");
  }
  // Runs pgstart on the given replies; returns the output.
  std::string start(const std::string& replies, int nx = 1, int ny = 1) {
    CapturedConsole con(replies);
    nx_ = nx;
    ny_ = ny;
    pgstart(nx_, ny_, isnew_);
    return con.output();
  }
  // The replies default to none for devices that ask nothing on closing; a queued PostScript plot
  // needs an answer to the queue question.
  std::string stop(const std::string& replies = "") {
    CapturedConsole con(replies);
    pgstop();
    return con.output();
  }
  // Something is drawn so that the file written is a complete plot when it is checked after stop.
  static void draw() {
    pgkolors();
    pgenv(0, 1, 0, 1, 0, 0);
    pglabel("x", "y", "dialogue test");
  }
  TempDir dir;
  // isnew_ starts at -1 so that a test can see pgstart set it: 1 for a newly opened device, 0 for
  // one kept.
  int nx_ = 0, ny_ = 0, isnew_ = -1;

 private:
  bool had_scr_ = false;
  std::string old_scr_;
};

TEST_F(Dialogue, FirstReturnListsTheDevices) {
  const std::string out = start("\nN\n");
  EXPECT_EQ(isnew_, 1);
  EXPECT_TRUE(pgqopen());
  EXPECT_EQ(state().iopen, 1);
  EXPECT_EQ(state().pgstartmode, 'N');
  EXPECT_TRUE(has(out, " PGSTART at "));
  EXPECT_TRUE(has(out, " Default plot dir: $SCR/\n"));
  EXPECT_TRUE(has(out, " Default path: " + dir.path().string() + "/\n"));
  // The plain Return (default H) shows the list; N then opens the null device.
  const std::string list = std::string(list_head) +
                           "\n  X=Xserve W=xWin T=Tektronix G=Gif H=Help\n"
                           "  P=PostScript C=ColourPS N=null B=pgBegin\n";
  EXPECT_TRUE(has(out, " PGSTART device type (H=help) [H] " + list +
                           " PGSTART device type (H=help) [H]  PGBEGIN( 0, \"/NU\" 1 1 )\n"))
      << out;
  // The remembered PostScript file keeps the $SCR form rather than the expanded path.
  EXPECT_EQ(state().psfile, "$SCR/pgplot.ps");
}

TEST_F(Dialogue, RepliesThatAreNoDeviceShowTheListAndAskAgain) {
  // The replies junk, h, ?, Z, 123, @ and the blank one each show the list, 7 times in all. n is
  // the eighth answer to the device prompt.
  const std::string out = start("junk\nh\n?\nZ\n123\n@\n  \nn\n");
  // "  " is a blank reply, which takes the default H; "n" opens the null device.
  EXPECT_EQ(count(out, list_head), 7);
  EXPECT_EQ(count(out, device_prompt), 8);
  EXPECT_EQ(isnew_, 1);
}

TEST_F(Dialogue, WithoutScrPlotFilesGoToTheWorkingDirectory) {
  // An unset SCR and an empty SCR are both treated as not set.
  for (const char* scr : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(scr ? "SCR empty" : "SCR unset");
    test::fresh_state();
    if (scr)
      setenv("SCR", scr, 1);
    else
      unsetenv("SCR");
    // Passing true makes the temporary directory the working one, so the default file lands there.
    TempDir here(true);
    const std::string out = start("P\n\n\n");
    EXPECT_TRUE(has(out, " ** SCR is not set: plot files go to the working directory.\n"));
    EXPECT_FALSE(has(out, "Default path: /"));
    EXPECT_TRUE(has(out, " <CR> uses plotfile pgplot.ps\n"));
    EXPECT_TRUE(has(out, " PGBEGIN( 0, \"pgplot.ps\"/PS 1 1 )"));
    draw();
    stop();
    EXPECT_TRUE(complete_postscript(file_bytes(here.file("pgplot.ps"))));
  }
}

TEST_F(Dialogue, JunkWritesTheDefaultFileAndQueuesItWithoutAsking) {
  // A queue entry is a letter, a print command and a description. The shell command true does
  // nothing and succeeds, so printing runs harmlessly.
  state().pgqueues = {{'L', "true", "a queue that prints nothing"}};
  // The file name junk selects the default file and automatic printing; L picks the queue, and the
  // blank reply takes the default orientation.
  std::string out = start("P\njunk\nL\n\n");
  EXPECT_TRUE(has(out, " JUNK autoprints $SCR/pgplot.ps\n"));
  EXPECT_TRUE(has(out, " Which Queue (?,L) ? [?] "));
  EXPECT_EQ(state().plotfile, "$SCR/pgplot.ps");
  EXPECT_TRUE(state().autoprint);
  draw();
  out = stop();
  const std::string path = dir.file("pgplot.ps");
  EXPECT_TRUE(complete_postscript(file_bytes(path)));
  // On closing, $SCR is expanded to the temporary directory, and the queue command runs on that
  // path in single quotes.
  EXPECT_TRUE(has(out, " COMMAND: true\n PLOTFILE: $SCR/pgplot.ps\n PATH: " + path + "\n"));
  EXPECT_TRUE(has(out, " TASK: true '" + path + "'\n"));
  EXPECT_TRUE(has(out, "call system( true '" + path + "' )"));
  // Automatic printing skips the confirmation question that a named file gets.
  EXPECT_FALSE(has(out, "Queue file for plotting?"));
}

TEST_F(Dialogue, QueueListAndChoice) {
  TempDir here(true);  // the plot file goes to the working directory
  state().pgqueues = {{'L', "true", "laser"}, {'C', "false", "colour"}};
  // The queue prompt is asked 4 times: ?, X and the blank default ? each show the list (3
  // listings), and lower-case c selects C. P then asks for portrait, which gives the VPS type.
  std::string out = start("P\nq.ps\n?\nX\n\nc\nP\n");
  EXPECT_EQ(count(out, " Which Queue (?,L,C) ? [?] "), 4);
  EXPECT_EQ(count(out, " L  true  laser\n"), 3);
  EXPECT_EQ(state().pgqueue, 'C');
  EXPECT_EQ(state().prtcom, "false");
  EXPECT_TRUE(has(out, " P(ortrait) or L(andscape) ? [L] "));
  EXPECT_TRUE(has(out, "/VPS 1 1 )"));
  draw();
  // Answering n to the queue question leaves the print command unrun.
  out = stop("n\n");
  EXPECT_TRUE(has(out, " Queue file for plotting? [Y] "));
  EXPECT_FALSE(has(out, "call system("));
  // The choices are next time's defaults; "<CR>" keeps the file.
  out = start("P\n\n\n\n");
  EXPECT_TRUE(has(out, " <CR> uses plotfile q.ps\n"));
  EXPECT_TRUE(has(out, " Which Queue (?,L,C) ? [C] "));
  EXPECT_TRUE(has(out, " P(ortrait) or L(andscape) ? [P] "));
  EXPECT_EQ(state().devtype, "VPS");
}

TEST_F(Dialogue, GifNeverAsksForAQueue) {
  state().pgqueues = {{'L', "true", "laser"}};
  TempDir here(true);
  std::string out = start("G\nplot.gif\n\n");
  EXPECT_FALSE(has(out, "Which Queue"));
  EXPECT_FALSE(has(out, "no queues"));
  EXPECT_TRUE(has(out, " GIF file : "));
  EXPECT_TRUE(has(out, " PGBEGIN( 0, \"plot.gif\"/GIF 1 1 )"));
  draw();
  out = stop();
  EXPECT_EQ(out, "");
  EXPECT_TRUE(complete_gif(file_bytes(here.file("plot.gif"))));
}

TEST_F(Dialogue, SpoolingWithoutQueuesCarriesOn) {
  TempDir here(true);  // the plot file goes to the working directory
  // C asks for a queue, but none is configured for pgsite, so spooling is switched off and closing
  // prints nothing.
  const std::string out = start("C\nc.cps\n\n");
  EXPECT_TRUE(has(out, " ** PGSTART: no queues at " + state().pgsite + "\n"));
  EXPECT_FALSE(state().spool);
  draw();
  EXPECT_EQ(stop(), "");
}

TEST_F(Dialogue, AnotherLetterClosesTheOpenDevice) {
  start("N\n");
  ASSERT_TRUE(pgqopen());
  // Same letter: the device stays, nothing is opened, no page format asked.
  std::string out = start("N\n", 0, 0);
  EXPECT_EQ(isnew_, 0);
  EXPECT_FALSE(has(out, "PGBEGIN("));
  EXPECT_FALSE(has(out, "Plot page format"));
  EXPECT_TRUE(pgqopen());
  // P closes the open device before the file dialogue; a reply of only "@"
  // leaves no file and goes back to the device prompt (here: end of input).
  {
    // After the device is closed and @ is given, input ends at the second device prompt, which
    // throws EndOfInput.
    CapturedConsole con("P\n@\n");
    EXPECT_THROW(pgstart(nx_, ny_, isnew_), EndOfInput);
    EXPECT_FALSE(pgqopen());
    EXPECT_EQ(state().iopen, 0);
    EXPECT_TRUE(state().plotfile.empty());
    EXPECT_TRUE(has(con.output(), " PostScript file :  PGSTART device types:\n"));
    EXPECT_EQ(count(con.output(), device_prompt), 2);
  }
  // The $SCR prefix is expanded to the test's directory, where the file is then checked.
  out = start("P\n$SCR/p.ps\n\n");
  EXPECT_EQ(isnew_, 1);
  EXPECT_EQ(state().pgdev.kind, PgDevice::postscript);
  draw();
  stop();
  EXPECT_TRUE(complete_postscript(file_bytes(dir.file("p.ps"))));
}

TEST_F(Dialogue, PageFormatAskedOnlyWithoutAGivenFormat) {
  std::string out = start("N\n", 1, 3);
  EXPECT_FALSE(has(out, "Plot page format"));
  EXPECT_EQ(state().nx0, 1);
  EXPECT_EQ(state().ny0, 3);
  stop();

  test::fresh_state();
  // The format prompt is asked 5 times: junk, "0 2", "2" and "1 200" are refused (only the last
  // gives the limit message), and "1,3" is accepted with a comma.
  out = start("N\njunk\n0 2\n2\n1 200\n1,3\n", 0, 0);
  EXPECT_EQ(count(out, " Plot page format (NX,NY) [  1 ,  1 ] "), 5);
  EXPECT_EQ(count(out, " ** At most 100 panels across and down."), 1);
  EXPECT_EQ(nx_, 1);
  EXPECT_EQ(ny_, 3);
  EXPECT_TRUE(has(out, " PGBEGIN( 0, \"/NU\" 1 3 )"));
  stop();

  // A zero nx makes the format asked even with ny given. The blank reply takes [1, 3], the answer
  // remembered from the dialogue above.
  out = start("N\n\n", 0, 2);
  EXPECT_TRUE(has(out, " Plot page format (NX,NY) [  1 ,  3 ] "));
  EXPECT_EQ(nx_, 1);
  EXPECT_EQ(ny_, 3);
}

TEST_F(Dialogue, DevicesThatDoNotOpenRestartTheDialogue) {
  // A plain file, so that a path through it has no directory.
  dir.write("afile", "not a directory\n");
  struct Case {
    const char* name;
    std::string replies;
    const char* reason;
  };
  const Case cases[] = {
      {"Tektronix", "T\nN\n", "Tektronix"},
      {"missing directory", "P\n" + dir.file("none/x.ps") + "\n\nN\n", "no directory"},
      {"file as directory", "G\n" + dir.file("afile/x.gif") + "\n\nN\n", "no directory"},
      {"directory as file", "C\n" + dir.path().string() + "\n\nN\n", "it is a directory"},
      {"unknown device at B", "B\n/VT100\nN\n", "unknown device type /VT100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::fresh_state();
    const std::string out = start(c.replies);
    EXPECT_EQ(count(out, " ** FAILED TO OPEN PLOT.\n"), 1);
    EXPECT_TRUE(has(out, c.reason));
    // Two device prompts: the device that failed and the retry, which the trailing N answers with
    // the null device.
    EXPECT_EQ(count(out, device_prompt), 2);
    EXPECT_EQ(state().pgdev.kind, PgDevice::null);
    closeplot();
  }
  // Only afile is expected in the directory, so the failed opens must have created nothing there.
  EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename(), "afile");
}

TEST_F(Dialogue, BAsksForAPgplotDeviceName) {
  // B passes the name straight to pgbegin; ? lists the device types there and the question is
  // asked again, and /NULL opens the null device.
  const std::string out = start("B\n?\n/NULL\n");
  EXPECT_EQ(count(out, " Graphics device/type (? to see list, default /XSERV): "), 2);
  EXPECT_TRUE(has(out, " Device types here:"));
  EXPECT_TRUE(has(out, " PGBEGIN( 0, \"?\" 1 1 )"));
  EXPECT_EQ(state().pgdev.kind, PgDevice::null);
}

TEST_F(Dialogue, PrintCommandGetsTheFileNameQuoted) {
  state().pgqueues = {{'L', "true", "laser"}};
  TempDir here(true);
  // Unquoted, the shell would run ":>pwned" and create the file "pwned".
  const std::string name = "x;:>pwned;.ps";
  start("P\n" + name + "\nL\n\n");
  draw();
  // The blank reply takes the default Y to queue the file, so the print command runs.
  const std::string out = stop("\n");
  EXPECT_TRUE(has(out, "call system( true 'x;:>pwned;.ps' )"));
  EXPECT_TRUE(complete_postscript(file_bytes(here.file(name))));
  EXPECT_FALSE(fs::exists(here.path() / "pwned"));
}

// Only a single y or Y counts as yes, with surrounding blanks ignored; an empty reply, yes, n and
// YY all mean no.
TEST(PgAgain, OnlyYMeansYes) {
  const struct {
    const char* reply;
    bool again;
  } cases[] = {{"y\n", true},    {" Y \n", true}, {"\n", false},
               {"yes\n", false}, {"n\n", false},  {"YY\n", false}};
  for (const auto& c : cases) {
    CapturedConsole con(c.reply);
    EXPECT_EQ(pgagain(), c.again) << c.reply;
    EXPECT_EQ(con.output(), " Plot again ? [N] ");
  }
}

// whitebackground picks the page colour and the colour index of each plot role. The ink count
// above 1000 shows that the frame was actually drawn on that background.
TEST(ColourScheme, BackgroundAndRoles) {
  test::fresh_state();
  TempDir dir;
  const struct {
    bool white;
    int background;  // 0xRRGGBB of the page
    int window, label, data, model, sigma, now;
  } cases[] = {{true, 0xffffff, 1, 1, 4, 8, 11, 4}, {false, 0x000000, 5, 7, 1, 7, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.white);
    state().whitebackground = c.white;
    const std::string file = dir.file(c.white ? "white.png" : "black.png");
    ASSERT_EQ(pgbegin(0, "\"" + file + "\"/PNG", 1, 1), 1);
    pgkolors();
    pgenv(0, 1, 0, 1, 0, 0);
    pgend();
    const auto img = test::image_ink(file, false);
    EXPECT_EQ(img.background, c.background);
    EXPECT_GT(img.ink, 1000);
    const ProgramState& s = state();
    EXPECT_EQ(s.kolor_window, c.window);
    EXPECT_EQ(s.kolor_label, c.label);
    EXPECT_EQ(s.kolor_data, c.data);
    EXPECT_EQ(s.kolor_model, c.model);
    EXPECT_EQ(s.kolor_sigma, c.sigma);
    EXPECT_EQ(s.kolor_now, c.now);
  }
}

// The height is checked both in the state's csize and through pgplot's own query, after the T logo
// and after the C logo with the CPU time.
TEST(Logo, KeepsTheCharacterHeight) {
  test::fresh_state();
  ASSERT_EQ(pgbegin(0, "/NULL", 1, 1), 1);
  pgenv(0, 1, 0, 1, 0, 0);
  pgsch(1.5f);
  pgzolka('T');
  EXPECT_FLOAT_EQ(state().csize, 1.5f);
  pgzolka('C');
  pgcpu(12.5f);
  float h = 0;
  pgqch(h);
  EXPECT_FLOAT_EQ(h, 1.5f);
  pgclos();
}

}  // namespace
}  // namespace zolka
