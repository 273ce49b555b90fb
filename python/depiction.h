#pragma once

#include "outcome.h"
#include "pictures/molecule.h"

namespace tavolen::python {

/// The molecule the pictures of a calculation are drawn on: a structure's atoms where the
/// structure gave 2D coordinates, else where RDKit lays them out; a bare matrix on circles.
pictures::PictureMolecule picture_molecule(const Outcome& outcome);

}  // namespace tavolen::python
