#include "app/batch/batch_frontend.h"

#include <unistd.h>

#include "app/resources.h"
#include "app/run_driver.h"
#include "huckel/run_failure.h"
#include "textio/encoding.h"

namespace tavolen {

int default_button(int flags) {
  const bool second = (flags & kBoxDefaultSecond) != 0;
  switch (flags & 0xF) {
    case kBoxYesNoCancel:
      return second ? kButtonNo : kButtonYes;
    case kBoxYesNo:
      return second ? kButtonNo : kButtonYes;
    default:
      return kButtonOk;
  }
}

TextChannel::TextChannel(std::FILE* file) : file_(file), terminal_(::isatty(::fileno(file)) == 1) {}

void TextChannel::line(std::string_view text) {
  std::string shown;
  if (terminal_) {
    shown = visible_controls(text);
    text = shown;
  }
  if (stream_ != nullptr) {
    stream_->write(text.data(), static_cast<std::streamsize>(text.size())).put('\n');
  } else {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
  }
}

void TextChannel::flush() {
  if (stream_ != nullptr) {
    stream_->flush();
  } else {
    std::fflush(file_);
  }
}

void BatchPlatform::write_record(std::string_view record) {
  // The first character of a record is carriage control; the window does not show it.
  if (!record.empty()) record.remove_prefix(1);
  out_.line(utf8_from_cp1252(record));
}

int BatchPlatform::message_box(std::string_view text, std::string_view caption, int flags) {
  out_.flush();
  err_.line(utf8_from_cp1252(caption));
  for (std::string_view line : box_lines(text))
    err_.line(utf8_from_cp1252(line));
  err_.flush();
  return default_button(flags);
}

std::optional<DialogTemplate> BatchPlatform::load_dialog_template(int template_id) {
  return load_resource_template(template_id);
}

int BatchPlatform::run_dialog(Dialog& /*dialog*/) {
  return kButtonOk;
}

void BatchPlatform::run_command(const std::vector<std::string>& /*arguments*/) {}

std::optional<std::string> BatchPlatform::name_for_blank_unit(int unit) {
  // The command line gave a blank name and nobody is there to choose one: the user knows the
  // file by its place on the command line, not by the unit it is opened on.
  throw RunFailure(unit == kInputUnit ? "no input file given" : "no output file given");
}

void BatchPlatform::show_read_error_place(std::string_view place) {
  err_.line("tavolen: " + utf8_from_cp1252(place));
  err_.flush();
}

void BatchPlatform::finished() {
  out_.flush();
}

void BatchPlatform::stopped() {
  out_.line(kStopLine);
  out_.flush();
}

void BatchPlatform::failed(std::string_view what) {
  out_.flush();
  err_.line("tavolen: " + std::string(what));
  err_.flush();
}

}  // namespace tavolen
