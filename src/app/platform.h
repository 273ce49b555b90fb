#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog.h"
#include "textio/layout.h"

namespace tavolen {

struct ClassicRun;

/// Buttons a message box returns.
enum ButtonCode : int { kButtonOk = 1, kButtonCancel = 2, kButtonYes = 6, kButtonNo = 7 };

/// Message box flags: icon, buttons and preselected button, as the windowing system encodes them.
enum BoxFlags : int {
  kBoxOk = 0,
  kBoxYesNoCancel = 3,
  kBoxYesNo = 4,
  kBoxIconError = 16,
  kBoxIconQuestion = 32,
  kBoxIconWarning = 48,
  kBoxIconInformation = 64,
  kBoxDefaultSecond = 256,
};

/// The end prompt: warning icon, Yes and No, No preselected.
inline constexpr int kEndPromptFlags = kBoxIconWarning | kBoxYesNo | kBoxDefaultSecond;
/// Text of the stop line.
inline constexpr std::string_view kStopLine = "Stop - Program terminated.";
/// Caption of the end prompt: the program's name, as the frame window shows it.
inline constexpr std::string_view kProgramCaption = "TAVOLEN";
/// The box that asks, when no file was chosen for a blank name, whether to end the run.
inline constexpr std::string_view kNoFileText = "A File Must be Selected\r\rTerminate Program?";
inline constexpr std::string_view kNoFileCaption = "File Open Error";

/// Text of the end prompt for the run's exit code.
inline std::string end_prompt_text(int exit_code) {
  return "Program Terminated with exit code " + std::to_string(exit_code) + "\rExit Window?";
}

/// The windowing services a run relies on. The run driver and everything it calls reach the user
/// only through this interface; batch, terminal and desktop front ends implement it.
class Platform {
 public:
  virtual ~Platform() = default;

  /// Appends one record to the text window; its first character is carriage control, not shown.
  virtual void write_record(std::string_view record) = 0;
  /// Shows a modal message box (Windows-1252 text, CR breaks lines) and returns the button code.
  virtual int message_box(std::string_view text, std::string_view caption, int flags) = 0;
  /// Loads a dialog template from the resources; nothing when it cannot be loaded.
  virtual std::optional<DialogTemplate> load_dialog_template(int template_id) = 0;
  /// Runs the dialog modally until a button without a handler closes it; returns that button's id
  /// (Cancel for Escape and the close box).
  virtual int run_dialog(Dialog& dialog) = 0;
  /// Runs a command given as program name and arguments, never through a shell, and waits for it.
  /// The program name "EDIT" stands for the user's text editor.
  virtual void run_command(const std::vector<std::string>& arguments) = 0;
  /// A name for a file opened under a blank name on `unit`; nothing when the user ends the run.
  virtual std::optional<std::string> name_for_blank_unit(int unit) = 0;
  /// After the read-error box: where the read failed and on what (Windows-1252, one line,
  /// "in.dat:3:7: expected ..."). The desktop program shows only the box.
  virtual void show_read_error_place(std::string_view /*place*/) {}
  /// The report of `run` is written and closed; a front end that shows the results otherwise
  /// takes its copy here. The batch and terminal programs show nothing more.
  virtual void results_ready(const ClassicRun& /*run*/) {}

  /// The job returned: "Finished", then the end prompt with exit code 0.
  virtual void finished() = 0;
  /// The job stopped: the stop line in the text window, then the end prompt with exit code 0.
  virtual void stopped() = 0;
  /// A failure no routine handled: an error box naming it, then the end prompt with exit code 1.
  virtual void failed(std::string_view what) = 0;
};

/// The text window as a destination of the layout engine.
class TextWindow final : public Destination {
 public:
  explicit TextWindow(Platform& platform) : platform_(platform) {}
  void put_record(std::string_view record) override { platform_.write_record(record); }

 private:
  Platform& platform_;
};

/// Thrown to end the run with the stop line; caught by the run harness only.
struct RunStop {};

}  // namespace tavolen
