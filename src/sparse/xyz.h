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

/// The distances that make a pi bond between two elements (atomic numbers, in either order).
struct PairRange {
  int a = 6;
  int b = 6;
  BondRange range;
};

/// The pi bonds between carbon and the heteroatoms, and between heteroatoms, in ångström: each
/// range from a little below the multiple bond to a little past the single bond (C-N 1.12-1.60
/// from nitrile to amine, C-O 1.15-1.55, C-S 1.55-1.90, ...). Pairs not listed are never bonded.
std::vector<PairRange> heteroatom_ranges();

/// How an XYZ file is read.
struct XyzOptions {
  BondRange carbon;                                    ///< C-C
  std::vector<PairRange> pairs = heteroatom_ranges();  ///< pairs with a heteroatom
  /// X-H: hydrogens this close count among a heteroatom's neighbours (N-H 1.01, S-H 1.34).
  BondRange hydrogen{0.85, 1.45};
  /// Whether elements other than carbon become pi atoms (a parameter set gives their h and k);
  /// without, any is refused.
  bool heteroatoms = false;
};

/// A pi system read from an XYZ file: carbons, and with XyzOptions::heteroatoms other elements.
struct XyzMolecule {
  std::string title;                     ///< the comment line
  std::vector<Position> carbons;         ///< the pi atoms in file order, hydrogens left out
  std::vector<std::int32_t> file_atoms;  ///< each pi atom's atom number in the file, from 1
  std::vector<std::pair<std::int32_t, std::int32_t>> bonds;  ///< pi atom pairs (from 0), a < b
  /// Each pi atom's atomic number; empty when every one is a carbon.
  std::vector<std::uint8_t> elements;
  /// Hydrogens bonded to each pi atom, with `elements`; empty when every one is a carbon.
  std::vector<std::uint8_t> hydrogens;
};

/// The line of the file an atom (numbered from 1) stands on.
inline std::int64_t line_of_atom(std::int32_t file_atom) {
  return std::int64_t{file_atom} + 2;
}

/// The symbol of a pi atom's element ("N" for 7); empty for an element not read.
std::string element_symbol(int atomic_number);

/// Reads the first frame of an XYZ file: the atom count, the comment, then "ELEMENT X Y Z" a line
/// (a symbol or an atomic number). Carbons are pi atoms, hydrogens (H, D or 1) are left out, other
/// elements are pi atoms when `options` allows it and refused otherwise; bonds join pi atoms
/// their pair's range apart, found through a grid of cells in O(N). Throws SparseError "line L:
/// reason" for a bad file and for atoms on top of each other.
XyzMolecule read_xyz(std::istream& in, const XyzOptions& options = {});

/// The Hückel matrix of a carbon molecule: 0 on the diagonal, 1 for each bond.
SparseSymmetricMatrix huckel_matrix(const XyzMolecule& molecule);

/// Bonds between `positions` `range` apart, through the grid of cells; pairs closer than
/// kOnTopDistance are returned in `on_top` (the first one found) when it is not null.
std::vector<std::pair<std::int32_t, std::int32_t>> bonds_by_distance(
    const std::vector<Position>& positions, const BondRange& range,
    std::pair<std::int32_t, std::int32_t>* on_top);

/// Writes the carbons as an XYZ file with `title` as its comment line.
void write_xyz(std::ostream& out, const std::vector<Position>& carbons, const std::string& title);

}  // namespace tavolen
