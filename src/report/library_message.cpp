/*
 * Formats numerical library messages as starred error lines and wraps long texts at blanks. The
 * number, if the message carries one, is put into the text before wrapping, so its digits count
 * towards the line length. Notes and alerts are dropped without output; the other types produce an
 * empty record, a headed first line and as many continuation lines as the text needs.
 */
#include "report/library_message.h"

#include <array>
#include <string>

#include "textio/blanks.h"

namespace tavolen {
namespace {

// Line budget of the first message line, less the piece " <code> from <operation>".
constexpr std::size_t kFirstLineBudget = 53;
// Text carried by each continuation line, counted from the blank it broke at.
constexpr std::size_t kContinuationWidth = 64;
constexpr std::string_view kContinuationPrefix = " ***          ";

std::string_view type_name(MessageType type) {
  static constexpr std::array<std::string_view, 5> kNames = {"NOTE    ", "ALERT   ", "WARNING ",
                                                             "FATAL   ", "TERMINAL"};
  return kNames[static_cast<std::size_t>(type) - 1];
}

// The last blank at an index in [from, limit], or npos.
std::size_t last_blank_in(std::string_view text, std::size_t from, std::size_t limit) {
  // Searches downward with both ends included. The text must not be empty, since size() - 1 would
  // wrap around; the caller has already returned for short texts.
  for (std::size_t i = std::min(limit, text.size() - 1) + 1; i-- > from;) {
    if (text[i] == ' ') return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string library_real_text(double value) {
  TextVariable field(24);
  FORMATWRITE(field, "(1PD24.15)", {value});
  return std::string(trimmed(field.text(), Ends::kLeft));
}

std::string library_message_text(const LibraryMessage& message) {
  std::string text = message.text;
  const std::size_t at = text.find(kRealPlaceholder);
  // Only the first placeholder is replaced. Without a value it stays in the text, and without a
  // placeholder the value is ignored.
  if (message.value && at != std::string::npos)
    text.replace(at, kRealPlaceholder.size(), library_real_text(*message.value));
  return text;
}

void write_library_messages(Destination& window, const LibraryMessages& messages) {
  for (const LibraryMessage& message : messages)
    write_library_message(window, message);
}

void write_library_message(Destination& window, const LibraryMessage& message) {
  if (message.type == MessageType::kNote || message.type == MessageType::kAlert) return;
  const std::string full_text = library_message_text(message);
  const std::string_view text = full_text;
  std::string code_piece(" ");
  code_piece.append(std::to_string(message.code)).append(" from ").append(message.operation);
  // A code piece of 13 characters leaves 40 for the text. The minimum of 1 keeps the subtraction
  // from wrapping and lets the first line take at least one character.
  const std::size_t first_limit =
      code_piece.size() < kFirstLineBudget ? kFirstLineBudget - code_piece.size() : 1;

  FREEWRITE(window);
  std::string line(" *** ");
  line.append(type_name(message.type)).append(" ERROR").append(code_piece).append(".  ");
  if (text.size() <= first_limit) {
    window.put_record(line.append(text));
    return;
  }
  // `brk` is the blank a line broke at; a word too long for a line is cut without one.
  std::size_t brk = last_blank_in(text, 1, first_limit - 1);
  std::size_t next = brk + 1;
  // With no blank found, brk + 1 has wrapped to 0, so both positions are reset to the cut. Having
  // next equal to brk also tells the loop that no blank was consumed here.
  if (brk == std::string_view::npos) brk = next = first_limit;
  window.put_record(line.append(text.substr(0, brk)));

  while (next < text.size()) {
    // Drops one further blank after a break, so that a double space does not indent the
    // continuation.
    if (next == brk + 1 && text[next] == ' ') ++next;
    std::size_t end = text.size();
    std::size_t after = end;
    if (text.size() - (brk + 1) > kContinuationWidth) {
      // With brk at 35 the search covers 37 to 99; a blank at 95 ends the line there and the next
      // starts at 96, while no blank means a cut at 100. Starting beyond next ensures that the
      // line carries at least one character and the loop advances.
      const std::size_t blank = last_blank_in(text, next + 1, brk + kContinuationWidth);
      end = blank == std::string_view::npos ? brk + 1 + kContinuationWidth : blank;
      after = blank == std::string_view::npos ? end : blank + 1;
      brk = blank == std::string_view::npos ? end - 1 : blank;
    }
    std::string continuation(kContinuationPrefix);
    // Skipping a final blank can leave nothing to append; the record then holds the prefix alone.
    if (next < end) continuation.append(text.substr(next, end - next));
    window.put_record(continuation);
    next = after;
  }
}

}  // namespace tavolen
