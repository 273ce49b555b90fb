#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "sparse/matrix.h"

namespace tavolen {

/// Cartesian coordinates in ångström.
using Position = std::array<double, 3>;

/// The C-C distances that make a pi bond, in ångström: from a triple bond's 1.20 to well past an
/// aromatic ring's 1.40 and a single bond's 1.54.
struct BondRange {
  double shortest = 1.2;
  double longest = 1.7;
};

/// Atoms closer than this (in ångström) stand on top of each other: the file is refused.
inline constexpr double kOnTopDistance = 0.5;

/// A carbon pi system read from an XYZ file.
struct XyzMolecule {
  std::string title;                     ///< the comment line
  std::vector<Position> carbons;         ///< in file order, hydrogens left out
  std::vector<std::int32_t> file_atoms;  ///< each carbon's atom number in the file, from 1
  std::vector<std::pair<std::int32_t, std::int32_t>> bonds;  ///< carbon pairs (from 0), a < b
};

/// Reads the first frame of an XYZ file: the atom count, the comment, then "ELEMENT X Y Z" a line.
/// Carbons (C or 6) are the pi atoms, hydrogens (H, D or 1) are left out, any other element is
/// refused; bonds join carbons `range` apart, found through a grid of cells in O(N). Throws
/// SparseError "line L: reason" for a bad file and for atoms on top of each other.
XyzMolecule read_xyz(std::istream& in, const BondRange& range = {});

/// The Hückel matrix of the molecule: 0 on the diagonal, 1 for each bond.
SparseSymmetricMatrix huckel_matrix(const XyzMolecule& molecule);

/// Bonds between `positions` `range` apart, through the grid of cells; pairs closer than
/// kOnTopDistance are returned in `on_top` (the first one found) when it is not null.
std::vector<std::pair<std::int32_t, std::int32_t>> bonds_by_distance(
    const std::vector<Position>& positions, const BondRange& range,
    std::pair<std::int32_t, std::int32_t>* on_top);

/// Writes the carbons as an XYZ file with `title` as its comment line.
void write_xyz(std::ostream& out, const std::vector<Position>& carbons, const std::string& title);

}  // namespace tavolen
