#pragma once

#include <optional>
#include <variant>

#include "compute/modelling.h"
#include "compute/periodic_calculation.h"
#include "compute/sparse_calculation.h"
#include "textio/message.h"

namespace tavolen {

/// Why a molecule was not calculated.
struct Refusal {
  Message message;     ///< English for the files, translated for the terminal
  bool usage = false;  ///< an option does not fit the molecule: the run is misused
};

/// What calculating one molecule gave: its dense results, its sparse results, a periodic cell's
/// bands or its refusal. Every front end computes through compute() and shows whichever it
/// holds.
using Outcome = std::variant<Calculation, SparseCalculation, PeriodicCalculation, Refusal>;

/// Reads, models and calculates one molecule on the path its input and the settings choose (the
/// periodic one for a cell or a repeat unit and with --bands, --kpath or --kmesh; the dense
/// calculation, or the sparse one past --max-atoms and with --frontier or --dos); never throws
/// for bad input.
Outcome compute(const MoleculeJob& job, const CalcSettings& settings);

/// The same, a classic file's text moved into the reader instead of copied (the job's text is
/// left empty): its room is free for a large calculation.
Outcome compute_taking_text(MoleculeJob& job, const CalcSettings& settings);

/// The refusal of what calculating a molecule threw.
Refusal refusal_of(const std::exception& error);

/// The refusal, when the outcome is one.
inline const Refusal* refusal_in(const Outcome& outcome) {
  return std::get_if<Refusal>(&outcome);
}

}  // namespace tavolen
