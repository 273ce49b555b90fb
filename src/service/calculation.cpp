/*
 * Turns a finished model into a calculation: applies a replaced electron count, runs the Hückel
 * calculation, turns a stop into a StructureError and derives the delocalization energy. The
 * options chosen beforehand decide which large matrices are kept and name the OpenBLAS routines. A
 * calculation can then be copied into the run record, whose title is Windows-1252.
 */
#include "service/calculation.h"

#include "huckel/calculate.h"
#include "huckel/run_data.h"
#include "linalg/openblas.h"
#include "structure/reading.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

// Never returns: the cases that break out of the switch end in the throw after it, which words the
// missing empty orbital. Call it only for a real stop, since kNone would get that message too.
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
    case CalculationStop::kNoEmptyOrbital:
    case CalculationStop::kNone:
      break;
  }
  throw StructureError("with " + std::to_string(electrons) +
                       " pi electrons no orbital is left empty");
}

const LinearAlgebra& openblas_routines() {
  return openblas_linear_algebra().routines;
}

}  // namespace

// False does not switch a matrix off; it leaves the choice to the size of the molecule.
CalculationOptions calc_options(bool polarizabilities, bool coefficients) {
  CalculationOptions options;
  options.atom_atom_polarizabilities = polarizabilities ? Wanted::kAlways : Wanted::kBySize;
  options.coefficients = coefficients ? Wanted::kAlways : Wanted::kBySize;
  // Only the function's address is stored, so making options does not itself call into OpenBLAS.
  options.fast_routines = &openblas_routines;
  return options;
}

Calculation calculate_model(HuckelModel model, std::optional<int> electrons,
                            const CalculationOptions& options) {
  Calculation calculation;
  calculation.coefficients = is_wanted(options.coefficients, model.matrix.order);
  // A count equal to the model's own changes nothing. With 6 electrons in the model, asking for 5
  // drops the localized energy, which was worked out for 6, and the reason set here becomes a
  // warning below.
  if (electrons && *electrons != model.electrons) {
    model.electrons = *electrons;
    if (model.localized_energy) {
      model.localized_energy.reset();
      model.localized_reason =
          "delocalization energy not defined: the electron count was set "
          "by --electrons";
    }
  }
  if (model.electrons < 0) {
    throw StructureError("negative electron count " + std::to_string(model.electrons));
  }
  calculation.results = calculate_lending(model.matrix, model.electrons, options);
  if (calculation.results.Stop != CalculationStop::kNone) {
    refuse_stop(calculation.results, model.electrons);
  }
  // Moved, not copied: from here on the matrix is read from the calculation's own field, not from
  // its results.
  calculation.atom_atom_polarizabilities = std::move(calculation.results.AtomAtomPolarizability);
  // Comparing the pointer tells whether these options use OpenBLAS; smaller matrices get no
  // warning about a slow library.
  if (model.matrix.order > kMaxAtoms && options.fast_routines == &openblas_routines &&
      !openblas_linear_algebra().optimized)
    model.warnings.push_back(openblas_linear_algebra().warning);
  if (model.localized_energy) {
    // Benzene with h 0 and k 1: a pi energy of 8 less 6 for three separate double bonds leaves 2,
    // in units of beta.
    calculation.delocalization_energy = calculation.results.PiEnergyBeta - *model.localized_energy;
  } else if (!model.localized_reason.empty()) {
    model.warnings.push_back(model.localized_reason);
  }
  // Has to come last, since the steps above still read the model.
  calculation.model = std::move(model);
  return calculation;
}

HuckelRun run_of(const Calculation& calculation) {
  HuckelRun run;
  // Copies just the HuckelResults base of the run; the fields of the run itself are filled in
  // below.
  static_cast<HuckelResults&>(run) = calculation.results;
  run.Title = make_fixed_text(cp1252_from_utf8(calculation.model.title));
  run.NAtoms = calculation.model.matrix.order;
  run.NPiel = calculation.model.electrons;
  run.TestFlag = calculation.model.test_flag;
  run.HuckelMatrix = calculation.model.matrix;
  return run;
}

}  // namespace tavolen
