/*
 * Builds the classic input text of a model in one string, line by line, with texts converted to
 * Windows-1252 and numbers written so that they read back unchanged.
 */
#include "outputs/classic_input.h"

#include <charconv>

#include "huckel/run_data.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

void append_number(std::string& out, double value) {
  char digits[32];
  // The shortest digits that give the same double again, at most 24 characters. Since -0.0 == 0.0,
  // a negative zero is written as "0".
  const auto result = std::to_chars(digits, digits + sizeof digits, value == 0.0 ? 0.0 : value);
  out.append(digits, result.ptr);
}

}  // namespace

std::string classic_input_text(const HuckelModel& model) {
  std::string title = cp1252_from_utf8(model.title);
  // Cut after the conversion, when a character is one byte, and before quotes are doubled.
  if (title.size() > kNameLength) title.resize(kNameLength);
  std::string out = "'";
  for (const char c : title) {
    if (c == '\'') out += '\'';  // a quote inside a quoted text is doubled
    out += (c == '\n' || c == '\r') ? ' ' : c;
  }
  out += "'\n";
  const int n = model.matrix.order;
  out += std::to_string(n);
  if (!model.atoms.empty()) {
    out += "    atoms:";
    for (const PiAtom& atom : model.atoms) {
      out += ' ';
      out += cp1252_from_utf8(atom.type.empty() ? "X" : atom.type);
      if (atom.structure_atom != 0) out += std::to_string(atom.structure_atom);
    }
  }
  out += '\n';
  out += std::to_string(model.electrons) + '\n';
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (j > 1) out += ' ';
      append_number(out, model.matrix(i, j));
    }
    out += '\n';
  }
  out += "0\n";
  return out;
}

}  // namespace tavolen
