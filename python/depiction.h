#pragma once

#include "outcome.h"
#include "pictures/molecule.h"

namespace tavolen::python {

/// The molecule the pictures of a calculation are drawn on, as `tavolen calc` draws it: a
/// structure at its file's 2D coordinates or RDKit's depiction, a classic input file or a matrix
/// as its bonding graph (on circles when no carbon skeleton fits it).
pictures::PictureMolecule picture_molecule(const Outcome& outcome);

}  // namespace tavolen::python
