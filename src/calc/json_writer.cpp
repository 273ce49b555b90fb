/*
 * Builds JSON text by appending to one string, with commas placed automatically. Each method that
 * writes a key or value first calls separate(), which consults a stack holding one "nothing
 * written yet" flag for each open object or array. Calls must therefore nest properly: each begin
 * has its matching end, and inside an object each key() is followed by one value.
 */
#include "calc/json_writer.h"

#include <charconv>
#include <cmath>

namespace tavolen {
namespace {

// Length of the UTF-8 sequence at `at`, or 0 when the bytes there are not one.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  // Leads 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes, and those
  // above 0xF4 lie past the end of Unicode.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return 0;
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // The second byte has a narrower range after four leads: E0 and F0 would otherwise allow
  // overlong forms, ED the surrogates U+D800 to U+DFFF, and F4 code points above U+10FFFF.
  if (lead == 0xE0 && byte(at + 1) < 0xA0) return 0;
  if (lead == 0xED && byte(at + 1) >= 0xA0) return 0;
  if (lead == 0xF0 && byte(at + 1) < 0x90) return 0;
  if (lead == 0xF4 && byte(at + 1) >= 0x90) return 0;
  return length;
}

}  // namespace

// For {"a":1,"b":2} the key "a" clears the object's first flag, 1 only consumes after_key_, and
// "b" finds the flag cleared and puts the comma before itself.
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

// Returns an offset and a length rather than a pointer, since out_ may reallocate as it grows;
// copy_value takes the pair to repeat the digits without formatting them again.
std::pair<std::size_t, std::size_t> JsonWriter::value_at(double number) {
  separate();
  const std::size_t start = out_.size();
  append_number(number);
  return {start, out_.size() - start};
}

void JsonWriter::copy_value(std::size_t start, std::size_t length) {
  separate();
  out_.append(out_, start, length);
}

// The text goes in unescaped and counts as one value for the commas, so several elements must
// already carry the commas between them.
void JsonWriter::raw_values(std::string_view text) {
  separate();
  out_.append(text);
}

void JsonWriter::values(const double* numbers, std::size_t count) {
  separate();
  out_.push_back('[');
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out_.push_back(',');
    append_number(numbers[i]);
  }
  out_.push_back(']');
}

void JsonWriter::append_number(double number) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(number)) {
    out_ += "null";
    return;
  }
  char digits[32];
  // Whole numbers (the zeros and ones of a Hückel matrix) skip the shortest-digits search; the
  // text is the same either way.
  const auto whole = static_cast<long long>(number);
  const auto result = static_cast<double>(whole) == number && std::fabs(number) < 1e15 &&
                              !(number == 0.0 && std::signbit(number))
                          ? std::to_chars(digits, digits + sizeof digits, whole)
                          : std::to_chars(digits, digits + sizeof digits, number);
  out_.append(digits, result.ptr);
}

void JsonWriter::value(int number) {
  separate();
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out_.append(digits, result.ptr);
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
      const std::size_t length = utf8_length(content, at);
      if (length == 0) {
        // U+FFFD stands in for one bad byte, and reading resumes at the next: C3 followed by 'A'
        // gives the replacement character and then A.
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
