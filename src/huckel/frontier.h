#pragma once

#include <optional>

#include "huckel/run_data.h"

namespace tavolen {

/// The frontier orbitals as every output beside the classic report names them: a partly filled
/// level is the SOMO's, never the HOMO's.
struct FrontierOrbitals {
  int homo = 0;  ///< last orbital of the highest level whose orbitals are all full; 0 for none
  int somo = 0;  ///< first orbital of the highest partly filled level; 0 for a closed shell
  int lumo = 0;  ///< first orbital of the lowest empty level; 0 for none
  /// x(HOMO) - x(LUMO) of a closed shell, x(SOMO) - x(LUMO) of a singly occupied level, and 0
  /// for a partly filled degenerate level (its own orbitals are the frontier); none when a side
  /// is missing.
  std::optional<double> gap;
};

/// The frontier orbitals of filled results (their levels' electrons).
FrontierOrbitals frontier_orbitals(const HuckelResults& results);

}  // namespace tavolen
