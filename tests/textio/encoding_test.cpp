#include "textio/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavolen {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kUnassigned = "\x81\x8D\x8F\x90\x9D";

bool is_unassigned(char byte) {
  return kUnassigned.find(byte) != std::string_view::npos;
}

TEST(Encoding, EveryByteOfWindows1252ComesBackFromUtf8) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string byte(1, static_cast<char>(code));
    const std::string utf8 = utf8_from_cp1252(byte);
    if (is_unassigned(byte[0])) {
      EXPECT_EQ(utf8, kReplacement);
      EXPECT_EQ(cp1252_from_utf8(utf8), "?");
    } else {
      EXPECT_EQ(cp1252_from_utf8(utf8), byte);
    }
  }
  EXPECT_EQ(utf8_from_cp1252("\x80\xFF\xE9\x9F"), "\xE2\x82\xAC\xC3\xBF\xC3\xA9\xC5\xB8");
}

TEST(Encoding, CharactersWindows1252CannotHoldBecomeQuestionMarks) {
  EXPECT_EQ(cp1252_from_utf8("a\xCE\xB1\xF0\x9F\x98\x80z"), "a??z");  // alpha, an emoji
  EXPECT_EQ(cp1252_from_utf8("\xC3"), "?");                           // cut sequence
  EXPECT_EQ(cp1252_from_utf8("\xBF"), "?");                           // stray continuation
}

// A name cut to a byte limit loses the character the limit falls in, never half of it.
TEST(Encoding, Utf8PrefixCutsNoSequenceInTwo) {
  struct Case {
    std::string_view text;
    std::size_t bytes;
    std::string_view prefix;
  };
  const std::vector<Case> cases{
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"ab\xC3\xA9", 3, "ab"},           // the limit inside an e acute
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},   // it fits whole
      {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},  // it ends at the limit
      {"a\xE2\x82\xAC", 2, "a"},         // a euro sign, cut after its first byte
      {"a\xE2\x82\xAC", 3, "a"},         // and after its second
      {"\xF0\x9F\x98\x80!", 3, ""},      // an emoji, cut after three of its four bytes
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.bytes));
    EXPECT_EQ(utf8_prefix(c.text, c.bytes), c.prefix);
  }
}

TEST(Encoding, BoxLinesSplitAtCarriageReturns) {
  EXPECT_EQ(box_lines(" a \r\rb"), (std::vector<std::string_view>{" a ", "", "b"}));
  EXPECT_EQ(box_lines(""), std::vector<std::string_view>{""});
}

struct TextCase {
  std::string name;
  std::string text;
  std::string expected;
};

// A byte that starts no well-formed sequence holds no character: an overlong apostrophe must
// not turn into one and open a quoted title.
TEST(Encoding, Utf8InputTakesOnlyWellFormedSequences) {
  const std::vector<TextCase> cases = {
      {"letters", "\xC3\xA9t\xC3\xB1", "\xE9t\xF1"},
      {"euro and y diaeresis", "\xE2\x82\xAC\xC3\xBF", "\x80\xFF"},
      {"no Windows-1252 character", "\xE2\x86\x92", "?"},
      {"overlong apostrophe", "\xC0\xA7", "??"},
      {"overlong three bytes", "\xE0\x80\xA7", "???"},
      {"overlong four bytes", "\xF0\x80\x80\xA7", "????"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"cut short", "ab\xC3", "ab?"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cp1252_from_utf8(c.text), c.expected);
  }
}

TEST(Encoding, ControlCharactersBecomeVisibleForATerminal) {
  const std::vector<TextCase> cases = {
      {"clear screen", "in\x1b[2J.dat", "in\\e[2J.dat"},
      {"window title", "\x1b]0;owned\x07x", "\\e]0;owned\\x07x"},
      {"carriage return and DEL", "a\rb\x7f", "a\\x0db\\x7f"},
      {"C1 as a code point",
       "a\xC2\x9B"
       "2J",
       "a\\x9b2J"},
      {"C1 as a stray byte",
       "a\x9b"
       "2J",
       "a\\x9b2J"},
      {"the last of C1, and the first letter past it", "\xC2\x9F\xC2\xA0", "\\x9f\xC2\xA0"},
      {"the first of C1, and the last ASCII", "~\xC2\x80", "~\\x80"},
      {"tab, letters and symbols stay", "a\tb \xC3\xA9 \xE2\x82\xAC \xC2\xA0",
       "a\tb \xC3\xA9 \xE2\x82\xAC \xC2\xA0"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible_controls(c.text), c.expected);
  }
}

TEST(Encoding, LinesKeepTheirEndsWhenTheirControlsBecomeVisible) {
  EXPECT_EQ(visible_controls_in_lines("a\x1b[2J\nb\x07\n\n"), "a\\e[2J\nb\\x07\n\n");
  EXPECT_EQ(visible_controls_in_lines("no line end"), "no line end");
}

}  // namespace
}  // namespace tavolen
