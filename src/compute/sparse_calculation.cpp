#include "compute/sparse_calculation.h"

#include "compute/sparse_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "compute/model_changes.h"
#include "compute/xyz_model.h"
#include "sparse/matrix_market.h"
#include "sparse/text_numbers.h"
#include "sparse/xyz.h"
#include "structure/reading.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

std::string three_digits(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.3g", value);
  return text.data();
}

// Random vectors added to the density of states until the pi energy's bound is within
// `tolerance`; a warning says why when it cannot be.
void reach_tolerance(SparseCalculation& calculation, double tolerance, std::uint64_t seed,
                     std::int64_t electrons) {
  KpmTolerance wanted;
  wanted.tolerance = tolerance;
  wanted.seed = seed;
  const EnergyEstimate estimate = kpm_pi_energy_within(calculation.input.matrix, *calculation.dos,
                                                       wanted, calculation.window.fermi, electrons);
  calculation.energy = estimate;
  if (estimate.error <= tolerance) return;
  if (estimate.resolution >= tolerance) {
    calculation.input.warnings.push_back(
        tr_message("the pi energy's bound stays above --dos-tolerance %s: the %s moments alone "
                   "leave %s (more of them: --dos=M)",
                   three_digits(tolerance), static_cast<long long>(calculation.dos->moments.size()),
                   three_digits(estimate.resolution)));
    return;
  }
  calculation.input.warnings.push_back(
      tr_message("the pi energy's bound stays above --dos-tolerance %s after %s random vectors",
                 three_digits(tolerance), calculation.dos->vectors));
}

// --electrons, or the molecule's own count less --charge.
std::int64_t electrons_of(const SparseInput& input, const CalcSettings& settings) {
  if (settings.electrons) return *settings.electrons;
  const int charge = settings.changes.charge.value_or(0);
  const std::int64_t electrons = input.electrons - charge;
  if (electrons < 0) {
    throw StructureError(tr_message("--charge %s leaves %s pi electrons", charge, electrons));
  }
  return electrons;
}

}  // namespace

bool takes_sparse_path(const MoleculeJob& job, const CalcSettings& settings) {
  if (settings.sparse.asked()) return true;
  return is_sparse_kind(job.kind) && job.error.empty() && declared_order(job) > settings.max_atoms;
}

SparseInput sparse_input_of(const MoleculeJob& job, const CalcSettings& settings) {
  if (is_sparse_kind(job.kind)) return read_sparse_file(job, settings);
  std::vector<std::array<double, 3>> places;
  const HuckelModel model = job.kind == InputKind::kClassic || !job.error.empty()
                                ? model_of_job(job, settings)
                                : structure_pi_system(job, settings, &places);
  SparseInput input;
  input.title = model.title;
  input.params = model.params;
  input.matrix = sparse_of(model);
  input.electrons = model.electrons;
  input.warnings = model.warnings;
  // A molfile without coordinates puts every atom at the origin: no places to draw.
  if (std::any_of(places.begin(), places.end(), [&](const auto& p) { return p != places[0]; }))
    input.plane = pictures::plane_of(places);
  return input;
}

// The omega technique iterates on the atoms' charges and a twist changes one bond of the dense
// model: the sparse path has neither, so it refuses them rather than compute the untouched matrix.
void refuse_dense_only_changes(const CalcSettings& settings) {
  if (settings.changes.omega) {
    throw UsageRefusal(
        tr_message("--omega needs the dense calculation; it does not go with "
                   "--frontier, --dos or an input past --max-atoms"));
  }
  if (!settings.changes.twists.empty()) {
    throw UsageRefusal(
        tr_message("--twist needs the dense calculation; it does not go with "
                   "--frontier, --dos or an input past --max-atoms"));
  }
}

SparseCalculation calculate_sparse(SparseInput input, const CalcSettings& settings) {
  refuse_dense_only_changes(settings);
  SparseCalculation calculation;
  calculation.input = std::move(input);
  const SparseSymmetricMatrix& matrix = calculation.input.matrix;
  std::int64_t diagonal = 0;
  for (std::int32_t row = 0; row < matrix.order(); ++row)
    if (matrix.diagonal(row) != 0.0) ++diagonal;
  calculation.bonds = (matrix.stored() - diagonal) / 2;
  const std::int64_t electrons = electrons_of(calculation.input, settings);
  FrontierOptions options;
  options.orbitals = settings.sparse.frontier.value_or(kDefaultFrontierOrbitals);
  // The orbital pictures need the HOMO's and the LUMO's coefficients.
  options.vectors =
      settings.sparse.coefficients || (settings.pictures.any() && !calculation.input.plane.empty());
  calculation.coefficients = settings.sparse.coefficients;
  // Begun before the window: under mpirun the other ranks compute it meanwhile.
  std::optional<KpmInProgress> dos;
  KpmOptions kpm;
  if (settings.sparse.dos()) {
    kpm.moments = settings.sparse.dos_moments.value_or(kDefaultDosMoments);
    kpm.vectors = settings.sparse.dos_vectors.value_or(0);
    dos.emplace(matrix, kpm);
  }
  calculation.window = frontier_window(matrix, electrons, options);
  if (dos) {
    calculation.dos = dos->take();
    calculation.energy = kpm_pi_energy(*calculation.dos, calculation.window.fermi, electrons);
    if (settings.sparse.dos_tolerance)
      reach_tolerance(calculation, *settings.sparse.dos_tolerance, kpm.seed, electrons);
  }
  return calculation;
}

}  // namespace tavolen
