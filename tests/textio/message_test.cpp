/*
 * Checks how places in a format are filled and how messages carry the result. The table test hands
 * ready strings straight to filled_format; the later tests go through tr_message, Message and
 * MessageError, so they also cover turning numbers and nested messages into text.
 */
#include "textio/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

struct FillCase {
  const char* format;
  std::vector<std::string> arguments;
  const char* wanted;
};

// A place without an argument becomes empty: "%3$s" with two arguments gives "". Inserted text is
// not scanned again, so an argument holding "%s" keeps it.
TEST(MessageFormat, FillsEachPlaceWithItsArgument) {
  const FillCase cases[] = {
      {"no arguments", {}, "no arguments"},
      {"atom %s (%s)", {"3", "Fe"}, "atom 3 (Fe)"},
      {"%2$s before %1$s", {"a", "b"}, "b before a"},
      {"100%% of %s", {"it"}, "100% of it"},
      {"a lone %", {}, "a lone %"},
      {"%d is no place", {"1"}, "%d is no place"},
      {"%s and %s", {"only one"}, "only one and "},
      {"%3$s", {"a", "b"}, ""},
      {"%s", {"%s stays as given"}, "%s stays as given"},
  };
  // EXPECT_EQ does not stop the loop, so the streamed format tells which case failed.
  for (const FillCase& c : cases)
    EXPECT_EQ(filled_format(c.format, c.arguments), c.wanted) << c.format;
}

TEST(MessageFormat, ArgumentsOfEveryKindAreWrittenInEnglish) {
  const Message inner = tr_message("atom %s (%s)", 12u, std::string("S"));
  // The inner message fills the place with its own finished English, "atom 12 (S)".
  const Message outer = tr_message("%s is hypervalent: not modelled", inner);
  EXPECT_EQ(outer.english(), "atom 12 (S) is hypervalent: not modelled");
  EXPECT_EQ(tr_message("%s of %s", -3, "x").english(), "-3 of x");
  // Without a catalogue the translation is the English text itself.
  EXPECT_EQ(outer.translated(), outer.english());
}

TEST(MessageFormat, VerbatimTextIsNoFormat) {
  const Message text = Message::verbatim("RDKit: 50% %s");
  EXPECT_EQ(text.english(), "RDKit: 50% %s");
  EXPECT_EQ(text.translated(), "RDKit: 50% %s");
  EXPECT_FALSE(text.empty());
  EXPECT_TRUE(Message().empty());
}

TEST(MessageFormat, ErrorSaysItsMessageInEnglish) {
  const MessageError error(tr_message("read error %s on line %s", 2, 7));
  // EXPECT_STREQ compares characters; EXPECT_EQ would compare the pointers.
  EXPECT_STREQ(error.what(), "read error 2 on line 7");
  EXPECT_EQ(error.message().english(), "read error 2 on line 7");
  EXPECT_STREQ(MessageError(std::string("as given")).what(), "as given");
}

}  // namespace
}  // namespace tavolen
