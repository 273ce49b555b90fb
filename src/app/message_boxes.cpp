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

}  // namespace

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
