#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "compute/model_changes.h"
#include "huckel/calculate.h"
#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "structure/model.h"

namespace RDKit {
class ROMol;
}

namespace tavolen {

/// The options `tavolen calc`, the desktop and the Python module calculate with: every N x N
/// result up to kAllIndicesAtoms, past it those `polarizabilities` and `coefficients` ask for,
/// and OpenBLAS past the classic capacity.
CalculationOptions calc_options(bool polarizabilities = false, bool coefficients = false);

/// A model with its results and the indices derived from them.
struct Calculation {
  HuckelModel model;
  HuckelResults results;
  SquareMatrix atom_atom_polarizabilities;      ///< order 0 when not computed
  bool coefficients = true;                     ///< the orbitals' coefficients are written
  std::optional<double> delocalization_energy;  ///< E_pi less the localized reference, in beta
  Analysis analysis;                            ///< reactivity, aromaticity, polynomials
  std::optional<OmegaResult> omega;             ///< when the omega technique ran
  /// Up to kMaxAtoms, the results as the classic calculation gives them, for the classic report;
  /// `results` are the refined ones (double occupations, the signed Coulson matrix).
  HuckelResults classic_results;
  /// The structure the model was built from, as read (null for a classic file or a matrix):
  /// what the pictures draw, without reading the input again.
  std::shared_ptr<const RDKit::ROMol> structure;
};

/// Calculates a model (its electrons replaced by `electrons` when given, then `changes` made to
/// it) with `options`, and analyses it; a large
/// model's matrix is lent to the calculation as work space. Throws StructureError with the
/// reason when the calculation cannot be carried to its end.
Calculation calculate_model(HuckelModel model, std::optional<int> electrons,
                            const CalculationOptions& options = calc_options(),
                            const ModelChanges& changes = {});

/// What the delocalization energy is measured against, as the outputs name it.
inline constexpr const char* kDelocalizationReference =
    "localized: isolated double bonds, each lone pair and cationic, anionic or radical centre at "
    "its own alpha";

/// The Pauling bond order of the model's bond `bond` (from 0); none where resonance theory does
/// not apply or the molecule has no Kekulé structure.
std::optional<double> pauling_order(const Calculation& calculation, std::size_t bond);

/// The molecule of a calculation as the classic report takes it beside the results: a classic
/// input, the title in Windows-1252.
HuckelInput input_of(const Calculation& calculation);

/// The results the classic report prints: the classic calculation's own numbers (single-precision
/// occupations, bond orders below zero written as zero) wherever it has them.
const HuckelResults& report_results(const Calculation& calculation);

}  // namespace tavolen
