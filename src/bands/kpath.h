#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bands/bloch.h"
#include "bands/cell.h"

namespace tavolen {

/// A named corner of a path through the Brillouin zone ("G" is Gamma).
struct PathCorner {
  std::string label;
  Fraction3 k{};
};

/// The k points of a band structure: the corners joined by straight segments, each segment cut
/// into equal steps.
struct KPath {
  std::vector<PathCorner> corners;
  std::vector<Fraction3> k;      ///< every point, in fractions of the reciprocal vectors
  std::vector<double> distance;  ///< the length along the path to each point (Cartesian k)
  std::vector<std::size_t> at;   ///< each corner's place among the points
};

/// The points of a band structure along the path: the lattice's usual one unless `corners` are
/// given (1D: G -> X; 2D hexagonal: G -> K -> M -> G; other 2D: G -> X -> S -> Y -> G; 3D: the
/// same with Z after it), `steps` a segment.
KPath band_path(const PeriodicCell& cell, const std::vector<PathCorner>& corners, int steps);

/// The usual path of the cell's lattice (above).
std::vector<PathCorner> default_corners(const PeriodicCell& cell);

/// Reads a path "G 0 0 0, X 0.5 0 0, ..." (a label and three fractions a corner, commas between
/// corners; a label may be a Greek name "Gamma"); throws BandsError naming the corner and the
/// fault: fewer than two corners, a bad number, a label missing.
std::vector<PathCorner> parse_kpath(std::string_view text);

/// Checks that the corners move only along the cell's periodic directions: throws BandsError
/// naming the corner that does not.
void check_corners(const PeriodicCell& cell, const std::vector<PathCorner>& corners);

/// The uniform mesh of `points` k points along each periodic direction (fractions m / points,
/// Gamma included): points^dimensions of them.
std::vector<Fraction3> k_mesh(const PeriodicCell& cell, int points);

}  // namespace tavolen
