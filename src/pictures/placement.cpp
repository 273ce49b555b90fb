/*
 * Scales a molecule's coordinates to page pixels, finds free room around an atom, draws the bonds
 * and checks the molecule against a matrix order. place_atoms comes first: its points run parallel
 * to the molecule's atoms, and free_direction and draw_skeleton index them by atom number, so both
 * need the placement made from the same molecule. Loops that measure or draw bonds skip invalid
 * ones silently, while molecule_problem puts the first such bond into words.
 */
#include "pictures/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavolen::pictures {
namespace {

double distance(const PictureAtom& a, const PictureAtom& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Needs at least one value. An even count gives the upper of the two middle values: 1, 2, 3, 4
// yields 3.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Atom indices count from 0. This check has to precede any use of a bond's ends as indices.
bool valid_bond(const PictureMolecule& molecule, const PictureBond& bond) {
  const auto n = static_cast<int>(molecule.atoms.size());
  return bond.a >= 0 && bond.b >= 0 && bond.a < n && bond.b < n && bond.a != bond.b;
}

// The length the coordinates give a bond: the median bond, else the median distance to the
// nearest atom, else 1 (a lone atom, or every atom at one place).
double typical_bond(const PictureMolecule& molecule) {
  std::vector<double> lengths;
  for (const PictureBond& bond : molecule.bonds) {
    if (!valid_bond(molecule, bond)) continue;
    const double length = distance(molecule.atoms[bond.a], molecule.atoms[bond.b]);
    // Coincident ends say nothing about scale, and a zero median would make place_atoms divide by
    // zero.
    if (length > 1e-9) lengths.push_back(length);
  }
  // Also reached when bonds exist but all are invalid or of zero length.
  if (lengths.empty()) {
    for (const PictureAtom& atom : molecule.atoms) {
      double nearest = std::numeric_limits<double>::infinity();
      for (const PictureAtom& other : molecule.atoms) {
        const double d = distance(atom, other);
        // The threshold also leaves out the atom itself, which the inner loop visits too.
        if (d > 1e-9) nearest = std::min(nearest, d);
      }
      if (std::isfinite(nearest)) lengths.push_back(nearest);
    }
  }
  return lengths.empty() ? 1.0 : median(lengths);
}

Point centre_of(const Placement& placement) {
  Point sum;
  for (const Point& p : placement.points) {
    sum.x += p.x;
    sum.y += p.y;
  }
  // At least 1, so that an empty placement gives the origin and not 0/0.
  const auto n = static_cast<double>(std::max<std::size_t>(placement.points.size(), 1));
  return {sum.x / n, sum.y / n};
}

Point unit(double angle) {
  return {std::cos(angle), std::sin(angle)};
}

}  // namespace

// With bond 30, margin 10 and two bonded atoms at (0, 0) and (1.5, 0), the scale is 20, the points
// are (10, 10) and (40, 10), and the drawing measures 50 by 20.
Placement place_atoms(const PictureMolecule& original, double bond, double margin) {
  // Coordinates that are no numbers, or absurdly far out, put the atom at the origin.
  PictureMolecule molecule = original;
  for (PictureAtom& atom : molecule.atoms) {
    const bool usable = std::isfinite(atom.x) && std::isfinite(atom.y) && std::fabs(atom.x) < 1e9 &&
                        std::fabs(atom.y) < 1e9;
    // The atom is moved, not dropped, so that points keep the indices of the atoms.
    if (!usable) atom.x = atom.y = 0;
  }
  Placement placement;
  placement.bond = bond;
  const double scale = bond / typical_bond(molecule);
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  // Without atoms the iterators would be end() and must not be dereferenced; the zero extents then
  // leave just the margins.
  if (!molecule.atoms.empty()) {
    const auto [lx, hx] =
        std::minmax_element(molecule.atoms.begin(), molecule.atoms.end(),
                            [](const PictureAtom& a, const PictureAtom& b) { return a.x < b.x; });
    const auto [ly, hy] =
        std::minmax_element(molecule.atoms.begin(), molecule.atoms.end(),
                            [](const PictureAtom& a, const PictureAtom& b) { return a.y < b.y; });
    min_x = lx->x, max_x = hx->x, min_y = ly->y, max_y = hy->y;
  }
  for (const PictureAtom& atom : molecule.atoms) {
    placement.points.push_back(
        {margin + (atom.x - min_x) * scale, margin + (max_y - atom.y) * scale});
  }
  placement.width = 2 * margin + (max_x - min_x) * scale;
  placement.height = 2 * margin + (max_y - min_y) * scale;
  return placement;
}

Point free_direction(const PictureMolecule& molecule, const Placement& placement, int atom) {
  const Point here = placement.points[static_cast<std::size_t>(atom)];
  const Point centre = centre_of(placement);
  const double away_x = here.x - centre.x, away_y = here.y - centre.y;
  const double away_length = std::hypot(away_x, away_y);
  // Up is -pi/2 on the page.
  const double away = away_length > 1e-6 ? std::atan2(away_y, away_x) : -std::numbers::pi / 2;
  std::vector<double> angles;
  for (const PictureBond& bond : molecule.bonds) {
    if (!valid_bond(molecule, bond) || (bond.a != atom && bond.b != atom)) continue;
    const Point there =
        placement.points[static_cast<std::size_t>(bond.a == atom ? bond.b : bond.a)];
    // A neighbour on the same spot has no direction, yet atan2(0, 0) would report one at angle 0.
    if (std::hypot(there.x - here.x, there.y - here.y) < 1e-6) continue;
    angles.push_back(std::atan2(there.y - here.y, there.x - here.x));
  }
  if (angles.empty()) return unit(away);
  std::sort(angles.begin(), angles.end());
  double best = 0, best_gap = -1, best_offset = 0;
  for (std::size_t k = 0; k < angles.size(); ++k) {
    const double from = angles[k];
    // The last gap wraps round to the first angle. Bonds at 0 and pi/2 leave gaps of pi/2 and
    // 3pi/2; the second wins with bisector 5pi/4, up and left on the page. A single bond gets a
    // full turn and so the opposite direction.
    const double to = k + 1 < angles.size() ? angles[k + 1] : angles[0] + 2 * std::numbers::pi;
    const double bisector = (from + to) / 2;
    // Gaps within a degree are the same gap; the one nearer "away from the middle" wins.
    const double offset = std::fabs(std::remainder(bisector - away, 2 * std::numbers::pi));
    const double gap = to - from;
    if (gap > best_gap + 0.02 || (gap > best_gap - 0.02 && offset < best_offset)) {
      // Keeping the larger gap stops a chain of near ties from lowering the bar step by step.
      best = bisector, best_gap = std::max(gap, best_gap), best_offset = offset;
    }
  }
  return unit(best);
}

int pi_row(const PictureAtom& atom, const HuckelResults& results) {
  return atom.pi >= 0 && atom.pi < results.Eigenvectors.order ? atom.pi : -1;
}

// A twisted bond dashed in orange, which survives grey printing as dashes, named by its pi
// atoms as the bond orders are.
std::string twisted_bond_attributes(const PictureMolecule& molecule, const PictureBond& bond) {
  // Pi rows count from 0 but are named from 1, smaller first: rows 4 and 2 give "3-5" whichever
  // end comes first.
  const int a = molecule.atoms[static_cast<std::size_t>(bond.a)].pi + 1;
  const int b = molecule.atoms[static_cast<std::size_t>(bond.b)].pi + 1;
  return " class=\"bond twisted\"" +
         attribute("data-atoms",
                   std::to_string(std::min(a, b)) + "-" + std::to_string(std::max(a, b))) +
         " stroke=\"#d26a00\" stroke-width=\"3\" stroke-dasharray=\"6 4\"";
}

void draw_skeleton(SvgDocument& svg, const PictureMolecule& molecule, const Placement& placement,
                   Point origin) {
  for (const PictureBond& bond : molecule.bonds) {
    if (!valid_bond(molecule, bond)) continue;
    const Point a = placement.points[static_cast<std::size_t>(bond.a)];
    const Point b = placement.points[static_cast<std::size_t>(bond.b)];
    svg.line({origin.x + a.x, origin.y + a.y}, {origin.x + b.x, origin.y + b.y},
             bond.twisted ? twisted_bond_attributes(molecule, bond)
                          : " class=\"bond\" stroke=\"#444444\" stroke-width=\"2\" "
                            "stroke-linecap=\"round\"");
  }
}

std::string molecule_problem(const PictureMolecule& molecule, int order) {
  const auto n = static_cast<int>(molecule.atoms.size());
  for (std::size_t k = 0; k < molecule.bonds.size(); ++k) {
    if (!valid_bond(molecule, molecule.bonds[k])) {
      return "bond " + std::to_string(k + 1) + " joins atoms '" +
             std::to_string(molecule.bonds[k].a + 1) + "' and '" +
             std::to_string(molecule.bonds[k].b + 1) + "' of " + std::to_string(n);
    }
  }
  // Holds for each matrix row the index of the atom that took it, -1 while free. A negative order
  // must not reach the unsigned cast, where it would become a huge size.
  std::vector<int> owner(static_cast<std::size_t>(order > 0 ? order : 0), -1);
  for (int i = 0; i < n; ++i) {
    const int row = molecule.atoms[static_cast<std::size_t>(i)].pi;
    if (row < 0) continue;
    // Must come before the lookup in owner, which has just `order` entries.
    if (row >= order) {
      return "atom " + std::to_string(i + 1) + ": pi row '" + std::to_string(row + 1) +
             "' beyond the matrix of order " + std::to_string(order);
    }
    if (owner[static_cast<std::size_t>(row)] >= 0) {
      return "atoms " + std::to_string(owner[static_cast<std::size_t>(row)] + 1) + " and " +
             std::to_string(i + 1) + " both take pi row '" + std::to_string(row + 1) + "'";
    }
    owner[static_cast<std::size_t>(row)] = i;
  }
  // With order 3 and atoms on rows 0 and 2, row 1 stays free and is reported as pi row '2'.
  for (int row = 0; row < order; ++row) {
    if (owner[static_cast<std::size_t>(row)] < 0) {
      return "pi row '" + std::to_string(row + 1) + "' has no atom";
    }
  }
  return {};
}

}  // namespace tavolen::pictures
