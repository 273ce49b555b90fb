#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform.h"
#include "app/terminal/terminal_text.h"

namespace tavolen {

/// The interactive program in a terminal. The text window is the terminal itself; message boxes
/// and the dialog are drawn as text and answered with a key or a short word on a line of their
/// own, so that a whole session can also be fed from a file.
///
/// End of input closes whatever asks as Escape or the close box would: a box with Cancel answers
/// Cancel, one with only OK answers OK, the dialog closes as Cancel. A dialog that is shown when
/// the input has already ended cannot be answered and stops the run, and the boxes that decide
/// the end of the run answer Yes, so that a closed input always ends the run.
class TerminalPlatform final : public Platform {
 public:
  /// Reads answers from `in` and writes the window to `out`; `arguments` name, in order, the
  /// files opened under a blank name. With `echo_input` each line read is repeated on `out`, so
  /// that a session fed from a file reads like one typed at the terminal. With `out_is_terminal`
  /// the control characters of what is shown are made visible; into a file they stay bytes.
  TerminalPlatform(std::istream& in, std::ostream& out, std::vector<std::string> arguments,
                   bool echo_input = false, bool out_is_terminal = false);

  /// Shows the record without its first character, converted to UTF-8.
  void write_record(std::string_view record) override;
  /// Draws the box and reads answers until one names a button of the box.
  int message_box(std::string_view text, std::string_view caption, int flags) override;
  /// The template from the program's resources.
  std::optional<DialogTemplate> load_dialog_template(int template_id) override;
  /// Shows the dialog as a form and applies commands until a button without a handler closes it.
  int run_dialog(Dialog& dialog) override;
  /// Runs the command (the editor for "EDIT") in the terminal and waits for it.
  void run_command(const std::vector<std::string>& arguments) override;
  /// The next unused command-line argument, else a name read after a prompt.
  std::optional<std::string> name_for_blank_unit(int unit) override;
  /// A line "tavolen: PLACE" on the error stream, when there is one.
  void show_read_error_place(std::string_view place) override;
  /// Where lines for the error stream go; none until this is called.
  void set_error_stream(std::ostream& err) { err_ = &err; }
  /// "Finished", then the end prompt with exit code 0.
  void finished() override;
  /// The stop line, then the end prompt with exit code 0.
  void stopped() override;
  /// The run-time error box, then the end prompt with exit code 1.
  void failed(std::string_view what) override;

  /// Whether the end of the input has been met.
  bool input_closed() const { return closed_; }

 private:
  /// Shows the prompt and reads one line; nothing once the input has ended.
  std::optional<std::string> read_line(std::string_view prompt);
  /// Draws a box and returns the button answered; `closed_answer` when the input has ended.
  int ask(std::string_view text, std::string_view caption, int flags, int closed_answer);
  /// Applies one command line to the dialog; the id of the button that closes it, if any.
  std::optional<int> apply_command(Dialog& dialog, std::string_view line);
  /// Clicks a push button; its id when it closes the dialog (it has no handler).
  std::optional<int> press(Dialog& dialog, int control_id);
  /// The file chooser of a blank name; nothing when it is cancelled.
  std::optional<std::string> prompt_for_name(int unit);
  /// The end prompt; No keeps the transcript until a line or the end of input.
  void end_prompt(int exit_code);

  std::istream& in_;                                     ///< answers, one a line
  std::unique_ptr<VisibleControlsBuffer> shown_buffer_;  ///< escapes for a terminal, if one
  std::ostream shown_;                                   ///< writes through shown_buffer_
  std::ostream& out_;                                    ///< the window
  std::ostream* err_ = nullptr;                          ///< the terminal's error stream
  std::vector<std::string> arguments_;                   ///< names for blank-name opens
  std::size_t next_argument_ = 0;                        ///< first argument not yet used
  bool echo_input_;                                      ///< repeat each line read on the window
  bool closed_ = false;                                  ///< the end of the input has been met
};

}  // namespace tavolen
