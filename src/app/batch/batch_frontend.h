#pragma once

#include <cstdio>
#include <ostream>

#include "app/platform.h"

namespace tavolen {

/// Where the batch front end writes: a C++ stream, or a C stream so that a batch run never sets up
/// the C++ standard streams and their locale.
class TextChannel {
 public:
  /// Writes into the stream; with `terminal` control characters are made visible.
  explicit TextChannel(std::ostream& stream, bool terminal = false)
      : stream_(&stream), terminal_(terminal) {}
  /// Writes into the C stream; control characters are made visible when it is a terminal.
  explicit TextChannel(std::FILE* file);
  /// Writes the text and a line end; on a terminal its control characters are shown as escapes,
  /// so that a file name cannot retitle or clear it. Into a file or a pipe the bytes stay exact.
  void line(std::string_view text);
  void flush();

 private:
  std::ostream* stream_ = nullptr;
  std::FILE* file_ = nullptr;
  bool terminal_ = false;
};

/// The front end of a run without a user: the text window goes to `out` as UTF-8 lines, every
/// message box to `err` (caption, then its lines), and boxes that ask take their default answer.
class BatchPlatform : public Platform {
 public:
  BatchPlatform(TextChannel out, TextChannel err) : out_(out), err_(err) {}
  BatchPlatform(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  void write_record(std::string_view record) override;
  int message_box(std::string_view text, std::string_view caption, int flags) override;
  std::optional<DialogTemplate> load_dialog_template(int template_id) override;
  int run_dialog(Dialog& dialog) override;
  void run_command(const std::vector<std::string>& arguments) override;
  /// Never a name: throws RunFailure saying which file the command line left blank.
  std::optional<std::string> name_for_blank_unit(int unit) override;
  /// A line "tavolen: PLACE" on `err`.
  void show_read_error_place(std::string_view place) override;
  void finished() override;
  void stopped() override;
  void failed(std::string_view what) override;

 private:
  TextChannel out_;
  TextChannel err_;
};

/// The button a box preselects: its first button unless the flags name the second.
int default_button(int flags);

}  // namespace tavolen
