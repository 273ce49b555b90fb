/*
 * Cuts a line of text into blank-separated words, converts whole words to numbers and numbers back
 * to text, and builds error messages that name a line. The number readers return nothing for an
 * empty word, leftover characters or a value out of range, so the caller words the error.
 */
#include "sparse/text_numbers.h"

#include <charconv>
#include <cmath>

namespace tavolen {

// The result is a view into the caller's buffer: " 12 C" yields "12" and leaves " C".
std::string_view next_word(std::string_view& text) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r'))
    ++first;
  std::size_t last = first;
  while (last < text.size() && text[last] != ' ' && text[last] != '\t' && text[last] != '\r')
    ++last;
  const std::string_view word = text.substr(first, last - first);
  text.remove_prefix(last);
  return word;
}

std::optional<double> finite_number(std::string_view word) {
  // from_chars accepts no leading plus sign.
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::int64_t> whole_number(std::string_view word) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // "12.5" stops at the point, so the end test refuses it.
  if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::string shortest_digits(double value) {
  char text[32];
  // to_chars writes no terminating zero; result.ptr marks the end.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string line_error(std::int64_t line, const std::string& reason) {
  return line_message(line, Message::verbatim(reason)).english();
}

Message line_message(std::int64_t line, Message reason) {
  return tr_message("line %s: %s", line, std::move(reason));
}

}  // namespace tavolen
