#pragma once

#include <string>
#include <vector>

#include "huckel/run_data.h"
#include "pictures/molecule.h"

namespace tavolen::pictures {

/// One picture and the file name it is written under.
struct NamedPicture {
  std::string file_name;  ///< levels.svg, orbital-N.svg, orbitals.svg or diagram.svg
  std::string svg;        ///< the document
};

/// Every picture of one molecule: the level diagram, each orbital, the sheet of orbitals and the
/// molecular diagram. Writing them is the caller's business.
std::vector<NamedPicture> all_pictures(const PictureMolecule& molecule,
                                       const HuckelResults& results);

}  // namespace tavolen::pictures
