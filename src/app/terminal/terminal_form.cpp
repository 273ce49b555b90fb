/*
 * Shows a dialog as text and turns typed lines into edits of its fields. fields_of derives the
 * edit boxes, their labels and their keys from the order of the controls; draw_form prints that
 * list and field_edit_of looks a typed key up in one, so both must work from the same dialog for
 * the keys to match. A FieldEdit points into the list it was found in, which has to outlive it.
 * Text reaches the dialog through edit_field, which first checks that the field is enabled and the
 * text fits.
 */
#include "app/terminal/terminal_form.h"

#include <algorithm>
#include <charconv>

#include "app/file_dialog.h"
#include "app/terminal/terminal_text.h"
#include "textio/blanks.h"

namespace tavolen {
namespace {

// "&File" shows as "[F]ile": the mnemonic letter marked; "&&" is one ampersand.
std::string mnemonic_text(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '&' at the very end has no letter to mark and shows as itself, which also keeps the ++i
    // below inside the text.
    if (text[i] != '&' || i + 1 == text.size()) {
      shown += text[i];
    } else if (text[++i] == '&') {
      shown += '&';
    } else {
      shown += '[';
      shown += text[i];
      shown += ']';
    }
  }
  return terminal_text(shown);
}

// "Input:" names its field as "Input".
std::string field_name(const std::string& label) {
  // Removes one colon at most, and only at the end.
  return terminal_text(label.ends_with(':') ? label.substr(0, label.size() - 1) : label);
}

// `fields` holds just the fields before the one being named, so the first to claim a letter keeps
// it and a later one stays with its number.
bool key_taken(const std::vector<Field>& fields, const std::string& key) {
  // "c" and "l" already press Cancel and the lock button.
  return key == "c" || key == "l" ||
         std::ranges::any_of(fields, [&](const Field& f) { return f.key == key; });
}

std::string_view disabled_mark(const Dialog& dialog, int control_id) {
  return dialog.enabled(control_id) ? "" : "  (disabled)";
}

std::string button_text(const Dialog& dialog, const ControlTemplate& control) {
  const bool preselected = control.kind == ControlKind::kDefaultPushButton;
  std::string text(1, preselected ? '<' : '[');
  text.append(mnemonic_text(dialog.text(control.id)));
  text.push_back(preselected ? '>' : ']');
  return text.append(disabled_mark(dialog, control.id));
}

// Measured on the converted text, as draw_field pads it: "Input:" and "Output:" give 7, so the
// first gets one blank more.
std::size_t label_width(const std::vector<Field>& fields) {
  std::size_t width = 0;
  for (const Field& field : fields)
    width = std::max(width, terminal_text(field.label).size());
  return width;
}

void draw_field(std::ostream& out, const Dialog& dialog, const Field& field, std::size_t width) {
  std::string label = terminal_text(field.label);
  // The max keeps resize from cutting a label that is longer than `width`.
  label.resize(std::max(width, label.size()), ' ');
  out << "    " << label << " [" << terminal_text(dialog.text(field.id)) << ']'
      << disabled_mark(dialog, field.id) << '\n';
}

// The three known buttons have a word or letter, others their number: a default button with id 105
// gives "Enter or 105".
std::string button_keys(const ControlTemplate& control) {
  std::string keys = control.kind == ControlKind::kDefaultPushButton ? "Enter or " : "";
  if (control.id == kButtonOk) return keys + "ok";
  if (control.id == kButtonCancel) return keys + "c";
  if (control.id == kLockButton) return keys + "l";
  return keys + std::to_string(control.id);
}

void draw_keys(std::ostream& out, const Dialog& dialog, const std::vector<Field>& fields) {
  out << "Keys:";
  for (const Field& field : fields)
    out << "  " << field.key << " NAME = " << field_name(field.label);
  for (const ControlTemplate& control : dialog.layout().controls) {
    if (!is_push_button(control)) continue;
    out << "  " << button_keys(control) << " = "
        << terminal_text(plain_text(dialog.text(control.id)));
  }
  out << "  ESC = close\n";
}

// An empty row writes nothing, so controls that follow each other without buttons between them get
// no blank line.
void flush_buttons(std::ostream& out, std::string& row) {
  if (!row.empty()) out << "   " << row << '\n';
  row.clear();
}

}  // namespace

