// Diagnostics and the fatal stop.
#include "core/print.h"

#include <gtest/gtest.h>

#include "support/support.h"

namespace zolka {
namespace {

// die throws FatalStop instead of ending the process, so the message it printed can be checked.
TEST(Print, DiePrintsItsMessageAndStops) {
  test::CapturedConsole con;
  EXPECT_THROW(die(), FatalStop);
  EXPECT_EQ(con.output(), " FATAL ERROR :((((\n");
}

// Text and integers join into one line with single blanks and one leading blank column.
TEST(Print, DiagnosticsAreFreeFormatLines) {
  test::CapturedConsole con;
  diag("** INVALID SITE setsite(", 7, " )", 1, 2, 50);
  EXPECT_EQ(con.output(), " ** INVALID SITE setsite( 7 ) 1 2 50\n");
}

}  // namespace
}  // namespace zolka
