#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog.h"

namespace tavolen {

/// An edit box of the form with the key that edits it: the first letter of its label.
struct Field {
  int id = 0;         ///< control id
  std::string label;  ///< the static text before it, mnemonic mark removed
  std::string key;    ///< command word that edits it
};

/// The field a command line edits and the text it gives ("i NAME": everything after the one
/// blank that follows the key, leading blanks kept); no text when the key stands alone.
struct FieldEdit {
  const Field* field = nullptr;     ///< the field named
  std::optional<std::string> text;  ///< its new text
};

/// A control text without its mnemonic marks ("&File" is "File").
std::string plain_text(std::string_view text);
/// Whether the control is a push button, default or not.
bool is_push_button(const ControlTemplate& control);
/// The control with this id; null when the dialog has none.
const ControlTemplate* control_of(const Dialog& dialog, int control_id);
/// The id of the dialog's default push button; OK when it has none.
int default_button_of(const Dialog& dialog);
/// The edit boxes of the dialog with their labels and keys.
std::vector<Field> fields_of(const Dialog& dialog);
/// Draws the dialog as a form: caption, groups, fields, buttons and the keys that work them.
void draw_form(std::ostream& out, const Dialog& dialog);
/// The field edit a command line asks for; nothing when its first word names no field.
std::optional<FieldEdit> field_edit_of(const std::vector<Field>& fields, std::string_view line);
/// Sets the field's text; a locked field still delivers its text but refuses the change, and a
/// text longer than the field's limit is refused with a line that says so.
void edit_field(std::ostream& out, Dialog& dialog, const Field& field, std::string_view text);
/// The whole word as a decimal integer; nothing when it is not one.
std::optional<int> number_of(const std::string& word);

}  // namespace tavolen
