#pragma once

#include <string>

#include "huckel/matrix.h"
#include "pictures/molecule.h"

namespace tavolen::testing {

/// A hydrocarbon with 2D coordinates (bond length 1), every atom a pi atom in atom order.
pictures::PictureMolecule ethylene();
/// The allyl system, bent as drawn.
pictures::PictureMolecule allyl();
/// A regular hexagon.
pictures::PictureMolecule benzene();
/// Two hexagons sharing the bond 9-10, numbered as chemists number naphthalene.
pictures::PictureMolecule naphthalene();
/// One carbon atom.
pictures::PictureMolecule lone_atom();
/// Two ethylene units side by side with no bond between them.
pictures::PictureMolecule two_ethylenes();
/// Buckminsterfullerene in a Schlegel projection through one pentagon.
pictures::PictureMolecule fullerene();

/// The Hückel matrix of a hydrocarbon drawn as `molecule`: beta = 1 on each bond.
SquareMatrix matrix_of(const pictures::PictureMolecule& molecule);

}  // namespace tavolen::testing
