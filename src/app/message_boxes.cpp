/*
 * Builds the texts of the run's message boxes and hands them to the Platform, which shows them.
 * Numbers pass through the layout engine into a text variable of fixed length and are trimmed
 * where the box needs it. RIOERR, MHERR and refuse_input throw RunStop once their box is answered,
 * so nothing after a call to them runs, while ABOUT and TESTMESSAGE return. The one-line place of
 * a read error is composed apart, by read_error_place, and reaches RIOERR ready made.
 */
#include "app/message_boxes.h"

#include <string_view>

#include "textio/blanks.h"
#include "textio/layout.h"

namespace tavolen {
namespace {

// Box texts are Windows-1252; a carriage return starts a new line.
constexpr std::string_view kAboutText =
    " Programa TAVOLEN \r"
    " Programa para calculos de OM con el \r"
    " m\xE9todo de H\xFC"
    "ckel simple \r"
    " Version 3.1.0. 6/3/1999    \r"
    " Ostrevan \r"
    " Kelmaro \r"
    " Velmora ";
// The literal is split after \xFC because a hex escape takes in all hex digits that follow, and
// the "c" of "ckel" is one.
constexpr std::string_view kSymmetryText =
    " Programa TAVOLEN \r"
    " La matriz de H\xFC"
    "ckel no es sim\xE9trica ";
constexpr std::string_view kSymmetryCaption =
    "Error: Matriz H\xFC"
    "ckel";

// The field as it stands in a text variable, cut after its last non-blank character.
std::string field_text(std::string_view format, const Value& value, std::size_t length) {
  TextVariable variable(length);
  FORMATWRITE(variable, format, {value});
  // Only the right end is trimmed: "(1x,i2,1x)" with 1 gives two blanks and "1", and those blanks
  // part the number from the words before it.
  return std::string(trimmed(variable.text(), Ends::kRight));
}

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
    // Where char is signed, a Windows-1252 letter such as \xE9 is negative and would pass for a
    // control character without the cast.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
  }
  // The test is on the whole token, since `shown` is at most 40 long: 45 characters show as 40 and
  // the dots.
  if (token.size() > kShown) shown += "...";
  if (token.starts_with('\'') || token.starts_with('"')) return shown;
  return "'" + shown + "'";
}

// What went wrong, without the found part.
std::string read_fault(int status, const ReadPlace& place, std::string_view item) {
  const std::string for_item = " for " + std::string(item);
  // Tested before the status, because an overflow or a bad digit here belongs to the count and not
  // to the value of place.kind.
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
      return "read error " + std::to_string(status) + for_item;
  }
}

std::string found_text(int status, std::string_view token) {
  if (status == kReadEndOfFile) return "the end of the file";
  if (status != kReadTextForNumber) return quoted_token(token);
  // The first of these characters decides: (1,2) is a pair, but '(a)' is a quoted text because its
  // quote comes before the bracket.
  const std::size_t mark = token.find_first_of("'\"(");
  const bool pair = mark != std::string_view::npos && token[mark] == '(';
  return (pair ? "the pair " : "the quoted text ") + quoted_token(token);
}

}  // namespace

std::string read_error_place(std::string_view file_name, int status, const ReadPlace& place,
                             std::string_view item) {
  return std::string(file_name) + ":" + std::to_string(place.line) + ":" +
         std::to_string(place.column) + ": " + read_fault(status, place, item) + ", found " +
         found_text(status, place.token);
}

std::string integer_text(std::int32_t value) {
  // Eleven characters hold the longest value, -2147483648; 42 comes out behind nine blanks, which
  // the left trim removes.
  return std::string(trimmed(field_text("(I11)", value, 11), Ends::kLeft));
}

void ABOUT(Platform& platform) {
  platform.message_box(kAboutText, "About", kBoxIconInformation);
}

void TESTMESSAGE(Platform& platform, std::int32_t TestFlag, double PerformanceIndex) {
  const std::string flag = field_text("(1x,i2,1x)", TestFlag, 12);
  // This format fills the variable exactly: one blank, ten characters of number, one blank.
  const std::string index = field_text("(1x,D10.5,1x)", PerformanceIndex, 12);
  const std::string text = " TEST autovalores y autovectores ' Test =" + flag +
                           "  EVSCF Performance index = " + index + " ";
  platform.message_box(text, "Eigenvector Test", kBoxIconInformation);
}

void RIOERR(Platform& platform, int status, const FixedText& file_name, std::string_view place) {
  TextVariable code(5);
  FORMATWRITE(code, "(1x,i2,1x)", {static_cast<std::int32_t>(status)});
  // The code is used untrimmed, so the blanks of its format separate it from the words on both
  // sides.
  const std::string text = "Error lectura" + code.text() + "en el fichero " +
                           std::string(file_name.data(), file_name.size()) + " ";
  platform.message_box(text, "Error lectura escritura", kBoxIconInformation);
  // Must come before the throw, which ends the run; an empty place, the default, shows the box
  // alone.
  if (!place.empty()) platform.show_read_error_place(place);
  throw RunStop{};
}

void MHERR(Platform& platform) {
  platform.message_box(kSymmetryText, kSymmetryCaption, kBoxIconError);
  throw RunStop{};
}

void refuse_input(Platform& platform, const std::string& reason) {
  platform.message_box(" Programa TAVOLEN \r " + reason + " ", kInputErrorCaption, kBoxIconError);
  throw RunStop{};
}

}  // namespace tavolen
