#include "app/terminal/terminal_frontend.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "app/command_runner.h"
#include "app/file_dialog.h"
#include "app/resources.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

// A line holding only the escape character: the Escape key followed by Enter.
constexpr std::string_view kEscapeLine = "\x1b";

constexpr std::string_view kNoFileText = "A File Must be Selected\r\rTerminate Program?";
constexpr std::string_view kNoFileCaption = "File Open Error";

struct BoxButton {
  int code;
  std::string_view label;
  std::vector<std::string_view> words;  // answers that press it; the first is its key
};

const BoxButton kOk{kButtonOk, "OK", {"o", "ok"}};
const BoxButton kCancel{kButtonCancel, "Cancel", {"c", "cancel"}};
const BoxButton kYes{kButtonYes, "Yes", {"y", "yes", "s", "si", "s\xC3\xAD"}};
const BoxButton kNo{kButtonNo, "No", {"n", "no"}};

// Length of a well-formed UTF-8 sequence of two or more bytes at text[i], else 0.
std::size_t utf8_sequence_at(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// --- Message boxes ---

std::vector<BoxButton> buttons_of(int flags) {
  switch (flags & 0xF) {
    case kBoxYesNoCancel:
      return {kYes, kNo, kCancel};
    case kBoxYesNo:
      return {kYes, kNo};
    default:
      return {kOk};
  }
}

std::size_t preselected_of(int flags, std::size_t button_count) {
  return std::min<std::size_t>(static_cast<std::size_t>((flags >> 8) & 0xF), button_count - 1);
}

std::string_view icon_of(int flags) {
  switch (flags & 0xF0) {
    case kBoxIconError:
      return "error";
    case kBoxIconQuestion:
      return "question";
    case kBoxIconWarning:
      return "warning";
    case kBoxIconInformation:
      return "information";
    default:
      return {};
  }
}

const BoxButton* button_with(const std::vector<BoxButton>& buttons, int code) {
  for (const BoxButton& button : buttons) {
    if (button.code == code) return &button;
  }
  return nullptr;
}

std::string_view label_of(int code) {
  for (const BoxButton* button : {&kOk, &kCancel, &kYes, &kNo}) {
    if (button->code == code) return button->label;
  }
  return "?";
}

// Escape answers as the close box does: Cancel, or OK in a box without Cancel; a box of Yes and
// No alone has no such answer.
std::optional<int> escape_answer(const std::vector<BoxButton>& buttons) {
  for (int code : {kButtonCancel, kButtonOk}) {
    if (button_with(buttons, code) != nullptr) return code;
  }
  return std::nullopt;
}

std::optional<int> answer_of(std::string_view line, const std::vector<BoxButton>& buttons,
                             std::size_t preselected) {
  if (line == kEscapeLine) return escape_answer(buttons);
  const std::string word = lowercase(trimmed(line));
  if (word.empty()) return buttons[preselected].code;
  if (word == "esc" || word == "escape") return escape_answer(buttons);
  for (const BoxButton& button : buttons) {
    if (std::ranges::find(button.words, word) != button.words.end()) return button.code;
  }
  return std::nullopt;
}

// The answer a closed input gives: what Escape or the close box would, else No.
int closed_answer_of(int flags) {
  return escape_answer(buttons_of(flags)).value_or(kButtonNo);
}

void draw_box(std::ostream& out, std::string_view text, std::string_view caption, int flags) {
  out << "\n== " << terminal_text(caption) << " ==";
  if (const std::string_view icon = icon_of(flags); !icon.empty()) out << "  (" << icon << ')';
  out << '\n';
  for (std::string_view line : box_lines(text))
    out << "  | " << terminal_text(line) << '\n';
  const std::vector<BoxButton> buttons = buttons_of(flags);
  const std::size_t preselected = preselected_of(flags, buttons.size());
  out << ' ';
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string_view label = buttons[i].label;
    out << ' ' << (i == preselected ? '<' : '[') << label << (i == preselected ? '>' : ']');
  }
  out << '\n';
}

std::string answer_prompt(int flags) {
  const std::vector<BoxButton> buttons = buttons_of(flags);
  std::string prompt = "Answer (";
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) prompt += ", ";
    prompt += std::string(buttons[i].words[0]) + " = " + std::string(buttons[i].label);
  }
  prompt += "; Enter = " + std::string(buttons[preselected_of(flags, buttons.size())].label);
  if (const std::optional<int> escape = escape_answer(buttons)) {
    prompt += "; ESC = " + std::string(label_of(*escape));
  }
  return prompt + "): ";
}

// --- The dialog as a form ---

