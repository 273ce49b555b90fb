// The JSON writer: numbers read back as the same doubles, and any bytes give valid JSON text.

#include <gtest/gtest.h>

#include <cmath>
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
