#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pictures/molecule.h"

namespace tavolen::pictures {

/// A Clar structure as the picture takes it, pi atoms numbered from 1 as the matrix rows.
struct ClarDrawing {
  int number = 0;                            ///< the Clar number
  std::vector<std::vector<int>> sextets;     ///< each sextet ring's pi atoms
  std::vector<std::pair<int, int>> doubles;  ///< the other double bonds
};

/// The Clar structure as SVG: the skeleton, a circle in each sextet ring and a second line on
/// each of the other double bonds, inside the ring it borders where it borders one.
std::string clar_svg(const PictureMolecule& molecule, const ClarDrawing& clar);

}  // namespace tavolen::pictures
