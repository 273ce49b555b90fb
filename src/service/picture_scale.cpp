/*
 * Limits what drawing a large molecule costs: it picks which SVG pictures are made and how far a
 * PNG is enlarged.
 */
#include "service/picture_scale.h"

#include <algorithm>

#include "pictures/level_diagram.h"
#include "pictures/orbital_picture.h"
#include "textio/translation.h"

namespace tavolen {

std::vector<pictures::NamedPicture> pictures_for_size(const pictures::PictureMolecule& molecule,
                                                      const HuckelResults& results, bool all,
                                                      std::string& warning) {
  const int n = static_cast<int>(results.Eigenvalues.size());
  if (all || n <= kFullPictureAtoms) return pictures::all_pictures(molecule, results);
  std::vector<pictures::NamedPicture> drawn;
  drawn.push_back({"levels.svg", pictures::level_diagram_svg(results, molecule.title)});
  // Without a full set of eigenvectors there are no coefficients to draw, and the level diagram
  // stands alone.
  if (results.Eigenvectors.order == n) {
    for (const int k : {results.Homo, results.Lumo}) {
      // Orbitals count from 1, so a frontier number outside 1 to n means there is no such orbital.
      if (k < 1 || k > n) continue;
      drawn.push_back(
          {"orbital-" + std::to_string(k) + ".svg", pictures::orbital_svg(molecule, results, k)});
    }
  }
  warning = tr_format(
      "%d pi atoms, more than %d: only the level diagram and the frontier orbitals drawn "
      "(--pictures all draws every picture)",
      n, kFullPictureAtoms);
  return drawn;
}

double png_scale(double width, double height) {
  constexpr double kScale = 2.0;
  const double longest = std::max(width, height);
  if (longest <= 0) return kScale;
  // Doubles the size until twice the longest side would pass kMaxPngSide, then fits that side to
  // the limit.
  return std::min(kScale, kMaxPngSide / longest);
}

}  // namespace tavolen
