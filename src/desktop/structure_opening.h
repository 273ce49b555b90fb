#pragma once

#include <QStringList>
#include <atomic>
#include <string>
#include <vector>

#include "desktop/results_window.h"

namespace tavolen {

class FrameWindow;

/// The molecules a SMILES or a structure file gave, and those it could not.
struct StructureOutcome {
  std::vector<ResultsContent> results;  ///< one per molecule calculated
  QStringList problems;                 ///< one line per molecule refused, or the file's error
};

/// The most molecules of one file that open a window each; the rest are named as left out.
inline constexpr int kMaxResultsWindows = 10;

/// Calculates the molecule of a SMILES with the default parameter set.
StructureOutcome calculate_smiles(const std::string& smiles);
/// Calculates the molecules of a .mol, .sdf, .smi (or classic input) file, up to
/// kMaxResultsWindows of them, stopping between molecules once `cancelled` is set. Only a regular
/// file is read: a FIFO or a device would hold the reading without end.
StructureOutcome calculate_file(const std::string& name,
                                const std::atomic<bool>* cancelled = nullptr);

/// Adds the File menu's entries that open a structure (a SMILES typed in, or a file chosen) to
/// the frame; each molecule's results open in a window of their own.
void add_structure_menu(FrameWindow& frame);

}  // namespace tavolen
