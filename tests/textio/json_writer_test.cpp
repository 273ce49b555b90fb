// The JSON writer: numbers read back as the same doubles, and any bytes give valid JSON text.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "textio/json_writer.h"

namespace tavolen {
namespace {

TEST(JsonWriter, NumbersReadBackAsTheSameDoubles) {
  std::mt19937_64 random(11);
  std::vector<double> values{
      0.1, 1.0 / 3.0, -2.0, 5e-324, std::numeric_limits<double>::max(), 1.7320508075688772};
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  std::string text;
  JsonWriter json(text);
  json.begin_array();
  for (const double value : values)
    json.value(value);
  json.end_array();
  std::size_t at = 1;
  for (const double value : values) {
    char* end = nullptr;
    EXPECT_EQ(std::strtod(text.c_str() + at, &end), value);
    at = static_cast<std::size_t>(end - text.c_str()) + 1;
  }
}

// The fast shortest-digits writer lays numbers out exactly as std::to_chars does: the switch
// between fixed and scientific notation, the zeros either side of the point, three-digit
// exponents, subnormals and short decimals are where a hand-made layout goes wrong.
TEST(JsonWriter, ShortestDigitsAreLaidOutAsToCharsLaysThemOut) {
  std::vector<double> values{0.0,
                             -0.0,
                             1.0,
                             0.1,
                             0.0001,
                             0.00001,
                             1e-5,
                             1.5e-7,
                             123.456,
                             1e15,
                             1e16,
                             1e21,
                             1e22,
                             1e23,
                             1e100,
                             1.25e-100,
                             5e-324,
                             2.5e-308,
                             9007199254740993.0,
                             123456789012345680.0,
                             std::numeric_limits<double>::max(),
                             1.7320508075688772,
                             0.618034};
  std::mt19937_64 random(29);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  // Values with few significant digits at every scale, where the two notations are close.
  std::uniform_int_distribution<int> digits(1, 999999);
  std::uniform_int_distribution<int> scale(-30, 30);
  for (int i = 0; i < 200000; ++i)
    values.push_back((i % 2 == 0 ? 1 : -1) * digits(random) * std::pow(10.0, scale(random)));
  int wrong = 0;
  for (const double value : values) {
    char expected[64];
    char actual[kShortestRoom];
    const std::string want(expected, std::to_chars(expected, expected + 64, value).ptr);
    const std::string got(actual, write_shortest(value, actual));
    if (got != want && ++wrong <= 5) ADD_FAILURE() << want << " written as " << got;
  }
  EXPECT_EQ(wrong, 0);
}

// The row writers give the text of one number after another: an array read with a stride, and
// rows whose mirrored elements are copied, on a matrix that is symmetric but for a few elements
// (which must then be written, not copied) and holds whole numbers, -0, and no number.
TEST(JsonWriter, RowWritersGiveTheTextOfEachNumber) {
  const std::size_t n = 7;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> real(-2.0, 2.0);
  std::vector<double> matrix(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j)
      matrix[j * n + i] = matrix[i * n + j] = random() % 3 == 0 ? 1.0 : real(random);
  matrix[1 * n + 4] = -0.0;
  matrix[2 * n + 5] = std::nan("");
  matrix[6 * n + 0] = 0.25;  // (0, 6) differs from (6, 0)
  std::string one_by_one;
  {
    JsonWriter json(one_by_one);
    json.begin_array();
    for (std::size_t i = 0; i < n; ++i) {
      json.begin_array();
      for (std::size_t j = 0; j < n; ++j)
        json.value(matrix[j * n + i]);
      json.end_array();
    }
    json.end_array();
  }
  std::string strided;
  std::string mirrored;
  {
    JsonWriter by_stride(strided);
    JsonWriter by_mirror(mirrored);
    std::vector<std::pair<std::size_t, std::size_t>> texts(n * n);
    by_stride.begin_array();
    by_mirror.begin_array();
    for (std::size_t i = 0; i < n; ++i) {
      by_stride.values(matrix.data() + i, n, n);
      by_mirror.mirrored_row({matrix.data() + i, n, matrix.data() + i * n, i, n, texts.data()});
    }
    by_stride.end_array();
    by_mirror.end_array();
  }
  EXPECT_EQ(strided, one_by_one);
  EXPECT_EQ(mirrored, one_by_one);
  EXPECT_NE(one_by_one.find("null"), std::string::npos);
  EXPECT_NE(one_by_one.find("-0"), std::string::npos);
}

TEST(JsonWriter, AnyBytesGiveValidJsonText) {
  const std::string bytes = "q\"b\\n\n\t\x01\x7F caf\xC3\xA9 \xFF\xC3 end";
  std::string text;
  JsonWriter json(text);
  json.begin_object();
  json.key("text");
  json.value(bytes);
  json.key("none");
  json.value(std::nan(""));
  json.end_object();
  const nlohmann::json parsed = nlohmann::json::parse(text);
  EXPECT_EQ(parsed["text"].get<std::string>(),
            "q\"b\\n\n\t\x01\x7F caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD end");
  EXPECT_TRUE(parsed["none"].is_null());
}

// Whole numbers past a long long's range take the shortest-digits path, as every other number.
TEST(JsonWriter, WholeNumbersPastALongLongReadBack) {
  for (const double number : {-3.41737e19, 3.41737e19, 9.3e18, -9.3e18, 1e300, -1e300, 1e15}) {
    std::string text;
    JsonWriter json(text);
    json.value(number);
    EXPECT_EQ(nlohmann::json::parse(text).get<double>(), number) << text;
  }
}

// Every C0 control character, U+001F the last of them, is escaped: raw, it is not JSON.
TEST(JsonWriter, EveryControlCharacterIsEscaped) {
  for (int code = 0; code < 0x20; ++code) {
    SCOPED_TRACE(code);
    std::string bytes = "ab";
    bytes.insert(1, 1, static_cast<char>(code));
    std::string text;
    JsonWriter json(text);
    json.value(bytes);
    for (const char c : text)
      EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), bytes);
  }
}

}  // namespace
}  // namespace tavolen
