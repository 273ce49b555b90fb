/*
 * Turns a Hückel matrix into a drawable molecule whose coordinates are invented for the picture.
 * ring_layout walks each connected part once, sets it on its own circle to the right of the parts
 * before it, then reads the bonds off the upper triangle. The matrix is addressed from 1, while
 * atoms, bonds and pi rows count from 0, hence the shifts by one.
 */
#include "pictures/molecule.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace tavolen::pictures {

std::string pi_number(const PictureAtom& atom) {
  if (atom.pi < 0) return {};
  std::string number = std::to_string(atom.pi + 1);
  return number == atom.label ? std::string() : number;
}
namespace {

// The atoms of one connected part, in the order a walk along the bonds meets them, so that a
// chain or a ring goes once round its circle.
std::vector<int> component_from(const SquareMatrix& matrix, int start, std::vector<bool>& seen) {
  std::vector<int> members;
  std::vector<int> stack{start};
  seen[static_cast<std::size_t>(start)] = true;
  while (!stack.empty()) {
    const int atom = stack.back();
    stack.pop_back();
    members.push_back(atom);
    // Scanning downward leaves the lowest neighbour on top of the stack, so a six-ring numbered in
    // sequence is walked 0, 1, 2, 3, 4, 5. Marking atoms when they are pushed keeps any from being
    // stacked twice.
    for (int other = matrix.order - 1; other >= 0; --other) {
      if (seen[static_cast<std::size_t>(other)] || !(matrix(atom + 1, other + 1) > 0.0)) continue;
      seen[static_cast<std::size_t>(other)] = true;
      stack.push_back(other);
    }
  }
  return members;
}

}  // namespace

PictureMolecule ring_layout(const SquareMatrix& matrix, std::string title) {
  PictureMolecule molecule;
  molecule.title = std::move(title);
  const int n = matrix.order;
  molecule.atoms.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  std::vector<bool> seen(molecule.atoms.size(), false);
  double left = 0.0;
  for (int start = 0; start < n; ++start) {
    if (seen[static_cast<std::size_t>(start)]) continue;
    const std::vector<int> members = component_from(matrix, start, seen);
    // Six atoms give a radius of 0.5 / sin(pi / 6) = 1; a lone atom gets 0, because sin(pi) is
    // nearly zero.
    const auto count = static_cast<double>(members.size());
    // A circle on which neighbours along the walk are one unit apart.
    const double radius = members.size() > 1 ? 0.5 / std::sin(std::numbers::pi / count) : 0.0;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const double angle =
          std::numbers::pi / 2 - 2 * std::numbers::pi * static_cast<double>(k) / count;
      PictureAtom& atom = molecule.atoms[static_cast<std::size_t>(members[k])];
      atom.label = std::to_string(members[k] + 1);
      atom.x = left + radius + radius * std::cos(angle);
      atom.y = radius * std::sin(angle);
      atom.pi = members[k];
    }
    left += 2 * radius + 1.5;
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (matrix(i, j) > 0.0) molecule.bonds.push_back({i - 1, j - 1});
    }
  }
  return molecule;
}

}  // namespace tavolen::pictures
