#pragma once

#include "app/classic_run.h"
#include "app/platform.h"
#include "huckel/run_data.h"

namespace tavolen {

/// How a run ended.
enum class RunOutcome { kFinished, kStopped, kFailed };

/// What the front end asks of a run.
struct RunOptions {
  bool show_about = true;    ///< open with the About box
  bool choose_files = true;  ///< let the user choose the files in the dialog
};

/// Units the two files are opened on; they name the file chooser of a blank file name.
inline constexpr int kInputUnit = 10;
inline constexpr int kOutputUnit = 11;

/// The whole job on `run`: About box, file names, reading, decomposition, the eigenvector test,
/// levels and the report. Ends through the platform's finished, stopped or failed path; no
/// exception leaves it.
RunOutcome run_program(Platform& platform, ClassicRun& run, const RunOptions& options);

}  // namespace tavolen
