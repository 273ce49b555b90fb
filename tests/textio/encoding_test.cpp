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

TEST(Encoding, BoxLinesSplitAtCarriageReturns) {
  EXPECT_EQ(box_lines(" a \r\rb"), (std::vector<std::string_view>{" a ", "", "b"}));
  EXPECT_EQ(box_lines(""), std::vector<std::string_view>{""});
}

}  // namespace
}  // namespace tavolen
