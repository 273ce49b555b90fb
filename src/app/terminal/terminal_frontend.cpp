/*
 * Runs an interactive session over two streams: text goes to out_, and answers come back through
 * read_line, one line each. Boxes go through ask, which repeats until a line names a button. The
 * dialog goes through run_dialog, which draws the form, hands each line to apply_command and
 * redraws until a button closes it. These paths share closed_, which is set at the first failed
 * read and decides how each of the loops ends.
 */
#include "app/terminal/terminal_frontend.h"

#include <utility>

#include "app/command_runner.h"
#include "app/file_dialog.h"
#include "app/resources.h"
#include "app/terminal/terminal_boxes.h"
#include "app/terminal/terminal_form.h"
#include "app/terminal/terminal_text.h"
#include "textio/blanks.h"

namespace tavolen {

// Members are initialized in the order the header declares them, so shown_buffer_ must stay before
// shown_, and shown_ before out_, which may refer to it. Without a terminal shown_ has a null
// buffer and out_ bypasses it.
TerminalPlatform::TerminalPlatform(std::istream& in, std::ostream& out,
                                   std::vector<std::string> arguments, bool echo_input,
                                   bool out_is_terminal)
    : in_(in),
      shown_buffer_(out_is_terminal ? std::make_unique<VisibleControlsBuffer>(*out.rdbuf())
                                    : nullptr),
      shown_(shown_buffer_.get()),
      out_(out_is_terminal ? shown_ : out),
      arguments_(std::move(arguments)),
      echo_input_(echo_input) {}

std::optional<std::string> TerminalPlatform::read_line(std::string_view prompt) {
  if (closed_) return std::nullopt;
  out_ << prompt << std::flush;
  std::string line;
  // A last line without a line end is still returned; it is the next call that fails and closes
  // the input.
  if (!std::getline(in_, line)) {
    closed_ = true;
    out_ << '\n';  // the prompt's line is left open
    return std::nullopt;
  }
  // With CR LF line ends the carriage return would otherwise stay, and a bare escape would not
  // equal kEscapeLine.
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
    // The closed answer is returned without a check that the box has such a button, so the caller
    // must pass one that fits the flags.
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
      // Returned without a click, so a handler on the Cancel button does not run here, unlike
      // after a typed escape.
      return kButtonCancel;
    }
    if (const std::optional<int> closing = apply_command(dialog, *line)) return *closing;
    draw_form(out_, dialog);
  }
}

// The whole trimmed line in lower case is compared with the fixed words first, so they win over a
// field key: "c" presses Cancel, while "c 5" equals no word and goes on to the fields. The fields
// get the line as typed, which keeps the case and blanks of the new text. A number is tried last,
// as a button id.
std::optional<int> TerminalPlatform::apply_command(Dialog& dialog, std::string_view line) {
  const std::string word = lowercase(std::string(trimmed(line, Ends::kBoth, kBlanksAndTabs)));
  if (line == kEscapeLine || word == "esc" || word == "escape") {
    // Escape does not go through press, so it neither needs a Cancel button in the dialog nor
    // checks that it is enabled.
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
  // True from click keeps the dialog open; false makes this id the result of run_dialog.
  if (dialog.click(control_id)) return std::nullopt;
  return control_id;
}

void TerminalPlatform::run_command(const std::vector<std::string>& arguments) {
  // The command writes to the terminal itself, so text still held back here must appear before its
  // output.
  out_.flush();
  // Its exit status is not looked at: what counts is whether the file exists afterwards.
  const CommandEnd end = run_and_wait(resolve_command(arguments));
  if (!end.problem.empty()) out_ << "tavolen: " << end.problem << '\n';
}

std::optional<std::string> TerminalPlatform::prompt_for_name(int unit) {
  out_ << "\n== Open: Select File for Unit " << unit << " ==\n";
  const std::optional<std::string> line = read_line("File name (Enter or ESC cancels): ");
  if (!line) {
    out_ << "(end of input: cancelled)\n";
    return std::nullopt;
  }
  std::string name(trimmed(*line, Ends::kBoth, kBlanksAndTabs));
  if (name.empty() || name == kEscapeLine) return std::nullopt;
  return name;
}

// An argument is used up by the call that takes it, even an empty one, and no prompt is shown.
// After that only Yes leaves the loop without a name. Once the input has ended, prompt_for_name
// gives nothing and ask answers Yes, so the loop still ends.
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
  // Flushed first so that the place appears after the output that led to it when both streams
  // reach one terminal.
  out_ << std::flush;
  *err_ << "tavolen: " << terminal_text(place) << std::endl;
}

void TerminalPlatform::end_prompt(int exit_code) {
  if (ask(end_prompt_text(exit_code), kProgramCaption, kEndPromptFlags, kButtonYes) == kButtonYes)
    return;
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
  // The answer is not used: the box only has to be dismissed before the end prompt.
  ask(what, "run-time error", kBoxIconError, kButtonOk);
  end_prompt(1);
}

}  // namespace tavolen
