#include "textio/free_read.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace tavolen {
namespace {

/// One more than the largest magnitude an int32 can take; digit runs saturate here.
constexpr std::uint64_t kMagnitudeCap = 2147483649u;
/// The magnitude of the most negative int32.
constexpr std::uint64_t kNegativeLimit = 2147483648u;
/// Exponents saturate here: far beyond any double, far below int64 overflow.
constexpr std::int64_t kExponentCap = 1000000000;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_line_end_char(char c) {
  return c == '\n' || c == '\r';
}
bool is_quote(char c) {
  return c == '\'' || c == '"';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}

/// Whether `c` ends an unquoted value.
bool ends_value(char c) {
  return is_blank(c) || is_line_end_char(c) || c == ',' || c == '/';
}

/// The digit `c` stands for in bases up to 36; 36 or more for a character that is no digit.
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 36;
}

/// Reads `digits` in `base` into `magnitude`; false when empty or holding a non-digit.
bool accumulate(std::string_view digits, int base, std::uint64_t& magnitude) {
  if (digits.empty()) return false;
  magnitude = 0;
  for (const char c : digits) {
    const int digit = digit_value(c);
    if (digit >= base) return false;
    // Saturating keeps a 500-digit value from wrapping into range.
    magnitude = std::min(magnitude * base + digit, kMagnitudeCap);
  }
  return true;
}

struct IntegerResult {
  int status;
  std::int32_t value;
};

/// The base of a b#digits integer; an empty base is 16, as in #FF.
int parse_base(std::string_view text, int& base) {
  if (text.empty()) {
    base = 16;
    return kReadOk;
  }
  std::uint64_t value = 0;
  if (!accumulate(text, 10, value)) return kReadInvalidInteger;
  if (value < 2 || value > 36) return kReadBadBase;
  base = static_cast<int>(value);
  return kReadOk;
}

/// [sign] digits, or [sign] [base]#digits; the sign stands before the whole value.
IntegerResult parse_integer(std::string_view text) {
  bool negative = false;
  if (!text.empty() && is_sign(text.front())) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  std::string_view digits = text;
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    if (text.find('#', hash + 1) != std::string_view::npos) return {kReadBadBaseSyntax, 0};
    if (const int status = parse_base(text.substr(0, hash), base); status != kReadOk) {
      return {status, 0};
    }
    digits = text.substr(hash + 1);
  }
  std::uint64_t magnitude = 0;
  if (!accumulate(digits, base, magnitude)) return {kReadInvalidInteger, 0};
  if (magnitude > (negative ? kNegativeLimit : kNegativeLimit - 1)) {
    return {kReadIntegerOverflow, 0};
  }
  const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
  return {kReadOk, static_cast<std::int32_t>(negative ? -signed_magnitude : signed_magnitude)};
}

std::size_t skip_digits(std::string_view text, std::size_t from) {
  while (from < text.size() && is_digit(text[from]))
    ++from;
  return from;
}

/// [sign] digits [. [digits]] or [sign] . digits, then optionally E, e, D or d, [sign] digits.
/// Spellings from_chars would also take (inf, nan, hexadecimal) are no numbers in an input file.
bool has_real_form(std::string_view text) {
  std::size_t i = (!text.empty() && is_sign(text[0])) ? 1 : 0;
  const std::size_t integer_end = skip_digits(text, i);
  std::size_t mantissa_digits = integer_end - i;
  i = integer_end;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_end = skip_digits(text, i + 1);
    mantissa_digits += fraction_end - i - 1;
    i = fraction_end;
  }
  if (mantissa_digits == 0) return false;
  if (i == text.size()) return true;
  if (!is_exponent_letter(text[i])) return false;
  ++i;
  if (i < text.size() && is_sign(text[i])) ++i;
  const std::size_t exponent_end = skip_digits(text, i);
  return exponent_end > i && exponent_end == text.size();
}

/// The written exponent of a value of real form, saturated; 0 when there is none.
std::int64_t written_exponent(std::string_view text, std::size_t letter) {
  if (letter >= text.size()) return 0;
  std::size_t i = letter + 1;
  const bool negative = text[i] == '-';
  if (is_sign(text[i])) ++i;
  std::int64_t exponent = 0;
  for (; i < text.size(); ++i)
    exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
  return negative ? -exponent : exponent;
}

