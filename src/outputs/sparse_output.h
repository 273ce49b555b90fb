#pragma once

#include <string>

#include "compute/sparse_calculation.h"
#include "inputs/molecule_origin.h"
#include "outputs/picture_output.h"

namespace tavolen {

// The sparse path's results as the outputs show them: its JSON document, its summary and its
// pictures.

/// Appends the JSON document of a sparse calculation (one line, no line end).
void append_sparse_json(std::string& out, const MoleculeOrigin& origin,
                        const SparseCalculation& calculation);

/// Appends the readable summary of a sparse calculation.
void append_sparse_summary(std::string& out, const MoleculeOrigin& origin,
                           const SparseCalculation& calculation);

/// The pictures of a sparse calculation: the density of states (dos.svg) when it has one, the
/// HOMO and the LUMO over the atoms (homo.png, lumo.png) when their places are known, and the
/// page and the index's line that `forms` ask for.
MoleculePictures sparse_pictures(const MoleculeOrigin& origin, const SparseCalculation& calculation,
                                 const PictureForms& forms);

}  // namespace tavolen
