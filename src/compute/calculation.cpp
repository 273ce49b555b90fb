/*
 * Carries a model through the dense calculation and gathers what the outputs show. calculate_model
 * changes the electrons and the matrix first, then solves, turns a stop into an exception, refines
 * and analyses the results, and at the end moves the model into the Calculation. Up to kMaxAtoms
 * an unrefined copy of the results is kept beside the refined ones, and report_results chooses
 * between them. Warnings gather in the model on the way, so they must be added before it is moved.
 */
#include "compute/calculation.h"

#include "analysis/indices.h"
#include "huckel/calculate.h"
#include "huckel/run_data.h"
#include "linalg/openblas.h"
#include "structure/reading.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

// The caller has ruled out kNone, so what leaves the switch is kNoEmptyOrbital, and the throw at
// the end is its message.
[[noreturn]] void refuse_stop(const HuckelResults& results, int electrons) {
  switch (results.Stop) {
    case CalculationStop::kOverflowingRow:
      throw StructureError(
          tr_message("row %s of the matrix is too large to calculate", results.OverflowingRow));
    case CalculationStop::kDecompositionFailed:
      throw StructureError(tr_message("the eigenvalue decomposition failed"));
    case CalculationStop::kNoOccupiedOrbital:
      throw StructureError(tr_message("with %s pi electrons no orbital is occupied", electrons));
    case CalculationStop::kNotFinite:
      throw StructureError(tr_message("the pi energy or an index is not a finite number"));
    case CalculationStop::kNoEmptyOrbital:
    case CalculationStop::kNone:
      break;
  }
  throw StructureError(tr_message("with %s pi electrons no orbital is left empty", electrons));
}

// A plain function, so that options can hold its address: the library is asked for when the
// routines are needed, and calculate_model compares the address to know whether OpenBLAS was the
// choice.
const LinearAlgebra& openblas_routines() {
  return openblas_linear_algebra().routines;
}

// The results the calc path shows beyond the classic ones, and the analyses of them.
void analyse_calculation(Calculation& calculation, HuckelModel& model,
                         const CalculationOptions& options, bool electrons_changed, bool twisted) {
  HuckelResults& results = calculation.results;
  const int n = model.matrix.order;
  // The copy must be taken before refine_results, which changes the results in place.
  if (n <= kMaxAtoms) calculation.classic_results = results;
  const LinearAlgebra* routines = nullptr;
  // Up to kMaxAtoms the routines stay null and the bond orders classic; past it fast_routines,
  // when set, goes before routines.
  if (n > kMaxAtoms)
    routines = options.fast_routines != nullptr ? &options.fast_routines() : options.routines;
  refine_results(model.matrix, results, calculation.atom_atom_polarizabilities, routines,
                 n > kMaxAtoms ? options.bond_orders : BondOrderForm::kClassic);
  calculation.analysis = analyse(pi_system_of(model, electrons_changed, twisted), results);
  for (const Message& warning : calculation.analysis.warnings)
    model.warnings.push_back(warning);
}

}  // namespace

CalculationOptions calc_options(bool polarizabilities, bool coefficients) {
  CalculationOptions options;
  // False does not mean never: kBySize leaves the choice to the matrix order.
  options.atom_atom_polarizabilities = polarizabilities ? Wanted::kAlways : Wanted::kBySize;
  options.coefficients = coefficients ? Wanted::kAlways : Wanted::kBySize;
  options.fast_routines = &openblas_routines;
  // refine_results replaces classic bond orders with the Coulson matrix: past the classic
  // capacity the calculation gives that matrix itself.
  options.bond_orders = BondOrderForm::kCoulson;
  return options;
}

Calculation calculate_model(HuckelModel model, std::optional<int> electrons,
                            const CalculationOptions& options, const ModelChanges& changes) {
  Calculation calculation;
  calculation.coefficients = is_wanted(options.coefficients, model.matrix.order);
  // A count equal to the model's own changes nothing, so the localized reference stays valid.
  const bool electrons_set = electrons && *electrons != model.electrons;
  if (electrons_set) {
    model.electrons = *electrons;
    if (model.localized_energy) {
      model.localized_energy.reset();
      model.localized_reason = tr_message(
          "delocalization energy not defined: the electron count was set by "
          "--electrons");
    }
  }
  const bool electrons_changed = electrons_set || (changes.charge && *changes.charge != 0);
  // The charge is taken from the count set above: --electrons 8 with --charge 1 calculates 7.
  if (changes.charge) apply_charge(model, *changes.charge);
  // Catches a negative --electrons given without a charge; with one, apply_charge has already
  // thrown.
  if (model.electrons < 0) {
    throw StructureError(tr_message("negative electron count %s", model.electrons));
  }
  apply_twists(model, changes.twists);
  // Omega runs after the charge and the twists, because its iteration depends on both the electron
  // count and the matrix.
  if (changes.omega) calculation.omega = apply_omega(model, *changes.omega);
  calculation.results = calculate_lending(model.matrix, model.electrons, options);
  if (calculation.results.Stop != CalculationStop::kNone) {
    refuse_stop(calculation.results, model.electrons);
  }
  // Moved out before the analysis, so that the classic copy of the results does not hold this N x
  // N matrix a second time.
  calculation.atom_atom_polarizabilities = std::move(calculation.results.AtomAtomPolarizability);
  analyse_calculation(calculation, model, options, electrons_changed || changes.omega.has_value(),
                      !changes.twists.empty());
  if (model.matrix.order > kMaxAtoms && options.fast_routines == &openblas_routines &&
      !openblas_linear_algebra().optimized)
    model.warnings.push_back(Message::verbatim(openblas_linear_algebra().warning));
  if (model.localized_energy) {
    calculation.delocalization_energy = calculation.results.PiEnergyBeta - *model.localized_energy;
  } else if (!model.localized_reason.empty()) {
    model.warnings.push_back(model.localized_reason);
  }
  calculation.model = std::move(model);
  return calculation;
}

std::optional<double> pauling_order(const Calculation& calculation, std::size_t bond) {
  const auto& resonance = calculation.analysis.resonance;
  // A bond index past the end gives no value instead of reading outside the vector.
  if (!resonance || bond >= resonance->pauling.size()) return std::nullopt;
  return resonance->pauling[bond];
}

const HuckelResults& report_results(const Calculation& calculation) {
  // An eigenvector matrix of order 0 marks classic results that were not filled, as for a model
  // past kMaxAtoms.
  return calculation.classic_results.Eigenvectors.order > 0 ? calculation.classic_results
                                                            : calculation.results;
}

HuckelInput input_of(const Calculation& calculation) {
  HuckelInput input;
  input.Title = make_fixed_text(cp1252_from_utf8(calculation.model.title));
  input.NAtoms = calculation.model.matrix.order;
  input.NPiel = calculation.model.electrons;
  input.TestFlag = calculation.model.test_flag;
  input.HuckelMatrix = calculation.model.matrix;
  return input;
}

}  // namespace tavolen
