// The JSON writer: numbers read back as the same doubles, and any bytes give valid JSON text.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "calc/json_writer.h"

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

}  // namespace
}  // namespace tavolen
