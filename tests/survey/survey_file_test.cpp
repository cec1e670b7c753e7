// The survey file's reader on inputs the fuzz target found: each problem is
// reported, on its own line and with its line number, and nothing escapes
// the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"
#include "survey/survey_file.h"

namespace zolka {
namespace {

using test::TempDir;

bool printable(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c == 0xc2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xe0) == 0x80)
      return false;
  }
  return true;
}

TEST(SurveyFile, ProblemsFromFuzzingAreReportedOnTheirLine) {
  TempDir dir;
  dir.write("OOB08101I.dat", "4500.0 17.0 0.01\n4501.0 16.9 0.01\n");
  const std::string ev = "[[event]]\ndata = \"OOB08101I.dat\"\n";
  struct Case {
    const char* what;
    std::string text;
    std::string expect;  // a whole report, after "<file>:"
  };
  // A list name longer than a file name may be (the finding's own input had
  // it in an example's folder, after "./ob08123/../ob08123/"): looking for
  // it threw, and the check stopped the program.
  const std::string longname = "OB08123.li" + std::string(300, 'm') + "s";
  const Case cases[] = {
      {"name too long", "[[event]]\ndata = \"./@" + longname + "\"\n",
       "2: data file not found: " + dir.file(longname) + " (File name too long)"},
      {"parser's account of a control character", ev + "map_file = tr\x15ue\n",
       "3: Error while parsing boolean: expected 'true', saw 'tr\\x15'"},
      {"newline in a key", ev + "\"a\\nb\" = 1\n", "3: unknown key 'a\\x0Ab'"},
      {"escape in a key", "\"\\u001b[2J\" = 1\n" + ev, "1: unknown key '\\x1B[2J'"},
      {"C1 control in a key", ev + "\"a\\u0085b\" = 1\n", "3: unknown key 'a\\u0085b'"},
  };
  for (const Case& c : cases) {
    dir.write("s.toml", c.text);
    survey::Survey s;
    std::vector<std::string> errors;
    bool ok = true;
    EXPECT_NO_THROW(ok = survey::read_survey(dir.file("s.toml"), s, errors)) << c.what;
    EXPECT_FALSE(ok) << c.what;
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0], dir.file("s.toml") + ":" + c.expect) << c.what;
    EXPECT_TRUE(printable(errors[0])) << c.what;
  }
}

}  // namespace
}  // namespace zolka
