#pragma once

#include "compute/calculation.h"
#include "inputs/sources.h"
#include "pictures/molecule.h"

namespace RDKit {
class ROMol;
class RWMol;
}  // namespace RDKit

namespace tavolen {

/// The most atoms a picture draws, all of them counted (not the pi atoms alone): RDKit's layout
/// grows much faster than the atoms, and a long enough chain takes its stack.
inline constexpr unsigned kMaxDrawnAtoms = 1000;

/// Whether a molecule of `atoms` atoms is small enough to lay out and draw.
inline bool drawable(unsigned atoms) {
  return atoms <= kMaxDrawnAtoms;
}

/// Lays `molecule` out in 2D with RDKit, its conformers replaced. Throws StructureError with
/// RDKit's reason, or naming the count when the molecule has more than kMaxDrawnAtoms atoms.
void lay_out(RDKit::RWMol& molecule);

/// The molecule of a calculation as the pictures draw it, from the job it was calculated from:
/// a structure's heavy atoms, a classic input file's bonding graph. Throws StructureError when
/// the structure cannot be read again, has too many atoms to draw or cannot be laid out.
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
