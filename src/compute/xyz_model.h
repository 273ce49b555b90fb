#pragma once

#include "sparse/xyz.h"
#include "structure/model.h"
#include "structure/params.h"

namespace tavolen {

/// The model of an .xyz molecule with heteroatoms: each atom typed by its element and its
/// neighbours (bonded hydrogens counted), h and k from `params`, no dense matrix; throws
/// StructureError naming (by its number in the file) an atom the set cannot take.
HuckelModel xyz_model(const XyzMolecule& molecule, const ParameterSet& params);

}  // namespace tavolen
