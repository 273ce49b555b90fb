/*
 * Checks what the user is told when a run cannot go on. RIOERR, MHERR and refuse_input show one
 * box each through the platform and then throw RunStop, so the tests expect the exception and
 * afterwards read the recorded boxes. read_error_place only builds text, from a status, the place
 * with its token and the name of the item being read; its result has the form of the string that
 * RIOERR receives as its last argument.
 */
#include "app/message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_platform.h"

namespace tavolen {
namespace {

using testing::RecordingPlatform;

TEST(MessageBoxes, ReadErrorBoxThenItsPlaceThenTheStop) {
  struct Case {
    int status;
    std::string code;  // as the box shows it
  };
  for (const Case& c : {Case{kReadEndOfFile, "-1"}, Case{kReadInvalidInteger, "**"}}) {
    RecordingPlatform platform;
    EXPECT_THROW(RIOERR(platform, c.status, make_fixed_text("in.dat"), "in.dat:1:1: x"), RunStop);
    ASSERT_EQ(platform.boxes.size(), 1u);
    // The name fills its 72-byte field: 6 bytes of in.dat and 66 blanks, then one more blank that
    // closes the sentence.
    EXPECT_EQ(platform.boxes[0].text,
              "Error lectura " + c.code + "  en el fichero in.dat" + std::string(66, ' ') + " ");
    EXPECT_EQ(platform.boxes[0].caption, "Error lectura escritura");
    EXPECT_EQ(platform.boxes[0].flags, kBoxIconInformation);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"box: Error lectura escritura",
                                                        "read error at: in.dat:1:1: x"}));
  }
}

TEST(MessageBoxes, AsymmetricMatrixAndRefusalsShowTheErrorIcon) {
  RecordingPlatform platform;
  EXPECT_THROW(MHERR(platform), RunStop);
  EXPECT_THROW(refuse_input(platform, "demasiado"), RunStop);
  ASSERT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(platform.boxes[0].flags, kBoxIconError);
  // Split after \xFC because the c that follows is a hexadecimal digit and would be taken into the
  // escape.
  EXPECT_EQ(platform.boxes[0].text,
            " Programa TAVOLEN \r La matriz de H\xFC"
            "ckel no es sim\xE9trica ");
  EXPECT_EQ(platform.boxes[1].flags, kBoxIconError);
  EXPECT_EQ(platform.boxes[1].text, " Programa TAVOLEN \r demasiado ");
}

TEST(MessageBoxes, ReadErrorPlaceSaysWhatWasExpectedAndWhatWasFound) {
  struct Case {
    int status;
    ReadPlace place;
    std::string item;
    std::string text;
  };
  const auto at = [](std::string token, ReadKind kind = ReadKind::kInteger, bool repeat = false) {
    return ReadPlace{3, 7, std::move(token), 0, kind, repeat};
  };
  const std::string long_token(600, '9');
  // The status alone does not decide the wording: kReadInvalidInteger gives "expected an integer"
  // for a value but "bad repeat count" when the place is marked as a repeat. Control characters
  // are replaced, so the escape byte and \x7F each come out as '?', and a token of 600 digits is
  // cut to 40 with dots after it.
  for (const Case& c : std::vector<Case>{
           {kReadInvalidInteger, at("4.5x"), "NPiel",
            "expected an integer for NPiel, found '4.5x'"},
           {kReadEndOfFile, at("", ReadKind::kReal), "HuckelMatrix(2,1)",
            "expected a real for HuckelMatrix(2,1), found the end of the file"},
           {kReadEndOfFile, at("", ReadKind::kText), "Title",
            "expected a text for Title, found the end of the file"},
           {kReadInvalidReal, at("1\x1b[2J\x7F", ReadKind::kReal), "HuckelMatrix(1,1)",
            "expected a real for HuckelMatrix(1,1), found '1?[2J?'"},
           {kReadIntegerOverflow, at("9999999999"), "NAtoms",
            "integer out of range for NAtoms, found '9999999999'"},
           {kReadRealOverflow, at("1e999", ReadKind::kReal), "HuckelMatrix(1,2)",
            "real out of range for HuckelMatrix(1,2), found '1e999'"},
           {kReadBadBaseSyntax, at("2#1#1"), "NAtoms",
            "more than one '#' in an integer for NAtoms, found '2#1#1'"},
           {kReadBadBase, at("37#1"), "NAtoms", "base outside 2 to 36 for NAtoms, found '37#1'"},
           {kReadFailed, at(long_token), "NAtoms",
            "value longer than 520 characters for NAtoms, found '" + std::string(40, '9') + "...'"},
           {kReadZeroRepeat, at("0*1"), "TestFlag",
            "repeat count of zero for TestFlag, found '0*1'"},
           {kReadNestedRepeat, at("2*3*4"), "TestFlag",
            "second repeat count for TestFlag, found '2*3*4'"},
           {kReadInvalidInteger, at("-2*x", ReadKind::kText, true), "Title",
            "bad repeat count for Title, found '-2*x'"},
           {kReadIntegerOverflow, at("9999999999*1", ReadKind::kText, true), "Title",
            "repeat count out of range for Title, found '9999999999*1'"},
           {kReadTextForNumber, at("'abc'"), "NAtoms",
            "expected an integer for NAtoms, found the quoted text 'abc'"},
           {kReadTextForNumber, at("(1,2)", ReadKind::kReal), "HuckelMatrix(1,1)",
            "expected a real for HuckelMatrix(1,1), found the pair '(1,2)'"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error_place("in.dat", c.status, c.place, c.item), "in.dat:3:7: " + c.text);
  }
}

TEST(MessageBoxes, IntegerTextIsTheShortestForm) {
  EXPECT_EQ(integer_text(0), "0");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int. The value has no
  // positive counterpart, so a conversion that first negated it as an int would overflow.
  EXPECT_EQ(integer_text(-2147483647 - 1), "-2147483648");
}

}  // namespace
}  // namespace tavolen