/// Whether a value from_chars found out of range overflowed (rather than underflowed): its
/// leading significant digit then stands at a positive power of ten.
bool is_too_large(std::string_view text) {
  std::int64_t order = 0;
  bool after_point = false;
  bool significant = false;
  std::size_t i = (!text.empty() && is_sign(text[0])) ? 1 : 0;
  for (; i < text.size() && (is_digit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      after_point = true;
    } else if (!significant && text[i] == '0') {
      if (after_point) --order;
    } else {
      significant = true;
      if (!after_point) ++order;
    }
  }
  return significant && order + written_exponent(text, i) > 0;
}

struct RealResult {
  int status;
  double value;
};

/// Short plain decimals ([sign] digits [. digits], at most 15 digits in all), the way matrices are
/// written: the digits as an integer are exact in a double, and so is the power of ten, so their
/// quotient is the correctly rounded, nearest double. Nothing when the text has another form.
std::optional<double> short_decimal(std::string_view text) {
  static constexpr std::array<double, 16> kPowersOfTen = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = (!text.empty() && is_sign(text[0])) ? 1 : 0;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (is_digit(c) && count < 15) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0) return std::nullopt;
  const double magnitude =
      static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>(std::max(decimals, 0))];
  return text[0] == '-' ? -magnitude : magnitude;
}

/// The nearest double; from_chars is used because it ignores the C and C++ locales.
RealResult parse_real(std::string_view text) {
  if (const std::optional<double> value = short_decimal(text)) return {kReadOk, *value};
  if (!has_real_form(text)) return {kReadInvalidReal, 0.0};
  std::array<char, kMaxUnquotedValue> buffer;
  if (text.size() > buffer.size()) return {kReadFailed, 0.0};
  std::size_t length = 0;
  for (const char c : text) {
    if (c == '+' && length == 0) continue;  // from_chars takes no plus sign
    buffer[length++] = (c == 'D' || c == 'd') ? 'e' : c;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + length, value);
  if (error == std::errc::result_out_of_range) {
    if (is_too_large(text)) return {kReadRealOverflow, 0.0};
    return {kReadOk, text.front() == '-' ? -0.0 : 0.0};  // underflow: zero is the nearest
  }
  if (error != std::errc() || end != buffer.data() + length) return {kReadInvalidReal, 0.0};
  return {kReadOk, value};
}

