#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bands/bloch.h"
#include "bands/cell.h"
#include "bands/kpath.h"

namespace tavolen {

/// k points a segment of the band path unless a number is given.
inline constexpr int kDefaultPathSteps = 60;
/// k points along each periodic direction of the mesh unless a number is given.
inline constexpr int kDefaultMeshPoints = 60;

/// What a band calculation computes and how.
struct BandOptions {
  std::optional<int> path_steps;    ///< the band path, this many points a segment; none: no path
  std::vector<PathCorner> corners;  ///< the path's corners; empty: the lattice's usual path
  int mesh_points = kDefaultMeshPoints;   ///< the mesh of the Fermi level, the gap, E and the DOS
  std::optional<std::int64_t> electrons;  ///< pi electrons a cell; none: the cell's own count
  /// The routines ZHEEVD comes from, looked up when the calculation starts; null: the reference
  /// LAPACK linked in.
  const LinearAlgebra& (*routines)() = nullptr;
  /// Sets the threads of the routines' library (OpenBLAS's) when they are not the reference
  /// ones: each k point then runs on one, the k points side by side on every core.
  void (*library_threads)(int) = nullptr;
};

/// Where a band is at its edge: the k point, its corner's label when it is one, and x there.
struct BandEdge {
  Fraction3 k{};
  std::string label;  ///< empty when k is no corner of the path
  double x = 0.0;
};

/// The gap between the highest occupied band and the lowest empty one, in units of beta (the
/// occupied band's lowest x less the empty band's highest x), 0 when they touch or overlap.
struct BandGap {
  double x = 0.0;
  bool direct = false;    ///< both edges at one k point
  bool metallic = false;  ///< the bands touch or overlap: no gap
  BandEdge valence;       ///< the occupied band's edge (its smallest x)
  BandEdge conduction;    ///< the empty band's edge (its largest x)
};

/// A density of states per cell: states per unit of x (each band integrates to 1), Gaussians of
/// `width` on the mesh's levels.
struct BandDensity {
  double width = 0.0;
  std::vector<double> x;
  std::vector<double> density;
};

/// The band structure of a cell and what the filled bands give.
struct BandResults {
  std::int32_t bands = 0;      ///< orbitals a cell
  std::int64_t electrons = 0;  ///< pi electrons a cell
  std::optional<KPath> path;   ///< with BandOptions::path_steps
  std::vector<double> path_x;  ///< band x at each path point, descending, bands per point
  int mesh_points = 0;
  std::size_t mesh_size = 0;    ///< k points of the mesh
  double fermi_x = 0.0;         ///< mid-gap, or the highest filled level of a metal
  std::optional<BandGap> gap;   ///< none for an odd count, no electrons or all bands filled
  Message gap_reason;           ///< why there is no gap, when there is none
  double pi_energy_beta = 0.0;  ///< E_pi a cell = electrons alpha + pi_energy_beta beta
  BandDensity dos;
  /// The x at `band` (from 0, most bonding first) of path point `point`.
  double x_at(std::size_t point, std::int32_t band) const {
    return path_x[point * static_cast<std::size_t>(bands) + static_cast<std::size_t>(band)];
  }
};

/// Band energies x (descending, `cell.orbitals()` a point) at each of `points`, on every core.
std::vector<double> bands_on(const PeriodicCell& cell, const std::vector<Fraction3>& points,
                             const BandOptions& options);

/// The whole band calculation of a cell: checks it (check_cell), the band path when asked, the
/// mesh with the Fermi level, the gap (over the mesh and the path), E_pi a cell and the density
/// of states. Throws BandsError for a cell that cannot be calculated or an electron count
/// outside 0 to twice the orbitals.
BandResults calculate_bands(const PeriodicCell& cell, const BandOptions& options);

}  // namespace tavolen
