#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

namespace tavolen {

// FREEREAD: historical routine name (docs/ARCHITECTURE.md, "Names in the code").

/// Status codes of a free-form read.
enum ReadStatus : int {
  kReadOk = 0,
  kReadEndOfFile = -1,
  kReadIntegerOverflow = 6100,
  kReadInvalidInteger = 6101,
  kReadRealOverflow = 6102,
  kReadInvalidReal = 6103,
  kReadBadBaseSyntax = 6302,  ///< a second '#' in a b#digits integer
  kReadBadBase = 6303,        ///< a base outside 2 to 36
  kReadFailed = 6500,         ///< the file could not be read (also: a value too long to hold)
  kReadZeroRepeat = 6502,
  kReadNestedRepeat = 6503,
  kReadTextForNumber = 6504,  ///< a quoted text or parenthesised pair for a number
};

/// Longest value without quotes that a read can hold.
inline constexpr std::size_t kMaxUnquotedValue = 520;

/// The input file held in memory as Windows-1252 bytes, read forward line by line.
struct InputFile {
  std::string bytes;
  std::size_t position = 0;  ///< always at the start of a line between reads
};

/// An item a read gives a value to: an integer, a real, or a fixed-length text.
using ReadItem = std::variant<std::int32_t*, double*, std::span<char>>;

/// What an item of a read takes.
enum class ReadKind { kInteger, kReal, kText };

/// Where a read failed, to point the user at it. Filled only when a read fails.
struct ReadPlace {
  std::size_t line = 0;    ///< line of the offending value, counted from 1
  std::size_t column = 0;  ///< its first character in that line, counted from 1
  std::string token;       ///< the value as it stands in the file; empty at the end of file
  std::size_t item = 0;    ///< index of the item it was for
  ReadKind kind = ReadKind::kInteger;  ///< what that item takes
  bool in_repeat_count = false;        ///< the fault is in the r of an r*value
};

/// Reads one value per item, free-form, from the current line on; leaves the file at the start of
/// the line after the one where it stopped. Items without a value (null values, a slash) keep
/// what they held. On a failure `place`, when given, says where and on what.
int FREEREAD(InputFile& file, std::span<const ReadItem> items, ReadPlace* place = nullptr);

/// FREEREAD of a square matrix given row by row into `values` (order × order entries, stored by
/// columns): the same status, values, place and next line as one item per entry in row order. Plain
/// decimals between blanks and line ends, the way matrices are written, go straight into place.
int read_matrix_by_rows(InputFile& file, std::span<double> values, std::size_t order,
                        ReadPlace* place = nullptr);

}  // namespace tavolen
