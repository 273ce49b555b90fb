/*
 * Runs a band calculation from a checked cell to its results. The levels along the optional path
 * and on the mesh come from the same solver loop, which shares the k points among the cores. The
 * mesh levels alone set the filling, the energy and the density of states, while the gap search
 * also takes in the path and, where it finds a gap, replaces the Fermi level of the filling.
 */
#include "bands/band_structure.h"

#include <algorithm>
#include <complex>

#include "bands/band_filling.h"
#include "huckel/parallel.h"
#include "linalg/routines.h"

namespace tavolen {
namespace {

// The density of states: Gaussians this wide (in beta) on the mesh's levels, on this many points.
constexpr double kDosWidth = 0.05;
constexpr int kDosSamples = 801;

const LinearAlgebra& routines_of(const BandOptions& options) {
  return options.routines != nullptr ? options.routines() : reference_linear_algebra();
}

// More points than this along a direction are no useful band structure or mesh.
constexpr int kLargestMesh = 100000;

// Below this many k points a share, a thread of its own costs more than it saves.
constexpr std::int32_t kLeastPointsAThread = 2;

// Called for the counts that calculate_bands excludes from the gap search: none, all bands full,
// or odd. Bands are numbered from 1 here, so 3 electrons name band 2.
Message gap_reason(std::int64_t electrons, std::int32_t bands) {
  if (electrons == 0) return tr_message("no band gap: no pi electrons");
  if (electrons == 2 * std::int64_t{bands}) return tr_message("no band gap: every band is filled");
  return tr_message("no band gap: band %s is half filled (%s electrons a cell): a metal",
                    electrons / 2 + 1, electrons);
}

}  // namespace

std::vector<double> bands_on(const PeriodicCell& cell, const std::vector<Fraction3>& points,
                             const BandOptions& options) {
  const LinearAlgebra& routines = routines_of(options);
  const auto n = static_cast<std::size_t>(cell.orbitals());
  std::vector<double> levels(points.size() * n);
  const auto count = static_cast<std::int32_t>(points.size());
  // With fewer than four points, or on one core, the library keeps its own thread setting.
  const bool threads =
      options.library_threads != nullptr && count >= 2 * kLeastPointsAThread && core_count() > 1;
  // One library thread a k point, the k points on every core.
  if (threads) options.library_threads(1);
  // The library's thread count outlives this call, so it is set back to the core count on failure
  // as well as on success.
  try {
    on_every_core(count, kLeastPointsAThread, [&](std::int32_t begin, std::int32_t end) {
      // Each share has its own solver and matrix because both are overwritten at every k point;
      // the shares write to separate slices of levels, so no lock is needed.
      HermitianEigenvalues solver(cell.orbitals(), routines);
      std::vector<std::complex<double>> matrix;
      for (std::int32_t p = begin; p < end; ++p) {
        bloch_matrix(cell, points[static_cast<std::size_t>(p)], matrix);
        double* values = levels.data() + static_cast<std::size_t>(p) * n;
        solver.eigenvalues(matrix, values);
        // ZHEEVD returns ascending values; reversed, band 0 is the most bonding, the order
        // band_gap relies on.
        std::reverse(values, values + n);
      }
    });
  } catch (...) {
    if (threads) options.library_threads(core_count());
    throw;
  }
  if (threads) options.library_threads(core_count());
  return levels;
}

BandResults calculate_bands(const PeriodicCell& cell, const BandOptions& options) {
  check_cell(cell);
  BandResults results;
  results.bands = cell.orbitals();
  results.electrons = options.electrons.value_or(cell.electrons);
  // The limit is computed in 64 bits, since twice a 32-bit orbital count could overflow.
  if (results.electrons < 0 || results.electrons > 2 * std::int64_t{results.bands})
    throw BandsError(tr_message("%s pi electrons a cell: a cell of %s pi atoms holds 0 to %s",
                                results.electrons, results.bands, 2 * std::int64_t{results.bands}));
  if (options.mesh_points < 1 || options.mesh_points > kLargestMesh)
    throw BandsError(tr_message("--kmesh %s: from 1 to %s points a direction", options.mesh_points,
                                kLargestMesh));
  if (options.path_steps && (*options.path_steps < 1 || *options.path_steps > kLargestMesh))
    throw BandsError(
        tr_message("--bands %s: from 1 to %s points a segment", *options.path_steps, kLargestMesh));
  std::vector<PathCorner> corners =
      options.corners.empty() ? default_corners(cell) : options.corners;
  if (options.path_steps) {
    results.path = band_path(cell, corners, *options.path_steps);
    results.path_x = bands_on(cell, results.path->k, options);
  }
  const std::vector<Fraction3> mesh = k_mesh(cell, options.mesh_points);
  const std::vector<double> levels = bands_on(cell, mesh, options);
  results.mesh_points = options.mesh_points;
  results.mesh_size = mesh.size();
  const MeshFilling filling = fill_mesh(levels, mesh.size(), results.electrons);
  results.fermi_x = filling.fermi_x;
  results.pi_energy_beta = filling.energy_beta;
  // Only an even count strictly between empty and full leaves a whole occupied band with an empty
  // one after it, which band_gap needs for its two indices.
  if (results.electrons % 2 == 0 && results.electrons > 0 &&
      results.electrons < 2 * std::int64_t{results.bands}) {
    std::vector<const std::vector<double>*> sets{&levels};
    std::vector<const std::vector<Fraction3>*> points{&mesh};
    if (results.path) {
      // The path first: its corners, where the edges most often are, name them.
      sets.insert(sets.begin(), &results.path_x);
      points.insert(points.begin(), &results.path->k);
    }
    // The path can pass through edges that the mesh misses, so the gap may be narrower than the
    // mesh shows. The Fermi level is then centred between these edges to agree with the reported
    // gap.
    results.gap = band_gap(sets, points, results.bands, results.electrons, corners);
    if (!results.gap->metallic)
      results.fermi_x = 0.5 * (results.gap->valence.x + results.gap->conduction.x);
  } else {
    results.gap_reason = gap_reason(results.electrons, results.bands);
  }
  results.dos = density_of_states(levels, mesh.size(), kDosWidth, kDosSamples);
  return results;
}

}  // namespace tavolen