std::string plain_text(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips the mark and copies the character after it: "&File" gives "File" and "&&" gives "&". A
    // final '&' is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

bool is_push_button(const ControlTemplate& control) {
  return control.kind == ControlKind::kPushButton ||
         control.kind == ControlKind::kDefaultPushButton;
}

const ControlTemplate* control_of(const Dialog& dialog, int control_id) {
  for (const ControlTemplate& control : dialog.layout().controls) {
    if (control.id == control_id) return &control;
  }
  return nullptr;
}

// Falls back to OK when the template marks no button as default.
int default_button_of(const Dialog& dialog) {
  for (const ControlTemplate& control : dialog.layout().controls) {
    if (control.kind == ControlKind::kDefaultPushButton) return control.id;
  }
  return kButtonOk;
}

std::vector<Field> fields_of(const Dialog& dialog) {
  const std::vector<ControlTemplate>& controls = dialog.layout().controls;
  std::vector<Field> fields;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind != ControlKind::kEditBox) continue;
    Field field{controls[i].id, "", std::to_string(controls[i].id)};
    // Only the control directly before the edit box can label it, so the order in the template
    // matters; without a static text there the label stays empty and the key is the id.
    if (i > 0 && controls[i - 1].kind == ControlKind::kStaticText) {
      field.label = plain_text(dialog.text(controls[i - 1].id));
    }
    const std::string letter = lowercase(field.label.substr(0, 1));
    // The first letter replaces the number as key if it is a plain a to z and still free. After
    // "Input:" has taken "i", a field "Index:" keeps its id; so does one that starts with an
    // accented letter, or with "c" or "l".
    if (!letter.empty() && letter[0] >= 'a' && letter[0] <= 'z' && !key_taken(fields, letter)) {
      field.key = letter;
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

void draw_form(std::ostream& out, const Dialog& dialog) {
  const std::vector<Field> fields = fields_of(dialog);
  const std::size_t width = label_width(fields);
  out << "\n== " << terminal_text(dialog.layout().caption) << " ==\n";
  std::string buttons;  // consecutive push buttons share a row
  for (const ControlTemplate& control : dialog.layout().controls) {
    if (is_push_button(control)) {
      buttons.push_back(' ');
      buttons.append(button_text(dialog, control));
      continue;
    }
    flush_buttons(out, buttons);
    if (control.kind == ControlKind::kGroupBox) {
      out << "  --- " << mnemonic_text(dialog.text(control.id)) << " ---"
          << disabled_mark(dialog, control.id) << '\n';
    } else if (control.kind == ControlKind::kEditBox) {
      // The search cannot miss: `fields` was built from the edit boxes of this same layout, so the
      // result is used without a check.
      draw_field(out, dialog, *std::ranges::find(fields, control.id, &Field::id), width);
    }
    // A static text shows as the label of the edit box after it.
  }
  // Buttons that close the layout have no control after them to write their row.
  flush_buttons(out, buttons);
  draw_keys(out, dialog, fields);
}

std::optional<FieldEdit> field_edit_of(const std::vector<Field>& fields, std::string_view line) {
  // Only the left end is trimmed, because blanks at the right may belong to the new text.
  line = trimmed(line, Ends::kLeft, kBlanksAndTabs);
  // Without a blank, find gives npos and the min turns it into the line's length. "i my file.dat"
  // splits at 1 into the key "i" and the text "my file.dat", whose own blank is kept.
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string key = lowercase(std::string(line.substr(0, end)));
  for (const Field& field : fields) {
    // The id works even for a field that has a letter.
    if (key != field.key && key != std::to_string(field.id)) continue;
    // A key alone carries no text, which differs from "i " with a blank after it: that one carries
    // an empty text.
    if (end == line.size()) return FieldEdit{&field, std::nullopt};
    return FieldEdit{&field, std::string(line.substr(end + 1))};
  }
  return std::nullopt;
}

void edit_field(std::ostream& out, Dialog& dialog, const Field& field, std::string_view text) {
  // The length is judged only for an enabled field, so a disabled one gets the message at the end
  // however long the text is.
  if (dialog.enabled(field.id) && !dialog.fits(field.id, text)) {
    out << "The text for " << field_name(field.label) << " is longer than "
        << dialog.text_limit(field.id) << " bytes; the field keeps its text.\n";
    return;
  }
  if (dialog.enabled(field.id)) {
    dialog.set_text(field.id, text);
    return;
  }
  out << "The field " << field_name(field.label) << " is disabled and cannot be edited.\n";
}

std::optional<int> number_of(const std::string& word) {
  int value = 0;
  const char* last = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), last, value);
  // The whole word must be a number that fits an int: "12" gives 12, while "12a", "+5", an empty
  // word and 99999999999 give nothing.
  if (word.empty() || ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

}  // namespace tavolen
