#pragma once

#include <string>
#include <vector>

#include "huckel/run_data.h"
#include "pictures/molecule.h"
#include "pictures/picture_set.h"
#include "textio/message.h"

namespace tavolen {

/// Up to this many pi atoms a molecule gets every picture; past it only the level diagram and
/// the frontier orbitals, unless every picture is asked for (--pictures all): a sheet of hundreds
/// of orbitals, or a diagram of hundreds of labelled atoms, takes minutes and cannot be read.
inline constexpr int kFullPictureAtoms = 200;

/// The longest side of a PNG picture in pixels: well inside what cairo and librsvg draw
/// (32,767).
inline constexpr double kMaxPngSide = 8192;

/// The most pixels of a PNG picture: 64 MB of image surface, whatever the molecule.
inline constexpr double kMaxPngPixels = 4096.0 * 4096.0;

/// The pairs of bonds that cross in the molecule's 2D layout (C60 flattened, say); 0 for a
/// drawing that can be read.
int crossing_bonds(const pictures::PictureMolecule& molecule);

/// A molecule's pictures as its size and its layout allow (without the molecular diagram when
/// bonds cross, `warning` then saying so): all of them up to kFullPictureAtoms or when `all`,
/// else the level diagram and the HOMO and LUMO, `warning` then saying what was left out.
std::vector<pictures::NamedPicture> pictures_for_size(const pictures::PictureMolecule& molecule,
                                                      const HuckelResults& results, bool all,
                                                      Message& warning);

/// The scale a PNG of an SVG of `width` x `height` is drawn at: twice, or less so that neither
/// side exceeds kMaxPngSide nor the pixels kMaxPngPixels.
double png_scale(double width, double height);

}  // namespace tavolen
