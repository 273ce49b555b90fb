#include "app/file_dialog.h"

#include <sys/stat.h>
#include <string>

#include "textio/blanks.h"
#include "textio/layout.h"

namespace tavolen {
namespace {

constexpr std::string_view kAttentionCaption = "Atenci\xF3n";

bool file_exists(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

// One showing of the dialog; false when its template cannot be loaded.
bool show_dialog(Platform& platform, FixedText& input, FixedText& output) {
  std::optional<DialogTemplate> layout = platform.load_dialog_template(kFileDialogId);
  if (!layout) {
    TextWindow window(platform);
    FREEWRITE(window, {std::string_view("error: resource not found")});
    return false;
  }
  Dialog dialog(std::move(*layout));
  dialog.set_text(kLockButton, kLockCaption);
  dialog.on_click(kLockButton, FILETOGGLE);
  // A name the run would have to cut is refused by the dialog itself: the report must not go to
  // another file whose name is the first 72 bytes.
  dialog.set_text_limit(kInputEdit, kNameLength);
  dialog.set_text_limit(kOutputEdit, kNameLength);
  dialog.set_text(kInputEdit, std::string_view(input.data(), input.size()));
  dialog.set_text(kOutputEdit, std::string_view(output.data(), output.size()));
  platform.run_dialog(dialog);  // OK, Cancel, Escape and the close box all keep the names
  input = make_fixed_text(dialog.text(kInputEdit, kNameLength));
  output = make_fixed_text(dialog.text(kOutputEdit, kNameLength));
  return true;
}

}  // namespace

void FILETOGGLE(Dialog& dialog, int /*control_id*/, int /*event*/) {
  const bool unlock = !dialog.enabled(kFileGroup);
  dialog.set_text(kLockButton, unlock ? kLockCaption : kUnlockCaption);
  for (int id : {kFileGroup, kOutputLabel, kOutputEdit, kInputLabel, kInputEdit}) {
    dialog.set_enabled(id, unlock);
  }
}

bool CHECKINPUT(Platform& platform, const FixedText& InputFileName) {
  const std::string name(trimmed(std::string_view(InputFileName.data(), InputFileName.size())));
  if (file_exists(name)) return true;
  platform.message_box("El fichero " + name + " no existe ", kAttentionCaption, kBoxIconError);
  const int answer = platform.message_box(
      "\xBF"
      "Desea editar el fichero  " +
          name + " ahora? ",
      kAttentionCaption, kBoxIconInformation | kBoxYesNoCancel);
  if (answer == kButtonYes) {
    platform.run_command({"EDIT", name});
    return file_exists(name);
  }
  if (answer == kButtonNo) throw RunStop{};
  return false;
}

void FILEDIALOG(Platform& platform, FixedText& InputFileName, FixedText& OutputFileName) {
  // Equal names (all 72 characters, case significant) would write the report over the input, so
  // the dialog is shown again at once. The classic program did that by a nested run of this
  // routine, and every run it nested in still made its own existence test once the inner one had
  // returned: `owed_tests` counts those runs, so that the loop asks what the nesting asked,
  // without a stack that grows with each Enter.
  std::size_t owed_tests = 0;
  for (;;) {
    if (!show_dialog(platform, InputFileName, OutputFileName)) {
      if (owed_tests == 0) return;
      --owed_tests;
    } else if (InputFileName == OutputFileName) {
      ++owed_tests;
      continue;
    }
    while (CHECKINPUT(platform, InputFileName)) {
      if (owed_tests == 0) return;
      --owed_tests;
    }
  }
}

}  // namespace tavolen
