#pragma once

#include <string>

#include "compute/periodic_calculation.h"
#include "inputs/molecule_origin.h"
#include "outputs/picture_output.h"

namespace tavolen {

// The periodic path's results as the outputs show them: its JSON document, its summary and its
// pictures.

/// Appends the JSON document of a periodic calculation (one line, no line end).
void append_periodic_json(std::string& out, const MoleculeOrigin& origin,
                          const PeriodicCalculation& calculation);

/// Appends the readable summary of a periodic calculation.
void append_periodic_summary(std::string& out, const MoleculeOrigin& origin,
                             const PeriodicCalculation& calculation);

/// The pictures of a periodic calculation: the band structure (bands.svg) when the path was
/// asked for, the density of states (dos.svg), and the page of both with the summary.
MoleculePictures periodic_pictures(const MoleculeOrigin& origin,
                                   const PeriodicCalculation& calculation,
                                   const PictureForms& forms);

}  // namespace tavolen
