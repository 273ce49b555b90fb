#include "textio/format_items.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace tavolen {
namespace {

constexpr char kEnd = '\0';

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the item just read lets the next one follow without a comma.
enum class Separation { kListStart, kNeedsComma, kCommaOptional, kAfterComma };

class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  CompiledFormat parse() {
    if (peek() != '(') fail("does not begin with '('");
    ++position_;
    parse_group_body(0);
    // Whatever follows the closing parenthesis is not part of the format text.
    return std::move(format_);
  }

 private:
  [[noreturn]] void fail(const std::string& reason) const {
    throw std::invalid_argument("format text \"" + std::string(text_) + "\" " + reason);
  }

  // The next character outside literals, blanks skipped; kEnd at the end of the text.
  char peek() {
    while (position_ < text_.size() && text_[position_] == ' ')
      ++position_;
    return position_ < text_.size() ? text_[position_] : kEnd;
  }

  char take() {
    const char c = upper(peek());
    if (c != kEnd) ++position_;
    return c;
  }

  void expect(char wanted, const char* reason) {
    if (take() != wanted) fail(reason);
  }

  std::int32_t parse_number(std::int32_t lowest) {
    if (!is_digit(peek())) fail("lacks a number");
    std::int32_t value = 0;
    while (is_digit(peek())) {
      value = value * 10 + (text_[position_++] - '0');
      if (value > kMaxFormatNumber) fail("has a number above the limit");
    }
    if (value < lowest) fail("has a number below " + std::to_string(lowest));
    return value;
  }

  void add(FormatItem item) {
    if (takes_folded_blanks(item.kind)) {
      while (!format_.items.empty() && format_.items.back().kind == FormatItemKind::kAdvance) {
        item.blanks_before += static_cast<std::uint64_t>(format_.items.back().count);
        ++item.folded_steps;
        format_.items.pop_back();
      }
    }
    format_.items.push_back(item);
  }

  static bool takes_folded_blanks(FormatItemKind kind) {
    switch (kind) {
      case FormatItemKind::kIntegerField:
      case FormatItemKind::kFixedField:
      case FormatItemKind::kExponentField:
      case FormatItemKind::kTextField:
      case FormatItemKind::kLiteral:
      case FormatItemKind::kStopMark:
        return true;
      default:
        return false;
    }
  }

  // Reads items up to and including the ')' that closes the current list.
  void parse_group_body(int depth) {
    Separation separation = Separation::kListStart;
    for (;;) {
      const char c = peek();
      if (c == kEnd) fail("lacks a closing parenthesis");
      if (c == ')') {
        if (separation == Separation::kAfterComma) fail("has a comma before ')'");
        ++position_;
        return;
      }
      if (c == ',') {
        if (separation == Separation::kListStart || separation == Separation::kAfterComma) {
          fail("has a misplaced comma");
        }
        ++position_;
        separation = Separation::kAfterComma;
        continue;
      }
      separation = parse_separated_item(separation, depth);
    }
  }

  Separation parse_separated_item(Separation before, int depth) {
    const char c = peek();
    if (c == '/' || c == ':') {
      ++position_;
      add({.kind = c == '/' ? FormatItemKind::kEndRecord : FormatItemKind::kStopMark});
      return Separation::kCommaOptional;
    }
    if (before == Separation::kNeedsComma) fail("lacks a comma between items");
    parse_item(depth);
    return Separation::kNeedsComma;
  }

  void parse_item(int depth) {
    const char c = upper(peek());
    if (c == '\'' || c == '"') return parse_literal(c);
    if (c == '(') return parse_group(depth, 1);
    if (is_digit(c) || c == '-' || c == '+') return parse_counted(depth);
    ++position_;
    switch (c) {
      case '^':
        if (peek() != '(') fail("lacks '(' after '^'");
        return parse_group(depth, kSuppliedCount);
      case 'I':
        return add({.kind = FormatItemKind::kIntegerField, .width = parse_number(1)});
      case 'F':
        return parse_fixed();
      case 'D':
        return parse_exponent(0);
      case 'A':
        return add({.kind = FormatItemKind::kTextField,
                    .width = is_digit(peek()) ? parse_number(1) : kOwnLength});
      case 'T':
        return add({.kind = FormatItemKind::kColumn, .count = parse_number(1)});
      default:
        fail("has an unknown item");
    }
  }