// Lone CRs count as line ends, so that files from old Macintosh editors read line by line
// instead of as one line.
std::size_t line_end_length(std::string_view bytes, std::size_t at) {
  if (bytes[at] == '\n') return 1;
  if (bytes[at] != '\r') return 0;
  return (at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1;
}

// Where the read after one that stopped at `at` starts: just past the next line end.
std::size_t next_line_after(std::string_view bytes, std::size_t at) {
  const std::size_t end = bytes.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return bytes.size();
  return end + line_end_length(bytes, end);
}

enum class ValueKind { kNull, kPlain, kQuoted, kParenthesised };

/// One value of the input, possibly standing for `repeat` copies.
struct Value {
  ValueKind kind = ValueKind::kNull;
  std::string_view plain;  ///< kPlain and kParenthesised: the characters as they stand
  std::string quoted;      ///< kQuoted: the characters, cut to the longest text item
  bool quoted_empty = true;
  std::int64_t repeat = 1;
};

void fill_text(std::span<char> target, std::string_view text) {
  const std::size_t length = std::min(text.size(), target.size());
  std::copy_n(text.begin(), length, target.begin());
  std::fill(target.begin() + static_cast<std::ptrdiff_t>(length), target.end(), ' ');
}

/// Gives one copy of a value to one item; a null value leaves the item as it is.
struct Assign {
  const Value& value;

  int operator()(std::int32_t* target) const {
    if (value.kind == ValueKind::kNull) return kReadOk;
    if (value.kind != ValueKind::kPlain) return kReadTextForNumber;
    const IntegerResult result = parse_integer(value.plain);
    if (result.status == kReadOk) *target = result.value;
    return result.status;
  }
  int operator()(double* target) const {
    if (value.kind == ValueKind::kNull) return kReadOk;
    if (value.kind != ValueKind::kPlain) return kReadTextForNumber;
    const RealResult result = parse_real(value.plain);
    if (result.status == kReadOk) *target = result.value;
    return result.status;
  }
  int operator()(std::span<char> target) const {
    if (value.kind == ValueKind::kNull) return kReadOk;
    if (value.kind != ValueKind::kQuoted) {
      fill_text(target, value.plain);
    } else if (!value.quoted_empty) {
      fill_text(target, value.quoted);
    }
    return kReadOk;
  }
};

/// Scans one read's worth of values over the file's bytes, never going back.
class FreeReader {
 public:
  FreeReader(std::string_view bytes, std::size_t position, std::span<const ReadItem> items);

  /// Serves every item, or stops at a slash, the end of the file or a failure.
  int run();
  /// Where the next read starts: just past the line end after the place this read stopped.
  std::size_t next_line_start() const;
  /// Where the read that returned `status` failed, and on what.
  ReadPlace failure_place(int status) const;

 private:
  enum class Gap { kValue, kNull, kSlash, kEnd };

  Gap skip_separators();
  int lex_value(Value& value);
  int lex_plain(std::size_t start, Value& value);
  int lex_repeated(std::size_t start, std::size_t star, Value& value);
  int lex_repeated_value(std::size_t start, Value& value);
  int lex_quoted(Value& value);
  int lex_parenthesised(std::size_t start, Value& value);
  void keep_quoted(Value& value, char c) const;
  std::size_t find_plain_end(std::size_t from, std::size_t start) const;
  std::size_t line_end_length(std::size_t at) const;
  std::size_t token_end() const;
  int serve(const Value& value, std::size_t& item) const;

  std::string_view bytes_;
  std::size_t pos_;
  std::span<const ReadItem> items_;
  std::size_t text_capacity_ = 0;
  bool comma_open_ = true;            ///< a comma now would be a null value
  bool after_quote_ = false;          ///< the next character is the separator after a closing mark
  std::size_t value_start_ = 0;       ///< first character of the value being read
  std::size_t item_ = 0;              ///< the item being served
  bool lexed_ = false;                ///< the failed value was scanned whole; it ends at pos_
  bool repeat_count_failed_ = false;  ///< the failure is in the value's repeat count
};

FreeReader::FreeReader(std::string_view bytes, std::size_t position,
                       std::span<const ReadItem> items)
    : bytes_(bytes), pos_(std::min(position, bytes.size())), items_(items) {
  for (const ReadItem& item : items_) {
    if (const auto* text = std::get_if<std::span<char>>(&item)) {
      text_capacity_ = std::max(text_capacity_, text->size());
    }
  }
}

int FreeReader::run() {
  std::size_t item = 0;
  Value value;
  while (item < items_.size()) {
    switch (skip_separators()) {
      case Gap::kEnd:
        item_ = item;
        return kReadEndOfFile;
      case Gap::kSlash:
        return kReadOk;
      case Gap::kNull:
        ++item;
        continue;
      case Gap::kValue:
        break;
    }
    // Of what a failure tells, only the value's start is kept before a failure happens.
    value_start_ = pos_;
    if (const int status = lex_value(value); status != kReadOk) {
      item_ = item;
      return status;
    }
    if (const int status = serve(value, item); status != kReadOk) {
      item_ = item;
      lexed_ = true;
      return status;
    }
    comma_open_ = false;
  }
  return kReadOk;
}

std::size_t FreeReader::next_line_start() const {
  return next_line_after(bytes_, pos_);
}

std::size_t FreeReader::line_end_length(std::size_t at) const {
  return tavolen::line_end_length(bytes_, at);
}

// A value that failed while it was being scanned ends where an unquoted value would.
std::size_t FreeReader::token_end() const {
  if (lexed_) return pos_;
  const std::size_t limit = std::min(bytes_.size(), value_start_ + kMaxUnquotedValue + 1);
  std::size_t end = value_start_;
  while (end < limit && !ends_value(bytes_[end]))
    ++end;
  return end;
}

// ReadKind follows the order of the ReadItem alternatives.
static_assert(std::is_same_v<std::variant_alternative_t<0, ReadItem>, std::int32_t*> &&
              std::is_same_v<std::variant_alternative_t<1, ReadItem>, double*> &&
              static_cast<int>(ReadKind::kInteger) == 0 && static_cast<int>(ReadKind::kReal) == 1 &&
              static_cast<int>(ReadKind::kText) == 2);

ReadPlace FreeReader::failure_place(int status) const {
  ReadPlace place;
  const std::size_t at = status == kReadEndOfFile ? bytes_.size() : value_start_;
  std::size_t line_start = 0;
  place.line = 1;
  for (std::size_t i = 0; i < at;) {
    const std::size_t line_end = line_end_length(i);
    i += line_end > 0 ? line_end : 1;
    if (line_end > 0) {
      ++place.line;
      line_start = i;
    }
  }
  place.column = at - line_start + 1;
  if (status != kReadEndOfFile) place.token = std::string(bytes_.substr(at, token_end() - at));
  place.item = item_;
  if (item_ < items_.size()) place.kind = static_cast<ReadKind>(items_[item_].index());
  place.in_repeat_count = repeat_count_failed_;
  return place;
}

FreeReader::Gap FreeReader::skip_separators() {
  if (after_quote_) {
    after_quote_ = false;
    if (pos_ < bytes_.size() && !ends_value(bytes_[pos_])) ++pos_;
  }
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_];
    if (is_blank(c)) {
      ++pos_;
    } else if (const std::size_t line_end = line_end_length(pos_); line_end > 0) {
      pos_ += line_end;
    } else if (c == ',') {
      ++pos_;
      if (comma_open_) return Gap::kNull;
      comma_open_ = true;
    } else {
      return c == '/' ? Gap::kSlash : Gap::kValue;
    }
  }
  return Gap::kEnd;
}

