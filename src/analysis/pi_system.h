#pragma once

#include <optional>
#include <vector>

#include "huckel/matrix.h"

namespace tavolen {

/// One atom of the pi system, as the analyses beyond the indices need it.
struct SystemAtom {
  bool carbon = false;             ///< a carbon atom of a structure (false for a classic file)
  std::optional<int> hydrogens;    ///< hydrogens on it; none for a classic file
  std::optional<int> core_charge;  ///< Z_r: pi electrons it gives plus its formal charge
  std::optional<int> electrons;    ///< pi electrons it gives; none for a classic file
  int formal_charge = 0;           ///< its formal charge in the structure
};

/// A bond of the pi system between atoms `a` < `b` (from 1).
struct SystemBond {
  int a = 0;
  int b = 0;
  double k = 1.0;
  bool kekule_double = false;  ///< a double bond of the Kekulé structure the model was read in
};

/// The pi system of one molecule: the Hückel matrix with what its atoms and bonds are.
struct PiSystem {
  /// h on the diagonal, k between bonded atoms; of order 0 past the sizes of the analyses that
  /// read it (kPolynomialAtoms), so that a large molecule's matrix is not held twice.
  SquareMatrix matrix;
  int electrons = 0;
  std::vector<SystemAtom> atoms;  ///< in matrix order
  std::vector<SystemBond> bonds;
  bool structure = false;          ///< read from a structure (atom types known), not a classic file
  bool twisted = false;            ///< a resonance integral had its sign changed
  bool electrons_changed = false;  ///< the count is not the molecule's own (charge, electrons)
};

}  // namespace tavolen
