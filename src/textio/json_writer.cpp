#include "textio/json_writer.h"

// fmt as headers only (fmt::fmt-header-only): Dragonbox is inlined, and no libfmt is needed at
// run time.
#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textio/encoding.h"

namespace tavolen {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void eight_digits(std::uint32_t value, char* out) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  std::memcpy(out, kDigitPairs + 2 * (high / 100), 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (high % 100), 2);
  std::memcpy(out + 4, kDigitPairs + 2 * (low / 100), 2);
  std::memcpy(out + 6, kDigitPairs + 2 * (low % 100), 2);
}

int digit_count(std::uint64_t value) {
  static constexpr std::uint64_t kPowers[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000};
  const int bits = 64 - __builtin_clzll(value | 1);
  const int guess = (bits * 1233) >> 12;  // 1233 / 4096 is just above log10(2)
  return guess + (value >= kPowers[guess] ? 1 : 0);
}

// The last `count` decimal digits of `value` (below 10^8), zeros in front as needed, at `out`.
void few_digits(std::uint32_t value, int count, char* out) {
  char* end = out + count;
  for (; count >= 2; count -= 2, value /= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
  }
  if (count == 1) out[0] = static_cast<char>('0' + value % 10);
}

// The last `count` (up to 17) decimal digits of `value` at `out`, the low eight and the rest
// formed independently, which is quicker than one chain of divisions.
void write_digits(std::uint64_t value, int count, char* out) {
  if (count > 16) {
    *out++ = static_cast<char>('0' + value / 10000000000000000);
    value %= 10000000000000000;
    count = 16;
  }
  if (count <= 8) {
    few_digits(static_cast<std::uint32_t>(value), count, out);
    return;
  }
  eight_digits(static_cast<std::uint32_t>(value % 100000000), out + count - 8);
  few_digits(static_cast<std::uint32_t>(value / 100000000), count - 8, out);
}

// Zeros are filled a fixed width at a time, past the characters that count: a fixed-size fill is
// a couple of stores, a variable one a library call.
constexpr int kZeroBlock = 24;

char* fill_zeros(int count, char* out) {
  std::memset(out, '0', kZeroBlock);
  return out + count;
}

}  // namespace

// The digits are written where they end up, not into a scratch buffer to be copied from.
char* write_shortest(double number, char* out) {
  if (std::signbit(number)) *out++ = '-';
  if (number == 0.0) {
    *out++ = '0';
    return out;
  }
  // Dragonbox (in fmt) finds the shortest digits that read back as the same double in a third of
  // the time of the standard library's search; the layout below is std::to_chars's own.
  const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(number));
  const std::uint64_t digits = decimal.significand;
  const int count = digit_count(digits);
  const int exponent = decimal.exponent;  // |number| = digits x 10^exponent
  const int whole_digits = count + exponent;
  const int fixed_length = exponent >= 0      ? whole_digits
                           : whole_digits > 0 ? count + 1
                                              : 2 - whole_digits + count;
  const int power = whole_digits - 1;  // the exponent of d.ddd x 10^power
  const int power_digits = std::abs(power) >= 100 ? 3 : 2;
  const int scientific_length = count + (count > 1 ? 1 : 0) + 2 + power_digits;
  if (fixed_length <= scientific_length) {
    if (exponent >= 0) {
      // Above 2^53 a whole number's fixed text is its exact value, not the digits padded.
      if (std::fabs(number) >= 0x1p53) return std::to_chars(out, out + 32, std::fabs(number)).ptr;
      write_digits(digits, count, out);
      return fill_zeros(exponent, out + count);
    }
    if (whole_digits > 0) {
      // The digits one place on, the whole part moved back a character at a time.
      write_digits(digits, count, out + 1);
      for (int i = 0; i < whole_digits; ++i)
        out[i] = out[i + 1];
      out[whole_digits] = '.';
      return out + count + 1;
    }
    *out++ = '0';
    *out++ = '.';
    out = fill_zeros(-whole_digits, out);
    write_digits(digits, count, out);
    return out + count;
  }
  write_digits(digits, count, out + 1);
  out[0] = out[1];
  if (count > 1) {
    out[1] = '.';
    out += count + 1;
  } else {
    out += 1;
  }
  *out++ = 'e';
  *out++ = power < 0 ? '-' : '+';
  const int magnitude = std::abs(power);
  if (power_digits == 3) *out++ = static_cast<char>('0' + magnitude / 100);
  std::memcpy(out, kDigitPairs + 2 * (magnitude % 100), 2);
  return out + 2;
}

void JsonWriter::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
}

void JsonWriter::begin_object() {
  separate();
  out_.push_back('{');
  first_.push_back(true);
}

void JsonWriter::begin_array() {
  separate();
  out_.push_back('[');
  first_.push_back(true);
}

