// Base64 as RFC 4648 gives it: its own test vectors, every padding case and bytes above 0x7F.

#include "textio/base64.h"

#include <gtest/gtest.h>

namespace tavolen {
namespace {

TEST(Base64, EncodesTheRfcVectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\x89PNG", "iVBORw=="},
      {std::string_view("\xFF\x00\xFE", 3), "/wD+"},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(base64(bytes), text) << bytes;
}

}  // namespace
}  // namespace tavolen
