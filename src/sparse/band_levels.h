#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavolen {

/// A level of near-degenerate orbitals: entries [first, first + degeneracy) of a descending list
/// of eigenvalues.
struct BandLevel {
  std::size_t first = 0;
  std::int32_t degeneracy = 1;
  double x = 0.0;              ///< the mean of its orbitals' eigenvalues
  std::int32_t electrons = 0;  ///< placed by fill_band_levels
};

/// Groups descending eigenvalues into levels: two neighbours no more than `tolerance` apart share
/// a level, whichever of them comes first (single linkage over the gaps), as long as the run so
/// linked spans at most ten tolerances; a wider run (the closely spaced edge of a band) is linked
/// again at a tenth of the tolerance. A level therefore does not depend on where it starts, and
/// the levels of the mirrored spectrum -x are the mirrored levels; rounding moves a boundary only
/// where a gap or a run's width lies within rounding of a threshold.
std::vector<BandLevel> group_band_levels(const std::vector<double>& x, double tolerance);

/// The frontier orbitals of levels filled as the dense calculation fills them: two electrons an
/// orbital level by level from the top, a level's electrons shared evenly by its orbitals.
struct BandFilling {
  std::vector<double> occupation;  ///< of each orbital (the share in single precision)
  std::size_t homo = 0;            ///< the last orbital holding electrons (index)
  std::size_t lumo = 0;            ///< the first empty one; the list's size when none is
  std::size_t homo_level = 0;      ///< the HOMO's level (index into the levels)
  bool open_shell = false;         ///< the HOMO's level is partly filled (its first orbital: SOMO)
  bool occupied = false;           ///< some orbital holds electrons
};

/// Places `electrons` in `levels` (their electrons set) and finds the frontier orbitals.
BandFilling fill_band_levels(std::vector<BandLevel>& levels, std::size_t orbitals,
                             std::int64_t electrons);

}  // namespace tavolen
