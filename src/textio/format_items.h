#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

/// What one item of a compiled format text does.
enum class FormatItemKind : std::uint8_t {
  kIntegerField,   ///< I w
  kFixedField,     ///< F w.d
  kExponentField,  ///< [kP] D w.d
  kTextField,      ///< A or A w
  kLiteral,        ///< '…' or "…"
  kAdvance,        ///< n X
  kColumn,         ///< T n
  kEndRecord,      ///< /
  kStopMark,       ///< :
  kGroupOpen,      ///< n( or ( or ^(
  kGroupClose,     ///< )
};

/// Group count standing for the repeat count supplied with the write ("^").
inline constexpr std::int32_t kSuppliedCount = -1;
/// Text field width standing for the text's own length (A without a width).
inline constexpr std::int32_t kOwnLength = -1;
/// Largest width, digit count, repeat count or column a format text may give.
inline constexpr std::int32_t kMaxFormatNumber = 100000;
/// Deepest nesting of groups inside the outer parentheses.
inline constexpr int kMaxGroupDepth = 16;

/// One item of a compiled format text; only the members of its kind are meaningful.
struct FormatItem {
  FormatItemKind kind = FormatItemKind::kEndRecord;
  std::int32_t width = 0;       ///< Fields: width; text field: a width or kOwnLength.
  std::int32_t decimals = 0;    ///< F and D fields: d.
  std::int32_t scale = 0;       ///< D field: scale factor k.
  std::int32_t count = 0;       ///< Advance: columns; column move: column; group: repeats.
  std::size_t partner = 0;      ///< Group open and close: index of the matching parenthesis.
  std::size_t text_offset = 0;  ///< Literal: start in CompiledFormat::literals.
  std::size_t text_length = 0;  ///< Literal: length.
  /// Field, literal, stop mark: the blanks of the advances (n X) just before it, folded into it
  /// so that a walk takes one step for "2X,F6.3"; `folded_steps` counts those advances.
  std::uint64_t blanks_before = 0;
  std::uint32_t folded_steps = 0;
  bool flat = false;  ///< Group open: no group inside it.
};

/// The items of a compiled format text wherever they are held: a CompiledFormat, or constant
/// data compiled with the program (static_format).
struct FormatView {
  std::span<const FormatItem> items;
  std::string_view literals;
  std::size_t restart = 0;

  /// The text of a literal item.
  constexpr std::string_view literal(const FormatItem& item) const {
    return literals.substr(item.text_offset, item.text_length);
  }
};

/// A format text parsed into a flat list of items in which groups are matched pairs.
struct CompiledFormat {
  std::vector<FormatItem> items;
  /// The texts of all literals, back to back. Not a std::string: clang cannot evaluate one of
  /// libstdc++'s while it compiles a literal format text.
  std::vector<char> literals;
  std::size_t restart = 0;  ///< Item where a walk with values left at the end resumes.

  /// The text of a literal item.
  std::string_view literal(const FormatItem& item) const { return view().literal(item); }
  /// The items as a view.
  FormatView view() const { return {items, {literals.data(), literals.size()}, restart}; }
};

namespace format_parsing {

inline constexpr char kEnd = '\0';

constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the item just read lets the next one follow without a comma.
enum class Separation { kListStart, kNeedsComma, kCommaOptional, kAfterComma };

class FormatParser {
 public:
  constexpr explicit FormatParser(std::string_view text) : text_(text) {}

  constexpr CompiledFormat parse() {
    if (peek() != '(') fail("does not begin with '('");
    ++position_;
    parse_group_body(0);
    // Whatever follows the closing parenthesis is not part of the format text.
    return std::move(format_);
  }

 private:
  // Not constexpr: a malformed literal stops the compilation where it is parsed.
  [[noreturn]] void fail(const std::string& reason) const {
    throw std::invalid_argument("format text \"" + std::string(text_) + "\" " + reason);
  }

  // The next character outside literals, blanks skipped; kEnd at the end of the text.
  constexpr char peek() {
    while (position_ < text_.size() && text_[position_] == ' ')
      ++position_;
    return position_ < text_.size() ? text_[position_] : kEnd;
  }

