#pragma once

#include <optional>
#include <string>

#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "structure/model.h"

namespace tavolen {

/// The one place where `tavolen calc` and `tavolen build` call the Hückel calculation, so that a
/// faster solver path for large molecules is chosen here for all of them.
HuckelResults run_huckel(const SquareMatrix& matrix, int electrons);

/// A model with its results and the indices derived from them.
struct Calculation {
  HuckelModel model;
  HuckelResults results;
  SquareMatrix atom_atom_polarizabilities;
  std::optional<double> delocalization_energy;  ///< E_pi less the localized reference, in beta
};

/// Calculates a model (its electrons replaced by `electrons` when given); throws StructureError
/// with the reason when the calculation cannot be carried to its end.
Calculation calculate_model(HuckelModel model, std::optional<int> electrons);

}  // namespace tavolen
