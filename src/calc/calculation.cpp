/*
 * Takes a molecule's model through the Hückel calculation and gathers the results. calculate_model
 * settles the electron count and which N x N results are wanted, lets run_huckel choose the solver
 * by matrix order, turns a stop into a StructureError, and then adds the derived values and
 * warnings. run_of repackages a finished calculation for the classic report.
 */
#include "calc/calculation.h"

#include "huckel/calculate.h"
#include "huckel/polarizability.h"
#include "huckel/run_data.h"
#include "linalg/openblas.h"
#include "structure/reading.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

[[noreturn]] void refuse_stop(const HuckelResults& results, int electrons) {
  switch (results.Stop) {
    case CalculationStop::kOverflowingRow:
      throw StructureError("row " + std::to_string(results.OverflowingRow) +
                           " of the matrix is too large to calculate");
    case CalculationStop::kDecompositionFailed:
      throw StructureError("the eigenvalue decomposition failed");
    case CalculationStop::kNoOccupiedOrbital:
      throw StructureError("with " + std::to_string(electrons) +
                           " pi electrons no orbital is occupied");
    case CalculationStop::kNotFinite:
      throw StructureError("the pi energy or an index is not a finite number");
    // Both leave the switch for the throw below, so this function never returns; calculate_model
    // calls it only when the stop is not kNone.
    case CalculationStop::kNoEmptyOrbital:
    case CalculationStop::kNone:
      break;
  }
  throw StructureError("with " + std::to_string(electrons) +
                       " pi electrons no orbital is left empty");
}

}  // namespace

HuckelResults run_huckel(SquareMatrix& matrix, int electrons, bool polarizabilities) {
  // Up to the classic capacity the classic calculation, whose bits the classic report of the
  // same molecule has; past it the fast solver and the indices as matrix products on OpenBLAS.
  if (matrix.order <= kMaxAtoms) return calculate(matrix, electrons);
  const LoadedLinearAlgebra& linear_algebra = openblas_linear_algebra();
  CalculationOptions options;
  options.atom_atom_polarizabilities = polarizabilities;
  options.routines = &linear_algebra.routines;
  return calculate_lending(matrix, electrons, options);
}

Calculation calculate_model(HuckelModel model, std::optional<int> electrons, LargeResults large) {
  Calculation calculation;
  const bool all = model.matrix.order <= kAllIndicesAtoms;
  // At order 300 both N x N results are on whatever was asked; from 301 each follows its own flag
  // in large.
  const bool polarizabilities = all || large.polarizabilities;
  calculation.coefficients = all || large.coefficients;
  // The localized reference belongs to the model's own electron count, so another count drops it
  // and records why. Giving the same count changes nothing, and a model without a reference keeps
  // the reason it came with.
  if (electrons && *electrons != model.electrons) {
    model.electrons = *electrons;
    if (model.localized_energy) {
      model.localized_energy.reset();
      model.localized_reason =
          "delocalization energy not defined: the electron count was set "
          "by --electrons";
    }
  }
  // Tested after the replacement, so it covers the model's own count as well as a given one.
  if (model.electrons < 0) {
    throw StructureError("negative electron count " + std::to_string(model.electrons));
  }
  calculation.results = run_huckel(model.matrix, model.electrons, polarizabilities);
  if (calculation.results.Stop != CalculationStop::kNone) {
    refuse_stop(calculation.results, model.electrons);
  }
  // A matrix the solver already filled is moved out rather than copied, so later code must read it
  // from the calculation, not from its results. Otherwise it is computed from the results, if
  // wanted.
  if (calculation.results.AtomAtomPolarizability.order > 0)
    calculation.atom_atom_polarizabilities = std::move(calculation.results.AtomAtomPolarizability);
  else if (polarizabilities)
    calculation.atom_atom_polarizabilities = atom_atom_polarizabilities(calculation.results);
  if (model.matrix.order > kMaxAtoms && !openblas_linear_algebra().optimized)
    model.warnings.push_back(openblas_linear_algebra().warning);
  if (model.localized_energy) {
    // For benzene with six electrons, a pi energy of 8 less a localized reference of 6 gives 2.
    calculation.delocalization_energy = calculation.results.PiEnergyBeta - *model.localized_energy;
  } else if (!model.localized_reason.empty()) {
    model.warnings.push_back(model.localized_reason);
  }
  // The model is moved last because the steps above still read it and add warnings to it.
  calculation.model = std::move(model);
  return calculation;
}

HuckelRun run_of(const Calculation& calculation) {
  HuckelRun run;
  // Assigns only the results part of the run; the molecule's own fields are filled in below.
  static_cast<HuckelResults&>(run) = calculation.results;
  run.Title = make_fixed_text(cp1252_from_utf8(calculation.model.title));
  run.NAtoms = calculation.model.matrix.order;
  run.NPiel = calculation.model.electrons;
  run.TestFlag = calculation.model.test_flag;
  run.HuckelMatrix = calculation.model.matrix;
  return run;
}

}  // namespace tavolen
