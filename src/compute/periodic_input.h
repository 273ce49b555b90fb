#pragma once

#include <string>
#include <vector>

#include "bands/cell.h"
#include "compute/settings.h"
#include "inputs/sources.h"

namespace tavolen {

/// A cell read for the periodic path: its Hückel model and where it came from.
struct PeriodicModel {
  PeriodicCell cell;
  std::string params;             ///< the parameter set's name; "carbon" for a carbon cell
  std::vector<Message> warnings;  ///< every assumption its model made
  /// The unit of k along the band path: "1/angstrom" for a cell with its lattice, "1/a" for a
  /// repeat unit, whose lattice constant a is unknown.
  std::string k_unit;
  /// What the cell was read from: "extended XYZ" or "SMILES repeat unit".
  std::string kind;
};

/// Whether the molecule goes on the periodic path: an .xyz file whose comment line declares a
/// periodic cell, a SMILES with two [*] ends, or any input when the run asked for bands.
bool takes_periodic_path(const MoleculeJob& job, const CalcSettings& settings);

/// Reads the cell of an extended XYZ file (heteroatoms typed with the parameter set when one was
/// named) or of a SMILES repeat unit with two [*] ends, bonded head to tail: the first [*]'s atom
/// of one unit to the second [*]'s atom of the unit before. Throws BandsError or StructureError
/// with the place and the reason.
PeriodicModel periodic_model_of(const MoleculeJob& job, const CalcSettings& settings);

}  // namespace tavolen
