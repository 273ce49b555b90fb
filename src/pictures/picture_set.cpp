/*
 * Gathers the finished SVG documents of one molecule in memory, paired with their file names and
 * in a fixed order.
 */
#include "pictures/picture_set.h"

#include "pictures/level_diagram.h"
#include "pictures/molecular_diagram.h"
#include "pictures/orbital_picture.h"

namespace tavolen::pictures {

std::vector<NamedPicture> all_pictures(const PictureMolecule& molecule,
                                       const HuckelResults& results) {
  std::vector<NamedPicture> pictures;
  pictures.push_back({"levels.svg", level_diagram_svg(results, molecule.title)});
  const int n = static_cast<int>(results.Eigenvalues.size());
  // Without a full set of eigenvectors the single orbitals are left out, but the sheet is still
  // added and then carries only a message.
  if (results.Eigenvectors.order == n) {
    for (int k = 1; k <= n; ++k)
      pictures.push_back(
          {"orbital-" + std::to_string(k) + ".svg", orbital_svg(molecule, results, k)});
  }
  pictures.push_back({"orbitals.svg", orbital_sheet_svg(molecule, results)});
  pictures.push_back({"diagram.svg", molecular_diagram_svg(molecule, results)});
  return pictures;
}

}  // namespace tavolen::pictures