  void parse_literal(char delimiter) {
    const std::size_t offset = format_.literals.size();
    ++position_;
    for (;;) {
      if (position_ >= text_.size()) fail("has an unterminated literal");
      const char c = text_[position_++];
      if (c == delimiter) {
        // A doubled delimiter stands for one; a single one ends the literal.
        if (position_ >= text_.size() || text_[position_] != delimiter) break;
        ++position_;
      }
      format_.literals.push_back(c);
    }
    add({.kind = FormatItemKind::kLiteral,
         .text_offset = offset,
         .text_length = format_.literals.size() - offset});
  }

  // A number in front of '(', X or P.
  void parse_counted(int depth) {
    const char sign = peek();
    if (sign == '-' || sign == '+') ++position_;
    const std::int32_t magnitude = parse_number(0);
    const std::int32_t value = sign == '-' ? -magnitude : magnitude;
    const char c = upper(peek());
    const bool signed_number = sign == '-' || sign == '+';
    if (c == 'P') {
      ++position_;
      return parse_scaled_exponent(value);
    }
    if (signed_number || value < 1) fail("has a count below 1");
    if (c == '(') return parse_group(depth, value);
    if (c == 'X') {
      ++position_;
      return add({.kind = FormatItemKind::kAdvance, .count = value});
    }
    fail("has a count before an item that takes none");
  }

  void parse_scaled_exponent(std::int32_t scale) {
    // The field a scale factor belongs to may follow it with or without a comma.
    if (peek() == ',') ++position_;
    expect('D', "has a scale factor not followed by a D field");
    parse_exponent(scale);
  }

  void parse_fixed() {
    const std::int32_t width = parse_number(1);
    expect('.', "lacks '.' in an F field");
    add({.kind = FormatItemKind::kFixedField, .width = width, .decimals = parse_number(0)});
  }

  void parse_exponent(std::int32_t scale) {
    const std::int32_t width = parse_number(1);
    expect('.', "lacks '.' in a D field");
    const std::int32_t digits = parse_number(0);
    // At least one significant digit must be shown: -d < k < d + 2.
    if (scale <= -digits || scale >= digits + 2) fail("has a scale factor out of range");
    add({.kind = FormatItemKind::kExponentField,
         .width = width,
         .decimals = digits,
         .scale = scale});
  }

  void parse_group(int depth, std::int32_t count) {
    if (depth + 1 > kMaxGroupDepth) fail("nests groups too deeply");
    expect('(', "lacks '(' after a count");
    const std::size_t open = format_.items.size();
    add({.kind = FormatItemKind::kGroupOpen, .count = count});
    parse_group_body(depth + 1);
    format_.items[open].flat = std::none_of(
        format_.items.begin() + static_cast<std::ptrdiff_t>(open) + 1, format_.items.end(),
        [](const FormatItem& item) { return item.kind == FormatItemKind::kGroupOpen; });
    format_.items[open].partner = format_.items.size();
    add({.kind = FormatItemKind::kGroupClose, .partner = open});
    if (depth == 0) format_.restart = open;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  CompiledFormat format_;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

using FormatCache = std::unordered_map<std::string, std::shared_ptr<const CompiledFormat>, TextHash,
                                       std::equal_to<>>;

// The program uses a few dozen format texts; a bound keeps arbitrary callers from growing the
// cache without end.
constexpr std::size_t kMaxCachedFormats = 256;

}  // namespace

CompiledFormat compile_format(std::string_view text) {
  return FormatParser(text).parse();
}

std::shared_ptr<const CompiledFormat> cached_format(std::string_view text) {
  thread_local FormatCache cache;
  if (const auto found = cache.find(text); found != cache.end()) return found->second;
  auto compiled = std::make_shared<const CompiledFormat>(compile_format(text));
  if (cache.size() >= kMaxCachedFormats) cache.clear();
  cache.emplace(std::string(text), compiled);
  return compiled;
}

}  // namespace tavolen