// "&File" shows as "[F]ile": the mnemonic letter marked; "&&" is one ampersand.
std::string mnemonic_text(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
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

std::string plain_text(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

// "Input:" names its field as "Input".
std::string field_name(const std::string& label) {
  return terminal_text(label.ends_with(':') ? label.substr(0, label.size() - 1) : label);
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

int default_button_of(const Dialog& dialog) {
  for (const ControlTemplate& control : dialog.layout().controls) {
    if (control.kind == ControlKind::kDefaultPushButton) return control.id;
  }
  return kButtonOk;
}

// An edit box of the form with the key that edits it: the first letter of its label.
struct Field {
  int id = 0;
  std::string label;
  std::string key;
};

bool key_taken(const std::vector<Field>& fields, const std::string& key) {
  // "c" and "l" already press Cancel and the lock button.
  return key == "c" || key == "l" ||
         std::ranges::any_of(fields, [&](const Field& f) { return f.key == key; });
}

std::vector<Field> fields_of(const Dialog& dialog) {
  const std::vector<ControlTemplate>& controls = dialog.layout().controls;
  std::vector<Field> fields;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].kind != ControlKind::kEditBox) continue;
    Field field{controls[i].id, "", std::to_string(controls[i].id)};
    if (i > 0 && controls[i - 1].kind == ControlKind::kStaticText) {
      field.label = plain_text(dialog.text(controls[i - 1].id));
    }
    const std::string letter = lowercase(field.label.substr(0, 1));
    if (!letter.empty() && letter[0] >= 'a' && letter[0] <= 'z' && !key_taken(fields, letter)) {
      field.key = letter;
    }
    fields.push_back(std::move(field));
  }
  return fields;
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

std::size_t label_width(const std::vector<Field>& fields) {
  std::size_t width = 0;
  for (const Field& field : fields)
    width = std::max(width, terminal_text(field.label).size());
  return width;
}

void draw_field(std::ostream& out, const Dialog& dialog, const Field& field, std::size_t width) {
  std::string label = terminal_text(field.label);
  label.resize(std::max(width, label.size()), ' ');
  out << "    " << label << " [" << terminal_text(dialog.text(field.id)) << ']'
      << disabled_mark(dialog, field.id) << '\n';
}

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

void flush_buttons(std::ostream& out, std::string& row) {
  if (!row.empty()) out << "   " << row << '\n';
  row.clear();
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
      draw_field(out, dialog, *std::ranges::find(fields, control.id, &Field::id), width);
    }
    // A static text shows as the label of the edit box after it.
  }
  flush_buttons(out, buttons);
  draw_keys(out, dialog, fields);
}

// The field a command line edits and the text it gives ("i NAME": everything after the one
// blank that follows the key, leading blanks kept); no text when the key stands alone.
struct FieldEdit {
  const Field* field = nullptr;
  std::optional<std::string> text;
};

std::optional<FieldEdit> field_edit_of(const std::vector<Field>& fields, std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string key = lowercase(std::string(line.substr(0, end)));
  for (const Field& field : fields) {
    if (key != field.key && key != std::to_string(field.id)) continue;
    if (end == line.size()) return FieldEdit{&field, std::nullopt};
    return FieldEdit{&field, std::string(line.substr(end + 1))};
  }
  return std::nullopt;
}

// Locked fields still deliver their text but refuse changes.
void edit_field(std::ostream& out, Dialog& dialog, const Field& field, std::string_view text) {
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
  if (word.empty() || ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

}  // namespace

std::string terminal_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_at(text, i);
    if (length > 0) {
      shown.append(text.substr(i, length));
      i += length;
    } else {
      shown += utf8_from_cp1252(text.substr(i++, 1));
    }
  }
  return shown;
}

TerminalPlatform::TerminalPlatform(std::istream& in, std::ostream& out,
                                   std::vector<std::string> arguments, bool echo_input)
    : in_(in), out_(out), arguments_(std::move(arguments)), echo_input_(echo_input) {}

std::optional<std::string> TerminalPlatform::read_line(std::string_view prompt) {
  if (closed_) return std::nullopt;
  out_ << prompt << std::flush;
  std::string line;
  if (!std::getline(in_, line)) {
    closed_ = true;
    out_ << '\n';  // the prompt's line is left open
    return std::nullopt;
  }
  if (line.ends_with('\r')) line.pop_back();
  if (echo_input_) out_ << line << '\n';
  return line;
}

int TerminalPlatform::ask(std::string_view text, std::string_view caption, int flags,
                          int closed_answer) {
  draw_box(out_, text, caption, flags);
  const std::vector<BoxButton> buttons = buttons_of(flags);
  const std::size_t preselected = preselected_of(flags, buttons.size());
  const std::string prompt = answer_prompt(flags);
  for (;;) {
    const std::optional<std::string> line = read_line(prompt);
    if (!line) {
      out_ << "(end of input: " << label_of(closed_answer) << ")\n";
      return closed_answer;
    }
    if (const std::optional<int> code = answer_of(*line, buttons, preselected)) return *code;
    out_ << "Please answer with one of the keys shown.\n";
  }
}

