// The codings of the lab's answers: the one a browser's Accept-Encoding gets, and bodies that
// decode to what was coded.

#include "serve/compression.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

namespace tavolen {
namespace {

constexpr std::size_t kLarge = 4096;

TEST(ChosenEncoding, FollowsTheHeaderAndTheBodySize) {
  const struct {
    const char* header;
    std::size_t size;
    Encoding expected;
  } cases[] = {
      {"gzip, deflate, br, zstd", kLarge, Encoding::kBrotli},  // Chromium's
      {"gzip, deflate", kLarge, Encoding::kGzip},
      {"GZIP", kLarge, Encoding::kGzip},
      {"br;q=0, gzip", kLarge, Encoding::kGzip},
      {"br;q=0.0, gzip;q=0", kLarge, Encoding::kNone},
      {"br;q=0.5", kLarge, Encoding::kBrotli},
      {"identity", kLarge, Encoding::kNone},
      {"", kLarge, Encoding::kNone},
      {"brotli-like, gzipped", kLarge, Encoding::kNone},
      {"gzip, br", 100, Encoding::kNone},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(chosen_encoding(test.header, test.size), test.expected)
        << "'" << test.header << "' " << test.size;
  }
}

std::string json_like(std::size_t size) {
  std::string body;
  for (int i = 0; body.size() < size; ++i)
    body += "{\"x\": " + std::to_string(i * 0.137) + ", \"occupation\": 2},";
  return body;
}

std::string brotli_decoded(const std::string& coded, std::size_t size) {
  std::string out(size, '\0');
  std::size_t length = out.size();
  const auto result =
      BrotliDecoderDecompress(coded.size(), reinterpret_cast<const std::uint8_t*>(coded.data()),
                              &length, reinterpret_cast<std::uint8_t*>(out.data()));
  EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
  out.resize(length);
  return out;
}

std::string gzip_decoded(const std::string& coded, std::size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);  // a gzip stream, not zlib's
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
  stream.avail_in = static_cast<uInt>(coded.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

TEST(Compressed, DecodesToTheBodyAtEverySize) {
  // Below and above the size where the quality changes.
  for (const std::size_t size : {std::size_t{2000}, std::size_t{600 * 1024}}) {
    const std::string body = json_like(size);
    const auto brotli = compressed(body, Encoding::kBrotli);
    ASSERT_TRUE(brotli) << size;
    EXPECT_LT(brotli->size(), body.size() / 3);
    EXPECT_EQ(brotli_decoded(*brotli, body.size()), body);
    const auto gzip = compressed(body, Encoding::kGzip);
    ASSERT_TRUE(gzip) << size;
    EXPECT_LT(gzip->size(), body.size() / 2);
    EXPECT_EQ(gzip_decoded(*gzip, body.size()), body);
  }
}

TEST(Compressed, GivesNothingWhereCodingGainsNothing) {
  std::mt19937 random(7);
  std::string noise(8192, '\0');
  for (char& c : noise)
    c = static_cast<char>(random() & 0xff);
  EXPECT_FALSE(compressed(noise, Encoding::kBrotli));
  EXPECT_FALSE(compressed(noise, Encoding::kGzip));
  EXPECT_FALSE(compressed(json_like(5000), Encoding::kNone));
}

}  // namespace
}  // namespace tavolen
