/*
 * Drives BatchPlatform with two string streams standing in for standard output and standard error.
 * Boxes must leave their text on the error stream and return a default answer without asking,
 * while records and the stop message go to the output stream. Latin-1 bytes are expected back as
 * UTF-8 on both.
 */
#include "app/batch/batch_frontend.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavolen {
namespace {

TEST(BatchFrontEnd, BoxesGoToTheErrorStreamAndTakeTheirDefault) {
  struct Case {
    int flags;
    int answer;
  };
  for (const Case& c :
       {Case{kBoxIconError, kButtonOk}, Case{kBoxIconQuestion | kBoxYesNoCancel, kButtonYes},
        Case{kEndPromptFlags, kButtonNo}}) {
    SCOPED_TRACE(c.flags);
    std::ostringstream out;
    std::ostringstream err;
    BatchPlatform platform(out, err);
    // The literal is split because a hex escape takes every hex digit after it, so the c of "ckel"
    // would otherwise join \xFC.
    EXPECT_EQ(platform.message_box(" H\xFC"
                                   "ckel \r\r no ",
                                   "Atenci\xF3n", c.flags),
              c.answer);
    EXPECT_EQ(err.str(),
              "Atenci\xC3\xB3n\n H\xC3\xBC"
              "ckel \n\n no \n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST(BatchFrontEnd, WindowReadErrorPlaceAndEndings) {
  std::ostringstream out;
  std::ostringstream err;
  BatchPlatform platform(out, err);
  platform.write_record(" caf\xE9");
  platform.show_read_error_place("in.dat:3:7: expected an integer for NPiel, found '\xE9'");
  platform.stopped();
  platform.failed("cannot read input file 'x'");
  EXPECT_EQ(out.str(), "caf\xC3\xA9\nStop - Program terminated.\n");
  EXPECT_EQ(err.str(),
            "tavolen: in.dat:3:7: expected an integer for NPiel, found '\xC3\xA9'\n"
            "tavolen: cannot read input file 'x'\n");
}

}  // namespace
}  // namespace tavolen
