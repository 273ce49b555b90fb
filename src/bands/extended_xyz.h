#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bands/cell.h"
#include "sparse/xyz.h"

namespace tavolen {

/// A bond between pi atoms `a` <= `b` (from 0) of the home cell and of the cell `shift` away.
struct PeriodicBond {
  std::int32_t a = 0;
  std::int32_t b = 0;
  CellShift shift{};
};

/// A cell read from an extended XYZ file: its lattice, its pi atoms and their bonds within the
/// cell and to the neighbouring cells.
struct PeriodicStructure {
  std::string title;  ///< the comment line without its Lattice=, pbc= and Properties=
  std::array<Vector3, 3> lattice{};
  std::array<bool, 3> periodic{};
  std::vector<Position> positions;       ///< the pi atoms, in file order
  std::vector<std::int32_t> file_atoms;  ///< each pi atom's atom number in the file, from 1
  std::vector<std::uint8_t> elements;    ///< each pi atom's atomic number
  std::vector<std::uint8_t> hydrogens;   ///< hydrogens bonded to each pi atom, images counted
  std::vector<PeriodicBond> bonds;
  /// Whether every pi atom is a carbon.
  bool carbon_only() const;
};

/// Whether an XYZ comment line declares a periodic cell: a Lattice= key and a pbc= (absent: all
/// directions, as ASE reads it) that repeats along some direction.
bool declares_periodic_cell(std::string_view comment);

/// Whether an XYZ file's text (its second line) declares a periodic cell.
bool is_periodic_xyz(std::string_view text);

/// Reads the first frame of an extended XYZ file as ASE writes it: the atom count, a comment line
/// with Lattice="ax ay az bx by bz cx cy cz" and pbc="T F F" (Properties= naming the species
/// and pos columns, else ELEMENT X Y Z), then the atoms. Elements and bond ranges as read_xyz's;
/// bonds join each atom to the images of the others (and of itself) in the neighbouring cells.
/// Throws BandsError "line L: reason" for a bad file, a cell that repeats along no direction,
/// atoms on top of each other across the boundary, and a bond that reaches past the
/// neighbouring cells.
PeriodicStructure read_extended_xyz(std::istream& in, const XyzOptions& options = {});

/// The Hückel cell of a carbon structure: h = 0, k = 1 for each bond, one electron an atom.
PeriodicCell carbon_cell(const PeriodicStructure& structure);

/// Writes carbons as an extended XYZ file with their lattice and pbc, as ASE reads it.
void write_extended_xyz(std::ostream& out, const std::vector<Position>& carbons,
                        const std::array<Vector3, 3>& lattice, const std::array<bool, 3>& periodic,
                        const std::string& title);

}  // namespace tavolen
