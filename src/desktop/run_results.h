#pragma once

#include "app/classic_run.h"
#include "desktop/results_window.h"
#include "huckel/run_data.h"

namespace tavolen {

/// What the results window shows of a finished classic run: the report as its file holds it, and
/// the molecule laid out from the bonding graph of its matrix.
ResultsContent classic_results(const ClassicRun& run);

}  // namespace tavolen
