#pragma once

#include "compute/calculation.h"
#include "inputs/sources.h"
#include "pictures/molecule.h"

namespace RDKit {
class ROMol;
}

namespace tavolen {

/// The molecule of a calculation as the pictures draw it, from the job it was calculated from:
/// a structure's heavy atoms, a classic input file's bonding graph. Throws StructureError when
/// the structure cannot be read again or the graph cannot be laid out.
pictures::PictureMolecule picture_molecule(const MoleculeJob& job, const Calculation& calculation);

/// A structure's heavy atoms (and any hydrogen of the pi system) at the file's 2D coordinates
/// when it has them, else at RDKit's depiction, each mapped to its row of the model's matrix.
pictures::PictureMolecule structure_picture(const RDKit::ROMol& molecule,
                                            const Calculation& calculation);

/// A classic input file's molecule: a carbon skeleton with a bond wherever the matrix has a
/// positive entry off the diagonal, laid out by RDKit, the atoms labelled by number. Throws
/// StructureError naming the atom when no skeleton fits (more than four bonds at an atom).
pictures::PictureMolecule graph_picture(const Calculation& calculation);

}  // namespace tavolen
