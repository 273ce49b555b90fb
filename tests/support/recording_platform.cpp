/*
 * Stands in for the real platform in tests: calls are logged as lines of text in one shared list,
 * so a test can check their order across kinds, while answers come from fields the test fills
 * beforehand.
 */
#include "support/recording_platform.h"

#include "app/resources.h"

namespace tavolen::testing {

void RecordingPlatform::write_record(std::string_view record) {
  records.emplace_back(record);
  calls.push_back("record: " + std::string(record));
}

// The low four bits of `flags` choose the buttons. A box with just OK returns OK and leaves
// box_answers alone; one that asks takes the front answer, or returns Cancel once the queue is
// empty.
int RecordingPlatform::message_box(std::string_view text, std::string_view caption, int flags) {
  boxes.push_back({std::string(text), std::string(caption), flags});
  calls.push_back("box: " + std::string(caption));
  const bool asks = (flags & 0xF) != kBoxOk;
  if (!asks || box_answers.empty()) return asks ? kButtonCancel : kButtonOk;
  const int answer = box_answers.front();
  box_answers.pop_front();
  return answer;
}

// A template set by the test wins over the resource with this id.
std::optional<DialogTemplate> RecordingPlatform::load_dialog_template(int template_id) {
  calls.push_back("load dialog " + std::to_string(template_id));
  if (dialog_template) return dialog_template;
  return load_resource_template(template_id);
}

int RecordingPlatform::run_dialog(Dialog& dialog) {
  calls.emplace_back("dialog");
  return dialog_script(dialog);
}

void RecordingPlatform::run_command(const std::vector<std::string>& arguments) {
  commands.push_back(arguments);
  std::string line = "command:";
  for (const std::string& word : arguments)
    line += " " + word;
  calls.push_back(line);
  // Empty unless a test sets it, and calling an empty std::function throws.
  if (command_script) command_script(arguments);
}

std::optional<std::string> RecordingPlatform::name_for_blank_unit(int unit) {
  calls.push_back("blank name for unit " + std::to_string(unit));
  return std::nullopt;
}

void RecordingPlatform::show_read_error_place(std::string_view place) {
  calls.push_back("read error at: " + std::string(place));
}

void RecordingPlatform::finished() {
  calls.emplace_back("finished");
}

void RecordingPlatform::stopped() {
  calls.emplace_back("stopped");
}

void RecordingPlatform::failed(std::string_view what) {
  failure = std::string(what);
  calls.push_back("failed: " + failure);
}

std::vector<std::string> RecordingPlatform::window_lines() const {
  std::vector<std::string> lines;
  // substr(1) would throw on an empty record.
  for (const std::string& record : records)
    lines.push_back(record.empty() ? "" : record.substr(1));
  return lines;
}

}  // namespace tavolen::testing
