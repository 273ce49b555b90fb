/*
 * Chooses which pictures of a molecule are drawn and how large a PNG may get. pictures_for_size()
 * compares the number of eigenvalues with kFullPictureAtoms: up to it, crossing_bonds() decides
 * whether the molecular diagram stays; past it, the level diagram and two orbitals are drawn.
 * `all` skips both tests, and `warning` is set just where something is left out. png_scale()
 * stands apart and works from the sizes alone.
 */
#include "outputs/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pictures/level_diagram.h"
#include "pictures/orbital_picture.h"
#include "textio/translation.h"

namespace tavolen {

namespace {

// Twice the signed area of the triangle a, b, c: its sign tells on which side of the line a-b the
// point c lies, and 0 means on it. For (0,0), (1,0), (0,1) it is 1.
double turn(const pictures::PictureAtom& a, const pictures::PictureAtom& b,
            const pictures::PictureAtom& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Every picture but the molecular diagram, which a layout with crossing bonds makes unreadable.
std::vector<pictures::NamedPicture> without_diagram(const pictures::PictureMolecule& molecule,
                                                    const HuckelResults& results) {
  std::vector<pictures::NamedPicture> drawn = pictures::all_pictures(molecule, results);
  std::erase_if(drawn, [](const pictures::NamedPicture& picture) {
    return picture.file_name == "diagram.svg";
  });
  return drawn;
}

}  // namespace

int crossing_bonds(const pictures::PictureMolecule& molecule) {
  const std::vector<pictures::PictureBond>& bonds = molecule.bonds;
  const auto& atoms = molecule.atoms;
  int crossings = 0;
  for (std::size_t i = 0; i < bonds.size(); ++i) {
    for (std::size_t j = i + 1; j < bonds.size(); ++j) {
      const pictures::PictureBond& u = bonds[i];
      const pictures::PictureBond& v = bonds[j];
      // Bonds that share an atom meet there, which is no crossing.
      if (u.a == v.a || u.a == v.b || u.b == v.a || u.b == v.b) continue;
      const auto& [p, q] =
          std::pair(atoms[static_cast<std::size_t>(u.a)], atoms[static_cast<std::size_t>(u.b)]);
      const auto& [r, t] =
          std::pair(atoms[static_cast<std::size_t>(v.a)], atoms[static_cast<std::size_t>(v.b)]);
      // The ends of v must lie strictly on opposite sides of u, and below the reverse; an end just
      // touching the other bond's line does not count.
      const bool apart_uv =
          (turn(p, q, r) > 0) != (turn(p, q, t) > 0) && turn(p, q, r) != 0 && turn(p, q, t) != 0;
      const bool apart_vu =
          (turn(r, t, p) > 0) != (turn(r, t, q) > 0) && turn(r, t, p) != 0 && turn(r, t, q) != 0;
      if (apart_uv && apart_vu) ++crossings;
    }
  }
  return crossings;
}

std::vector<pictures::NamedPicture> pictures_for_size(const pictures::PictureMolecule& molecule,
                                                      const HuckelResults& results, bool all,
                                                      Message& warning) {
  const int n = static_cast<int>(results.Eigenvalues.size());
  if (!all && n <= kFullPictureAtoms) {
    if (const int crossings = crossing_bonds(molecule); crossings > 0) {
      warning = tr_message(
          "molecular diagram not drawn: its 2D layout has %s pairs of crossing bonds "
          "(--pictures all draws it)",
          crossings);
      return without_diagram(molecule, results);
    }
  }
  if (all || n <= kFullPictureAtoms) return pictures::all_pictures(molecule, results);
  std::vector<pictures::NamedPicture> drawn;
  drawn.push_back({"levels.svg", pictures::level_diagram_svg(results, molecule.title)});
  // Orbital pictures need the coefficients of the whole spectrum.
  if (results.Eigenvectors.order == n) {
    for (const int k : {results.Homo, results.Lumo}) {
      if (k < 1 || k > n) continue;
      drawn.push_back(
          {"orbital-" + std::to_string(k) + ".svg", pictures::orbital_svg(molecule, results, k)});
    }
  }
  warning = tr_message(
      "%s pi atoms, more than %s: only the level diagram and the frontier orbitals drawn "
      "(--pictures all draws every picture)",
      n, kFullPictureAtoms);
  return drawn;
}

double png_scale(double width, double height) {
  constexpr double kScale = 2.0;
  const double longest = std::max(width, height);
  if (longest <= 0) return kScale;
  // For 5000 x 5000 the side allows 8192 / 5000 = 1.6384 and the pixels 4096 / 5000 = 0.8192, so
  // 0.8192 is used.
  return std::min({kScale, kMaxPngSide / longest, std::sqrt(kMaxPngPixels / (width * height))});
}

}  // namespace tavolen
