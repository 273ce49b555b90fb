#pragma once

#include <QStringList>
#include <atomic>
#include <string>
#include <vector>

#include "desktop/calculation_choices.h"
#include "desktop/results_window.h"
#include "inputs/sources.h"
#include "textio/message.h"

namespace tavolen {

class FrameWindow;

/// The molecules a SMILES or a structure file gave, and those it could not.
struct StructureOutcome {
  std::vector<ResultsContent> results;  ///< one per molecule calculated
  std::vector<MoleculeJob> jobs;        ///< the molecule of each result, to calculate it again
  QStringList problems;                 ///< one line per molecule refused, or the file's error
  std::vector<MoleculeJob> refused;     ///< the molecules refused, to try with other choices
};

/// The most molecules of one file that open a window each; the rest are named as left out.
inline constexpr int kMaxResultsWindows = 10;

/// The choices a structure is first offered: the default parameter set, its own charge, no omega.
CalculationChoices default_choices();
/// The names of the shipped parameter sets, as the Parameters list offers them.
QStringList parameter_set_names();

/// Calculates the molecule of a SMILES with `choices`.
StructureOutcome calculate_smiles(const std::string& smiles,
                                  const CalculationChoices& choices = default_choices());
/// Calculates the molecules of a .mol, .sdf, .smi (or classic input) file with `choices`, up to
/// kMaxResultsWindows of them, stopping between molecules once `cancelled` is set. Only a regular
/// file is read: a FIFO or a device would hold the reading without end.
StructureOutcome calculate_file(const std::string& name,
                                const std::atomic<bool>* cancelled = nullptr,
                                const CalculationChoices& choices = default_choices());
/// Calculates molecules read before (a window's, or those refused) again with `choices`.
StructureOutcome calculate_jobs(const std::vector<MoleculeJob>& jobs,
                                const CalculationChoices& choices,
                                const std::atomic<bool>* cancelled = nullptr);

/// A refusal as the desktop's user reads it: where the message names a command-line option, the
/// control of the calculation choices to set instead.
QString in_window_terms(const Message& refusal);

/// Adds the File menu's entries that open a structure (a SMILES typed in, or a file chosen) to
/// the frame; the calculation choices are asked for before, each molecule's results open in a
/// window of their own, which calculates it again with other choices, and a refused molecule's
/// box offers to try it with other choices.
void add_structure_menu(FrameWindow& frame);

}  // namespace tavolen
