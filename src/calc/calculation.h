#pragma once

#include <optional>
#include <string>

#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "structure/model.h"

namespace tavolen {

/// Up to this many pi atoms a calculation has every index and its coefficients; past it the
/// atom-atom polarizabilities and the coefficients, which grow as N^2 (a 4,000-atom molecule
/// writes some 350 MB of each), only when asked for.
inline constexpr int kAllIndicesAtoms = 300;

/// The N x N results a calculation past kAllIndicesAtoms adds only when asked for.
struct LargeResults {
  bool polarizabilities = false;  ///< the atom-atom polarizabilities
  bool coefficients = false;      ///< the orbitals' coefficients
};

/// The one place where `tavolen calc` and `tavolen build` call the Hückel calculation, so that a
/// faster solver path for large molecules is chosen here for all of them; the atom-atom
/// polarizabilities only when `polarizabilities`. A large matrix is lent to the calculation as
/// work space, and holds the same values again on return.
HuckelResults run_huckel(SquareMatrix& matrix, int electrons, bool polarizabilities);

/// A model with its results and the indices derived from them.
struct Calculation {
  HuckelModel model;
  HuckelResults results;
  SquareMatrix atom_atom_polarizabilities;      ///< order 0 when not computed
  bool coefficients = true;                     ///< the orbitals' coefficients are written
  std::optional<double> delocalization_energy;  ///< E_pi less the localized reference, in beta
};

/// Calculates a model (its electrons replaced by `electrons` when given), past kAllIndicesAtoms
/// with the N x N results `large` asks for; throws StructureError with the reason when the
/// calculation cannot be carried to its end.
Calculation calculate_model(HuckelModel model, std::optional<int> electrons,
                            LargeResults large = {});

/// The calculation as the classic report takes it: its molecule as a classic input (the title
/// in Windows-1252) with its results.
HuckelRun run_of(const Calculation& calculation);

}  // namespace tavolen
