/*
 * Turns the status and place of a failed read into one message: the fault with the name of the
 * item, then what was found instead. read_failure_text() joins the two halves, each worded from
 * the same status, and read_error_place() puts file, line and column in front.
 */
#include "textio/read_failure.h"

namespace tavolen {
namespace {

std::string_view kind_text(ReadKind kind) {
  switch (kind) {
    case ReadKind::kInteger:
      return "an integer";
    case ReadKind::kReal:
      return "a real";
    case ReadKind::kText:
      break;
  }
  return "a text";
}

// The token in quotes, cut where a line would grow too long; a quoted text already has its own.
// Control characters show as '?', so that no byte of the file can act on the terminal.
std::string quoted_token(std::string_view token) {
  constexpr std::size_t kShown = 40;
  std::string shown(token.substr(0, kShown));
  for (char& c : shown) {
    // Without the cast, bytes from 0x80 up, as in UTF-8 letters, would be negative where char is
    // signed and turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
  }
  // Tests the whole token, since shown is already cut: 45 characters give the first 40 and the
  // dots.
  if (token.size() > kShown) shown += "...";
  if (token.starts_with('\'') || token.starts_with('"')) return shown;
  return "'" + shown + "'";
}

// What went wrong, without the found part.
std::string read_fault(int status, const ReadPlace& place, std::string_view item) {
  const std::string for_item = " for " + std::string(item);
  // Comes before the switch because the fault lies in the count, so naming the kind expected for
  // the item would mislead.
  if (place.in_repeat_count) {
    return status == kReadIntegerOverflow ? "repeat count out of range" + for_item
                                          : "bad repeat count" + for_item;
  }
  switch (status) {
    case kReadIntegerOverflow:
      return "integer out of range" + for_item;
    case kReadRealOverflow:
      return "real out of range" + for_item;
    case kReadBadBaseSyntax:
      return "more than one '#' in an integer" + for_item;
    case kReadBadBase:
      return "base outside 2 to 36" + for_item;
    case kReadFailed:
      return "value longer than " + std::to_string(kMaxUnquotedValue) + " characters" + for_item;
    case kReadZeroRepeat:
      return "repeat count of zero" + for_item;
    case kReadNestedRepeat:
      return "second repeat count" + for_item;
    case kReadEndOfFile:
    case kReadInvalidInteger:
    case kReadInvalidReal:
    case kReadTextForNumber:
      return "expected " + std::string(kind_text(place.kind)) + for_item;
    default:
      return "unreadable value" + for_item;
  }
}

std::string found_text(int status, std::string_view token) {
  if (status == kReadEndOfFile) return "the end of the file";
  if (status != kReadTextForNumber) return quoted_token(token);
  // The first quote or parenthesis decides, wherever it stands: 3*(1,2) is a pair, while '(a' is a
  // quoted text because its quote comes first. A token with none of them also counts as quoted
  // text.
  const std::size_t mark = token.find_first_of("'\"(");
  const bool pair = mark != std::string_view::npos && token[mark] == '(';
  return (pair ? "the pair " : "the quoted text ") + quoted_token(token);
}

}  // namespace

std::string read_failure_text(int status, const ReadPlace& place, std::string_view item) {
  return read_fault(status, place, item) + ", found " + found_text(status, place.token);
}

std::string read_error_place(std::string_view file_name, int status, const ReadPlace& place,
                             std::string_view item) {
  return std::string(file_name) + ":" + std::to_string(place.line) + ":" +
         std::to_string(place.column) + ": " + read_failure_text(status, place, item);
}

}  // namespace tavolen
