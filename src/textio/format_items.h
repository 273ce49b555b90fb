#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

/// A format text parsed into a flat list of items in which groups are matched pairs.
struct CompiledFormat {
  std::vector<FormatItem> items;
  std::string literals;     ///< The texts of all literals, back to back.
  std::size_t restart = 0;  ///< Item where a walk with values left at the end resumes.

  /// The text of a literal item.
  std::string_view literal(const FormatItem& item) const {
    return std::string_view(literals).substr(item.text_offset, item.text_length);
  }
};

/// Parses a format text; throws std::invalid_argument when it is malformed.
CompiledFormat compile_format(std::string_view text);

/// The compiled form of `text`, parsed at most once per thread while it stays cached.
std::shared_ptr<const CompiledFormat> cached_format(std::string_view text);

}  // namespace tavolen
