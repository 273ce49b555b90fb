/*
 * Parses the values of three calculation options, giving nothing for text that does not fit
 * instead of throwing. Each parser adds its own range rules to whole_number.
 */
#include "calc/change_options.h"

#include <charconv>
#include <cmath>

namespace tavolen {
namespace {

// Text left over after the number counts as failure, so "12x" gives nothing, as do empty text and
// a value out of range.
template <typename Number>
std::optional<Number> whole_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> charge_value(const std::string& text) {
  std::string_view digits = text;
  // "+1" is how a chemist writes the cation's charge; from_chars takes no plus sign.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // Without this test "+-1" would pass as -1 once its plus is removed.
  if (digits.starts_with('+') || (text.starts_with('+') && digits.starts_with('-')))
    return std::nullopt;
  return whole_number<int>(digits);
}

std::optional<std::pair<int, int>> twist_value(const std::string& text) {
  // Splits at the first dash: "3-7" gives 3 and 7, while "3--7" leaves -7, which the range test
  // refuses.
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::optional<int> a = whole_number<int>(std::string_view(text).substr(0, dash));
  const std::optional<int> b = whole_number<int>(std::string_view(text).substr(dash + 1));
  if (!a || !b || *a < 1 || *b < 1 || *a == *b) return std::nullopt;
  return std::pair(*a, *b);
}

std::optional<double> omega_value(const std::string& text) {
  const std::optional<double> w = whole_number<double>(text);
  // from_chars also reads "inf" and "nan", hence the finite test.
  if (!w || !std::isfinite(*w) || *w < 0.0) return std::nullopt;
  return w;
}

}  // namespace tavolen
