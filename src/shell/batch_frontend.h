#pragma once

#include <ostream>

#include "shell/platform.h"

namespace tavolen {

/// The front end of a run without a user: the text window goes to `out` as UTF-8 lines, every
/// message box to `err` (caption, then its lines), and boxes that ask take their default answer.
class BatchPlatform : public Platform {
 public:
  BatchPlatform(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  void write_record(std::string_view record) override;
  int message_box(std::string_view text, std::string_view caption, int flags) override;
  std::optional<DialogTemplate> load_dialog_template(int template_id) override;
  int run_dialog(Dialog& dialog) override;
  void run_command(const std::vector<std::string>& arguments) override;
  std::optional<std::string> name_for_blank_unit(int unit) override;
  void finished() override;
  void stopped() override;
  void failed(std::string_view what) override;

 private:
  std::ostream& out_;
  std::ostream& err_;
};

/// The button a box preselects: its first button unless the flags name the second.
int default_button(int flags);

}  // namespace tavolen
