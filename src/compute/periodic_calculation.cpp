/*
 * Turns a run's settings into options for the band calculation and runs it on one cell: changes a
 * cell cannot take are refused first, then the cell is read, and its electron count and size
 * decide the options. Refusals leave as exceptions, so a returned result holds both model and
 * bands.
 */
#include "compute/periodic_calculation.h"

#include <cstdint>

#include "compute/model_changes.h"
#include "linalg/openblas.h"
#include "structure/reading.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// Past this many orbitals a cell's ZHEEVD is worth OpenBLAS's blocked routines; below it the
// reference one is as fast and loads nothing.
constexpr std::int32_t kOptimizedOrbitals = 64;

const LinearAlgebra& openblas_routines() {
  return openblas_linear_algebra().routines;
}

// Does nothing unless the optimized library was loaded and offers a thread setter.
void openblas_threads(int threads) {
  const LoadedLinearAlgebra& loaded = openblas_linear_algebra();
  if (loaded.optimized && loaded.set_threads != nullptr) loaded.set_threads(threads);
}

// The omega technique and a twisted bond change one molecule's model: a cell has neither.
void refuse_molecule_changes(const CalcSettings& settings) {
  if (settings.changes.omega)
    throw UsageRefusal(tr_message("--omega does not go with a periodic cell or a repeat unit"));
  if (!settings.changes.twists.empty())
    throw UsageRefusal(tr_message("--twist does not go with a periodic cell or a repeat unit"));
}

}  // namespace

BandOptions band_options(const PeriodicCell& cell, const CalcSettings& settings) {
  BandOptions options;
  options.path_steps = settings.bands.path_steps;
  // Corners alone imply a path, so they bring the default step count; a count that was given
  // stays.
  if (!settings.bands.corners.empty() && !options.path_steps)
    options.path_steps = kDefaultPathSteps;
  options.corners = settings.bands.corners;
  options.mesh_points = settings.bands.mesh.value_or(kDefaultMeshPoints);
  // An explicit count wins over a charge; with neither, the options keep their own default.
  if (settings.electrons) {
    options.electrons = *settings.electrons;
  } else if (settings.changes.charge) {
    // The charge is per cell: 2 electrons with charge 2 leave 0, which passes, while charge 3
    // leaves -1 and is refused.
    const std::int64_t electrons = cell.electrons - *settings.changes.charge;
    if (electrons < 0)
      throw StructureError(tr_message("--charge %s leaves %s pi electrons a cell",
                                      *settings.changes.charge, electrons));
    options.electrons = electrons;
  }
  if (cell.orbitals() >= kOptimizedOrbitals) {
    // Functions are handed over, not their results, so this line itself does not load the library.
    options.routines = &openblas_routines;
    options.library_threads = &openblas_threads;
  }
  return options;
}

PeriodicCalculation calculate_periodic(const MoleculeJob& job, const CalcSettings& settings) {
  refuse_molecule_changes(settings);
  PeriodicCalculation calculation;
  calculation.model = periodic_model_of(job, settings);
  calculation.bands =
      calculate_bands(calculation.model.cell, band_options(calculation.model.cell, settings));
  return calculation;
}

}  // namespace tavolen
