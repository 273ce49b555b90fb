/*
 * Checks how a library message is rendered: its number replaces the %(D1) placeholder, and the
 * text is broken at blanks into lines that begin with asterisks.
 */
#include "report/library_message.h"

#include <gtest/gtest.h>

namespace tavolen {
namespace {

TEST(LibraryMessage, PerformanceWarningBreaksAtBlanks) {
  CrLfBuffer window;
  write_library_message(window, {MessageType::kWarning, 1, "DEPISF",
                                 "The performance index = %(D1).  A value greater than 100 is "
                                 "considered poor.",
                                 250.0});
  EXPECT_EQ(window.bytes(),
            "\r\n"
            " *** WARNING  ERROR 1 from DEPISF.  The performance index =\r\n"
            " ***          2.500000000000000D+02.  A value greater than 100 is considered\r\n"
            " ***          poor.\r\n");
}

// One digit before the point, fifteen after it, and D for the exponent: 1234.5678 becomes
// 1.2345678 times ten to the third.
TEST(LibraryMessage, RealPlaceholderIsScaledExponentField) {
  EXPECT_EQ(library_real_text(250.0), "2.500000000000000D+02");
  EXPECT_EQ(library_real_text(1234.5678), "1.234567800000000D+03");
}

}  // namespace
}  // namespace tavolen