void JsonWriter::end_object() {
  out_.push_back('}');
  first_.pop_back();
}

void JsonWriter::end_array() {
  out_.push_back(']');
  first_.pop_back();
}

void JsonWriter::key(std::string_view name) {
  separate();
  // Keys are the program's own ASCII names: nothing to escape.
  out_.push_back('"');
  out_.append(name);
  out_ += "\":";
  after_key_ = true;
}

void JsonWriter::value(double number) {
  separate();
  append_number(number);
}

void JsonWriter::raw_values(std::string_view text) {
  separate();
  out_.append(text);
}

void JsonWriter::pass_values(std::string& text) {
  if (!drain_) {
    raw_values(text);
    return;
  }
  separate();
  if (!out_.empty()) drain_(out_);
  drain_(text);
}

// The most characters a number takes with its comma: a shortest double's 24, or "null".
constexpr std::size_t kNumberText = 25;

void JsonWriter::values(const double* numbers, std::size_t count, std::size_t stride) {
  separate();
  // The whole array is written straight into room made once, then cut to length.
  const std::size_t start = out_.size();
  out_.resize(start + 2 + count * kNumberText + kShortestRoom);
  char* const base = out_.data();
  char* text = base + start;
  *text++ = '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) *text++ = ',';
    text = write_number(numbers[i * stride], text);
  }
  *text++ = ']';
  out_.resize(static_cast<std::size_t>(text - base));
}

void JsonWriter::mirrored_row(const SymmetricRow& row) {
  separate();
  const std::size_t start = out_.size();
  out_.resize(start + 2 + row.count * kNumberText + kShortestRoom);
  char* const base = out_.data();
  char* text = base + start;
  *text++ = '[';
  for (std::size_t j = 0; j < row.count; ++j) {
    if (j > 0) *text++ = ',';
    const double number = row.numbers[j * row.stride];
    const auto at = static_cast<std::size_t>(text - base);
    if (j < row.index &&
        std::bit_cast<std::uint64_t>(number) == std::bit_cast<std::uint64_t>(row.mirrors[j])) {
      const auto [from, length] = row.texts[j * row.count + row.index];
      std::memcpy(text, base + from, length);
      text += length;
    } else {
      text = write_number(number, text);
    }
    row.texts[row.index * row.count + j] = {at, static_cast<std::size_t>(text - base) - at};
  }
  *text++ = ']';
  out_.resize(static_cast<std::size_t>(text - base));
}

void JsonWriter::append_number(double number) {
  const std::size_t start = out_.size();
  out_.resize(start + kShortestRoom);
  const char* end = write_number(number, out_.data() + start);
  out_.resize(static_cast<std::size_t>(end - out_.data()));
}

char* write_number(double number, char* out) {
  if (!std::isfinite(number)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  // Whole numbers (the zeros and ones of a Hückel matrix) skip the shortest-digits search; the
  // text is the same either way.
  // Only numbers within a long long's range may be converted to one (past it the conversion is
  // undefined: the coefficients of a long chain's polynomials reach 1e19).
  if (std::fabs(number) < 1e15 && !(number == 0.0 && std::signbit(number))) {
    const auto whole = static_cast<long long>(number);
    if (static_cast<double>(whole) == number)
      return std::to_chars(out, out + kShortestRoom, whole).ptr;
  }
  return write_shortest(number, out);
}

void JsonWriter::value(int number) {
  separate();
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out_.append(digits, result.ptr);
}

void JsonWriter::text_key(std::string_view name) {
  separate();
  text(name);
  out_.push_back(':');
  after_key_ = true;
}

void JsonWriter::value(std::string_view content) {
  separate();
  text(content);
}

void JsonWriter::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
}

void JsonWriter::null() {
  separate();
  out_ += "null";
}

void JsonWriter::value(const std::optional<double>& number) {
  if (number)
    value(*number);
  else
    null();
}

void JsonWriter::value(const std::optional<int>& number) {
  if (number)
    value(*number);
  else
    null();
}

void JsonWriter::text(std::string_view content) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  for (std::size_t at = 0; at < content.size();) {
    const auto c = static_cast<unsigned char>(content[at]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(content, at);
      if (length == 0) {
        out_ += "\xEF\xBF\xBD";
        ++at;
      } else {
        out_.append(content.substr(at, length));
        at += length;
      }
      continue;
    }
    ++at;
    if (c == '"' || c == '\\') {
      out_.push_back('\\');
      out_.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out_ += "\\n";
    } else if (c == '\t') {
      out_ += "\\t";
    } else if (c == '\r') {
      out_ += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out_ += "\\u00";
      out_.push_back(kHex[c >> 4]);
      out_.push_back(kHex[c & 15]);
    } else {
      out_.push_back(static_cast<char>(c));
    }
  }
  out_.push_back('"');
}

}  // namespace tavolen