  constexpr char take() {
    const char c = upper(peek());
    if (c != kEnd) ++position_;
    return c;
  }

  constexpr void expect(char wanted, const char* reason) {
    if (take() != wanted) fail(reason);
  }

  constexpr std::int32_t parse_number(std::int32_t lowest) {
    if (!is_digit(peek())) fail("lacks a number");
    std::int32_t value = 0;
    while (is_digit(peek())) {
      value = value * 10 + (text_[position_++] - '0');
      if (value > kMaxFormatNumber) fail("has a number above the limit");
    }
    if (value < lowest) fail("has a number below " + std::to_string(lowest));
    return value;
  }

  constexpr void add(FormatItem item) {
    if (takes_folded_blanks(item.kind)) {
      while (!format_.items.empty() && format_.items.back().kind == FormatItemKind::kAdvance) {
        item.blanks_before += static_cast<std::uint64_t>(format_.items.back().count);
        ++item.folded_steps;
        format_.items.pop_back();
      }
    }
    format_.items.push_back(item);
  }

  static constexpr bool takes_folded_blanks(FormatItemKind kind) {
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
  constexpr void parse_group_body(int depth) {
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

  constexpr Separation parse_separated_item(Separation before, int depth) {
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

  constexpr void parse_item(int depth) {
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

  constexpr void parse_literal(char delimiter) {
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
  constexpr void parse_counted(int depth) {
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

  constexpr void parse_scaled_exponent(std::int32_t scale) {
    // The field a scale factor belongs to may follow it with or without a comma.
    if (peek() == ',') ++position_;
    expect('D', "has a scale factor not followed by a D field");
    parse_exponent(scale);
  }

  constexpr void parse_fixed() {
    const std::int32_t width = parse_number(1);
    expect('.', "lacks '.' in an F field");
    add({.kind = FormatItemKind::kFixedField, .width = width, .decimals = parse_number(0)});
  }

  constexpr void parse_exponent(std::int32_t scale) {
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

  constexpr void parse_group(int depth, std::int32_t count) {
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

}  // namespace format_parsing

/// Parses a format text; throws std::invalid_argument when it is malformed (and, evaluated
/// while the program is compiled, stops the compilation).
constexpr CompiledFormat compile_format(std::string_view text) {
  return format_parsing::FormatParser(text).parse();
}

/// A format text given as a literal, which can name its compiled form as a template argument.
template <std::size_t N>
struct FormatLiteral {
  char text[N];
  consteval FormatLiteral(const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      text[i] = literal[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

/// The compiled form of a literal format text, parsed while the program is compiled and held as
/// constant data.
template <FormatLiteral Text>
struct StaticFormat {
  static constexpr std::size_t kItemCount = compile_format(Text.view()).items.size();
  static constexpr std::size_t kLiteralLength = compile_format(Text.view()).literals.size();
  static constexpr auto kItems = [] {
    const CompiledFormat format = compile_format(Text.view());
    std::array<FormatItem, kItemCount> items{};
    for (std::size_t i = 0; i < kItemCount; ++i)
      items[i] = format.items[i];
    return items;
  }();
  static constexpr auto kLiterals = [] {
    const CompiledFormat format = compile_format(Text.view());
    std::array<char, kLiteralLength + 1> literals{};
    for (std::size_t i = 0; i < kLiteralLength; ++i)
      literals[i] = format.literals[i];
    return literals;
  }();
  static constexpr std::size_t kRestart = compile_format(Text.view()).restart;
};

/// The compiled form of the literal format text `Text`, without parsing or storage at run time.
template <FormatLiteral Text>
constexpr FormatView static_format() {
  using Format = StaticFormat<Text>;
  return {Format::kItems, {Format::kLiterals.data(), Format::kLiteralLength}, Format::kRestart};
}

/// The compiled form of `text`, parsed at most once per thread while it stays cached.
std::shared_ptr<const CompiledFormat> cached_format(std::string_view text);

}  // namespace tavolen