int FreeReader::lex_value(Value& value) {
  value.repeat = 1;
  const std::size_t start = pos_;
  if (is_quote(bytes_[pos_])) return lex_quoted(value);
  if (bytes_[pos_] == '(') return lex_parenthesised(start, value);
  return lex_plain(start, value);
}

// The search stops one character past the longest value a read holds (counted from the
// value's start), so a file that is one endless number is not scanned to its end.
std::size_t FreeReader::find_plain_end(std::size_t from, std::size_t start) const {
  const std::size_t limit = std::min(bytes_.size(), start + kMaxUnquotedValue + 1);
  while (from < limit && !ends_value(bytes_[from]) && bytes_[from] != '*')
    ++from;
  return from;
}

int FreeReader::lex_plain(std::size_t start, Value& value) {
  const std::size_t end = find_plain_end(pos_, start);
  if (end - start > kMaxUnquotedValue) return kReadFailed;
  if (end < bytes_.size() && bytes_[end] == '*') return lex_repeated(start, end, value);
  value.kind = ValueKind::kPlain;
  value.plain = bytes_.substr(start, end - start);
  pos_ = end;
  return kReadOk;
}

int FreeReader::lex_repeated(std::size_t start, std::size_t star, Value& value) {
  const IntegerResult count = parse_integer(bytes_.substr(start, star - start));
  if (count.status != kReadOk || count.value < 0) {
    repeat_count_failed_ = true;
    return count.status != kReadOk ? count.status : kReadInvalidInteger;
  }
  if (count.value == 0) return kReadZeroRepeat;
  pos_ = star + 1;
  const int status = lex_repeated_value(start, value);
  value.repeat = count.value;
  return status;
}

// What follows r*: nothing (r null values), a quoted text, a pair, or a plain value that must
// not hold a second repeat count.
int FreeReader::lex_repeated_value(std::size_t start, Value& value) {
  if (pos_ >= bytes_.size() || ends_value(bytes_[pos_])) {
    value.kind = ValueKind::kNull;
    return kReadOk;
  }
  if (is_quote(bytes_[pos_])) return lex_quoted(value);
  if (bytes_[pos_] == '(') return lex_parenthesised(start, value);
  const std::size_t end = find_plain_end(pos_, start);
  if (end - start > kMaxUnquotedValue) return kReadFailed;
  if (end < bytes_.size() && bytes_[end] == '*') return kReadNestedRepeat;
  value.kind = ValueKind::kPlain;
  value.plain = bytes_.substr(pos_, end - pos_);
  pos_ = end;
  return kReadOk;
}

void FreeReader::keep_quoted(Value& value, char c) const {
  value.quoted_empty = false;
  if (value.quoted.size() < text_capacity_) value.quoted.push_back(c);
}