void TerminalPlatform::write_record(std::string_view record) {
  // The first character of a record is carriage control; the window does not show it.
  if (!record.empty()) record.remove_prefix(1);
  out_ << terminal_text(record) << '\n';
}

int TerminalPlatform::message_box(std::string_view text, std::string_view caption, int flags) {
  return ask(text, caption, flags, closed_answer_of(flags));
}

std::optional<DialogTemplate> TerminalPlatform::load_dialog_template(int template_id) {
  return load_resource_template(template_id);
}

int TerminalPlatform::run_dialog(Dialog& dialog) {
  draw_form(out_, dialog);
  if (closed_) {
    // Closing it as Cancel would only bring it back unchanged, for ever.
    out_ << "(end of input: the dialog cannot be answered)\n";
    throw RunStop{};
  }
  for (;;) {
    const std::optional<std::string> line = read_line("> ");
    if (!line) {
      out_ << "(end of input: Cancel)\n";
      return kButtonCancel;
    }
    if (const std::optional<int> closing = apply_command(dialog, *line)) return *closing;
    draw_form(out_, dialog);
  }
}

std::optional<int> TerminalPlatform::apply_command(Dialog& dialog, std::string_view line) {
  const std::string word = lowercase(trimmed(line));
  if (line == kEscapeLine || word == "esc" || word == "escape") {
    if (dialog.click(kButtonCancel)) return std::nullopt;
    return kButtonCancel;
  }
  if (word.empty()) return press(dialog, default_button_of(dialog));
  if (word == "ok") return press(dialog, kButtonOk);
  if (word == "c" || word == "cancel") return press(dialog, kButtonCancel);
  if (word == "l") return press(dialog, kLockButton);
  const std::vector<Field> fields = fields_of(dialog);
  if (const std::optional<FieldEdit> change = field_edit_of(fields, line)) {
    if (change->text) {
      edit_field(out_, dialog, *change->field, *change->text);
    } else {
      out_ << "Type " << change->field->key << ", a blank and the new text.\n";
    }
    return std::nullopt;
  }
  if (const std::optional<int> id = number_of(word)) return press(dialog, *id);
  out_ << "Unknown command '" << line << "'.\n";
  return std::nullopt;
}

std::optional<int> TerminalPlatform::press(Dialog& dialog, int control_id) {
  const ControlTemplate* control = control_of(dialog, control_id);
  if (control == nullptr || !is_push_button(*control)) {
    out_ << "The dialog has no button " << control_id << ".\n";
    return std::nullopt;
  }
  if (!dialog.enabled(control_id)) {
    out_ << "The button " << terminal_text(plain_text(dialog.text(control_id)))
         << " is disabled.\n";
    return std::nullopt;
  }
  if (dialog.click(control_id)) return std::nullopt;
  return control_id;
}

void TerminalPlatform::run_command(const std::vector<std::string>& arguments) {
  out_.flush();
  // Its exit status is not looked at: what counts is whether the file exists afterwards.
  run_and_wait(resolve_command(arguments));
}

std::optional<std::string> TerminalPlatform::prompt_for_name(int unit) {
  out_ << "\n== Open: Select File for Unit " << unit << " ==\n";
  const std::optional<std::string> line = read_line("File name (Enter or ESC cancels): ");
  if (!line) {
    out_ << "(end of input: cancelled)\n";
    return std::nullopt;
  }
  std::string name = trimmed(*line);
  if (name.empty() || name == kEscapeLine) return std::nullopt;
  return name;
}

std::optional<std::string> TerminalPlatform::name_for_blank_unit(int unit) {
  if (next_argument_ < arguments_.size()) return arguments_[next_argument_++];
  for (;;) {
    if (std::optional<std::string> name = prompt_for_name(unit)) return name;
    if (ask(kNoFileText, kNoFileCaption, kBoxIconWarning | kBoxYesNo, kButtonYes) == kButtonYes) {
      return std::nullopt;
    }
  }
}

void TerminalPlatform::show_read_error_place(std::string_view place) {
  if (err_ == nullptr) return;
  out_ << std::flush;
  *err_ << "tavolen: " << terminal_text(place) << std::endl;
}

void TerminalPlatform::end_prompt(int exit_code) {
  const std::string text =
      "Program Terminated with exit code " + std::to_string(exit_code) + "\rExit Window?";
  if (ask(text, kProgramCaption, kEndPromptFlags, kButtonYes) == kButtonYes) return;
  // No keeps the window: here the transcript stays until the user ends it.
  read_line("Press Enter to close. ");
}

void TerminalPlatform::finished() {
  out_ << "Finished\n";
  end_prompt(0);
}

void TerminalPlatform::stopped() {
  out_ << kStopLine << '\n';
  end_prompt(0);
}

void TerminalPlatform::failed(std::string_view what) {
  ask(what, "run-time error", kBoxIconError, kButtonOk);
  end_prompt(1);
}

}  // namespace tavolen
