#pragma once

#include <cstdint>
#include <vector>

#include "sparse/factorization.h"
#include "sparse/matrix.h"

namespace tavolen {

/// What the frontier window of a sparse calculation holds.
struct FrontierOptions {
  std::int32_t orbitals = 10;  ///< at least this many orbitals around the Fermi level
  /// Levels closer than this (in beta) count as one near-degenerate band, which a window's edge
  /// never cuts: the zero modes of zigzag edges, split by a few 1e-6, stay together.
  double band_tolerance = 1.0e-5;
  bool vectors = false;  ///< keep the window's eigenvectors
  /// Largest window a band may grow it to before the calculation gives up.
  std::int32_t largest_window = 20000;
};

/// A level of the window: orbitals [first, first + degeneracy) counted from the top of the whole
/// spectrum.
struct FrontierLevel {
  double x = 0.0;
  std::int32_t degeneracy = 1;
  std::int32_t electrons = 0;
  std::int64_t first = 1;
};

/// The levels around the Fermi level of a large pi system, numbered as in the whole spectrum.
struct FrontierWindow {
  std::int64_t order = 0;          ///< orbitals of the whole spectrum
  std::int64_t electrons = 0;      ///< pi electrons placed
  std::int64_t first = 1;          ///< the number of the window's first (highest-x) orbital
  std::vector<double> x;           ///< the window's eigenvalues, descending
  std::vector<double> occupation;  ///< of each window orbital, by the classic rule
  std::vector<FrontierLevel> levels;
  std::int64_t homo = 0;  ///< absolute orbital numbers
  std::int64_t lumo = 0;
  std::int64_t somo = 0;  ///< first orbital of a partly filled HOMO level; 0 for a closed shell
  /// The HOMO's and the LUMO's levels' x (the mean of each level's orbitals).
  double homo_x = 0.0;
  double lumo_x = 0.0;
  std::int64_t above = 0;  ///< orbitals above the window (all doubly occupied)
  std::int64_t below = 0;  ///< orbitals below it (all empty)
  /// Midway between the HOMO's and the LUMO's levels, or the HOMO's level when it is partly filled
  double fermi = 0.0;
  /// The window's eigenvectors by columns (order x window), when asked for; each one's first
  /// component of largest magnitude non-negative.
  std::vector<double> vectors;
  int factorizations = 0;             ///< LDL^T factorizations the counting took
  std::int64_t factor_megabytes = 0;  ///< the factorization's memory
  FactorizationCost cost;             ///< where the factorization's time went
  int search_rounds = 0;              ///< rounds of the shift-invert search
};

/// Finds the frontier window of H with `electrons` pi electrons: bisection on sigma with the
/// inertia of H - sigma I brackets the level of orbital ceil(electrons / 2); a block shift-invert
/// Krylov search on the same factors gives at least options.orbitals orbitals, extended
/// until no near-degenerate band is cut at either edge; counting at both edges then proves that
/// no eigenvalue inside was missed and numbers the orbitals. Throws SparseError when no orbital
/// is occupied or none is empty, or when the window cannot be closed.
FrontierWindow frontier_window(const SparseSymmetricMatrix& matrix, std::int64_t electrons,
                               const FrontierOptions& options = {});

}  // namespace tavolen
