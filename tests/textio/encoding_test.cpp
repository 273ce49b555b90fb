#include "textio/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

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
      {"tab, letters and symbols stay", "a\tb \xC3\xA9 \xE2\x82\xAC \xC2\xA0",
       "a\tb \xC3\xA9 \xE2\x82\xAC \xC2\xA0"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible_controls(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tavolen