// A quoted text continues over line ends the way a continued record does: the line end and
// the first character of the next line (its continuation column) are left out.
int FreeReader::lex_quoted(Value& value) {
  const char mark = bytes_[pos_++];
  value.kind = ValueKind::kQuoted;
  value.quoted.clear();
  value.quoted_empty = true;
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_];
    if (c == mark) {
      if (pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == mark) {
        keep_quoted(value, mark);
        pos_ += 2;
        continue;
      }
      ++pos_;
      after_quote_ = true;
      return kReadOk;
    }
    if (const std::size_t line_end = line_end_length(pos_); line_end > 0) {
      pos_ += line_end;
      if (pos_ < bytes_.size() && line_end_length(pos_) == 0) ++pos_;
      continue;
    }
    keep_quoted(value, c);
    ++pos_;
  }
  return kReadEndOfFile;
}

// A pair stops at the end of its line when the closing parenthesis is missing, so a stray
// opening parenthesis cannot swallow the lines after it.
int FreeReader::lex_parenthesised(std::size_t start, Value& value) {
  const std::size_t limit = std::min(bytes_.size(), start + kMaxUnquotedValue + 1);
  std::size_t end = pos_ + 1;
  while (end < limit && bytes_[end] != ')' && !is_line_end_char(bytes_[end]))
    ++end;
  if (end < limit && bytes_[end] == ')') {
    ++end;
    while (end < limit && !ends_value(bytes_[end]))
      ++end;
  }
  if (end - start > kMaxUnquotedValue) return kReadFailed;
  value.kind = ValueKind::kParenthesised;
  value.plain = bytes_.substr(pos_, end - pos_);
  pos_ = end;
  return kReadOk;
}

// Copies are served from the count, never built, so 2000000000*1 costs what its items cost.
int FreeReader::serve(const Value& value, std::size_t& item) const {
  const auto remaining = static_cast<std::int64_t>(items_.size() - item);
  const std::int64_t count = std::min(value.repeat, remaining);
  for (std::int64_t k = 0; k < count; ++k, ++item) {
    if (const int status = std::visit(Assign{value}, items_[item]); status != kReadOk) {
      return status;
    }
  }
  return kReadOk;
}

// The plain short decimal at `pos` as short_decimal reads it, scanned once: its end and value,
// or false when the value has another form.
bool plain_decimal(std::string_view bytes, std::size_t& pos, double& value) {
  static constexpr std::array<double, 16> kPowersOfTen = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = pos;
  const bool negative = i < bytes.size() && bytes[i] == '-';
  if (i < bytes.size() && is_sign(bytes[i])) ++i;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = -1;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (is_digit(c)) {
      if (count == 15) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (ends_value(c)) {
      break;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  const double magnitude =
      static_cast<double>(digits) / kPowersOfTen[static_cast<std::size_t>(std::max(decimals, 0))];
  value = negative ? -magnitude : magnitude;
  pos = i;
  return true;
}

// The entries of a matrix written as plain short decimals between blanks and line ends, stored
// where they go, `pos` left after the last; false at anything else (a comma, a slash, a repeat,
// a quoted text, another form of number, the end of the file), which only the general reader
// reads the way it must. What was stored by then is what the general reader stores again.
bool read_plain_matrix(std::string_view bytes, std::size_t& pos, std::span<double> values,
                       std::size_t order) {
  for (std::size_t row = 0; row < order; ++row) {
    for (std::size_t column = 0; column < order; ++column) {
      while (pos < bytes.size() && (is_blank(bytes[pos]) || is_line_end_char(bytes[pos])))
        ++pos;
      if (!plain_decimal(bytes, pos, values[column * order + row])) return false;
    }
  }
  return true;
}

}  // namespace

int read_matrix_by_rows(InputFile& file, std::span<double> values, std::size_t order,
                        ReadPlace* place) {
  std::size_t pos = std::min(file.position, file.bytes.size());
  if (read_plain_matrix(file.bytes, pos, values, order)) {
    file.position = next_line_after(file.bytes, pos);
    return kReadOk;
  }
  std::vector<ReadItem> items;
  items.reserve(values.size());
  for (std::size_t row = 0; row < order; ++row) {
    for (std::size_t column = 0; column < order; ++column)
      items.emplace_back(&values[column * order + row]);
  }
  return FREEREAD(file, items, place);
}

int FREEREAD(InputFile& file, std::span<const ReadItem> items, ReadPlace* place) {
  FreeReader reader(file.bytes, file.position, items);
  const int status = reader.run();
  if (status != kReadOk && place != nullptr) *place = reader.failure_place(status);
  file.position = reader.next_line_start();
  return status;
}

}  // namespace tavolen
