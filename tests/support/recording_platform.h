#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"

namespace tavolen::testing {

/// A platform that records every call and answers from a script.
class RecordingPlatform : public Platform {
 public:
  struct Box {
    std::string text;
    std::string caption;
    int flags = 0;
  };

  /// Every call in order, one line each: "record: ...", "box: caption", "dialog", "command: ...",
  /// "read error at: ...", "finished", "stopped", "failed: ...".
  std::vector<std::string> calls;
  std::vector<std::string> records;  ///< text-window records, first character included
  std::vector<Box> boxes;
  std::vector<std::vector<std::string>> commands;
  std::deque<int> box_answers;  ///< answers to boxes that ask; OK when empty
  /// Runs when the dialog is shown: edits the names, clicks buttons; returns the closing button.
  std::function<int(Dialog&)> dialog_script = [](Dialog&) { return kButtonOk; };
  std::function<void(const std::vector<std::string>&)> command_script;
  std::optional<DialogTemplate> dialog_template;
  std::string failure;

  void write_record(std::string_view record) override;
  int message_box(std::string_view text, std::string_view caption, int flags) override;
  std::optional<DialogTemplate> load_dialog_template(int template_id) override;
  int run_dialog(Dialog& dialog) override;
  void run_command(const std::vector<std::string>& arguments) override;
  std::optional<std::string> name_for_blank_unit(int unit) override;
  void show_read_error_place(std::string_view place) override;
  void finished() override;
  void stopped() override;
  void failed(std::string_view what) override;

  /// The text window as it shows: each record without its first character.
  std::vector<std::string> window_lines() const;
};

}  // namespace tavolen::testing
