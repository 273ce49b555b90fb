#pragma once

#include "app/dialog.h"
#include "app/platform.h"
#include "huckel/run_data.h"

namespace tavolen {

// FILEDIALOG, FILETOGGLE and CHECKINPUT: historical routine names (docs/ARCHITECTURE.md, "Names in
// the code").

/// Id of the dialog template that asks for the two file names, and of its controls.
inline constexpr int kFileDialogId = 101;
inline constexpr int kLockButton = 1000;
inline constexpr int kFileGroup = 1010;
inline constexpr int kInputLabel = 1011;
inline constexpr int kInputEdit = 1002;
inline constexpr int kOutputLabel = 1012;
inline constexpr int kOutputEdit = 1003;

/// Captions of the lock button: "Disable" while the name fields can be edited.
inline constexpr std::string_view kLockCaption = "Disable";
inline constexpr std::string_view kUnlockCaption = "Enable";

/// Lets the user choose the input and output files; shown again while the names are equal and
/// until the input file exists. Returns at once when the template cannot be loaded. Stops the run
/// when the user declines to go on without an input file.
void FILEDIALOG(Platform& platform, FixedText& InputFileName, FixedText& OutputFileName);

/// Click handler of the lock button: locks or unlocks the five file controls.
void FILETOGGLE(Dialog& dialog, int control_id, int event);

/// True when the input file exists after telling the user it is missing and offering the editor.
bool CHECKINPUT(Platform& platform, const FixedText& InputFileName);

}  // namespace tavolen
