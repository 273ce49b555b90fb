/*
 * Draws a molecule's skeleton and lays a set of sextet circles and double bonds over it. The atoms
 * are placed first and shifted once to their final page position; the skeleton, circles, second
 * lines and labels all read those shifted points. Pi atom numbers in the drawing data are
 * translated to picture atoms through a lookup table, and a ring or bond with an atom that cannot
 * be found is left out.
 */
#include "pictures/clar_picture.h"

#include <algorithm>
#include <cmath>

#include "pictures/placement.h"
#include "pictures/svg.h"
#include "textio/translation.h"

namespace tavolen::pictures {
namespace {

constexpr double kBond = 40.0;
constexpr double kPad = 12.0;
constexpr double kHeader = 34.0;
constexpr double kFooter = 26.0;
constexpr double kGap = 5.0;  // between a double bond's two lines

// The picture atom of each pi atom (from 1); -1 for a row no atom draws.
std::vector<int> atoms_of_rows(const PictureMolecule& molecule) {
  // Indexed by row from 0. Atoms with pi values 2, -1 and 0 give {2, -1, 0}: row 1 has no atom. If
  // two atoms share a row, the later one is kept.
  std::vector<int> atoms;
  for (std::size_t i = 0; i < molecule.atoms.size(); ++i) {
    const int row = molecule.atoms[i].pi;
    if (row < 0) continue;
    if (atoms.size() <= static_cast<std::size_t>(row))
      atoms.resize(static_cast<std::size_t>(row) + 1, -1);
    atoms[static_cast<std::size_t>(row)] = static_cast<int>(i);
  }
  return atoms;
}

// The mean of the points; it divides by their count, so a finite result needs at least one.
Point centre_of(const std::vector<Point>& points) {
  Point centre{0, 0};
  for (const Point& p : points) {
    centre.x += p.x;
    centre.y += p.y;
  }
  centre.x /= static_cast<double>(points.size());
  centre.y /= static_cast<double>(points.size());
  return centre;
}

// The second line of a double bond, moved towards `inside` (a ring's centre, or the molecule's).
void draw_double(SvgDocument& svg, Point a, Point b, Point inside) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Two atoms on the same spot give the bond no direction, and the divisions by length would fail.
  if (length == 0) return;
  Point normal{-dy / length, dx / length};
  const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  // A negative dot product means the normal points away from `inside`, so it is flipped. For a
  // bond from (0, 0) to (40, 0) with `inside` at (20, -30), the normal (0, 1) becomes (0, -1) and
  // the second line runs from (5, -5) to (35, -5), shortened by kGap at each end.
  if ((inside.x - middle.x) * normal.x + (inside.y - middle.y) * normal.y < 0)
    normal = {-normal.x, -normal.y};
  const Point shift{normal.x * kGap, normal.y * kGap};
  const Point along{dx / length * kGap, dy / length * kGap};
  svg.line({a.x + shift.x + along.x, a.y + shift.y + along.y},
           {b.x + shift.x - along.x, b.y + shift.y - along.y},
           " class=\"double-bond\" stroke=\"#1f3a93\" stroke-width=\"2\"");
}

}  // namespace

std::string clar_svg(const PictureMolecule& molecule, const ClarDrawing& clar) {
  const std::string title = molecule.title.empty()
                                ? std::string(tr("Clar structure"))
                                : tr_format("%s: Clar structure", molecule.title.c_str());
  const std::string legend = tr_format(
      "Clar number %d: circles mark the aromatic sextets, double lines the other "
      "double bonds",
      clar.number);
  Placement placement = place_atoms(molecule, kBond, 2 * kPad);
  const double width = std::max(
      {placement.width, text_width(title, 14) + 2 * kPad, text_width(legend, 11) + 2 * kPad});
  // A long title or legend can make the page wider than the molecule, which is then centred in it.
  const double dx = (width - placement.width) / 2;
  for (Point& p : placement.points) {
    p.x += dx;
    p.y += kHeader;
  }
  SvgDocument svg(width, placement.height + kHeader + kFooter, title);
  svg.text({kPad, 22}, title, " font-size=\"14\" font-weight=\"bold\"");
  draw_skeleton(svg, molecule, placement, {0, 0});
  const std::vector<int> atoms = atoms_of_rows(molecule);
  const auto point_of = [&](int pi_atom) -> const Point* {
    // A number of 0 or below wraps to a huge unsigned value, so the single bounds check rejects it
    // as well. The pointer stays valid because placement.points is not resized after this.
    const auto row = static_cast<std::size_t>(pi_atom - 1);
    if (row >= atoms.size() || atoms[row] < 0) return nullptr;
    return &placement.points[static_cast<std::size_t>(atoms[row])];
  };
  const Point middle = centre_of(placement.points);
  for (const std::vector<int>& ring : clar.sextets) {
    std::vector<Point> corners;
    for (const int atom : ring)
      if (const Point* p = point_of(atom)) corners.push_back(*p);
    // A circle centred on part of a ring would sit in the wrong place, so the ring is skipped
    // unless each of its atoms was found.
    if (corners.size() != ring.size()) continue;
    const Point centre = centre_of(corners);
    double reach = 0;
    for (const Point& p : corners)
      reach += std::hypot(p.x - centre.x, p.y - centre.y);
    reach /= static_cast<double>(corners.size());
    // For a regular hexagon with sides of 40 the mean reach is 40 and the radius 24, which stays
    // clear of the sides.
    svg.circle(centre, 0.6 * reach,
               " class=\"sextet\" fill=\"none\" stroke=\"#1f3a93\" stroke-width=\"2\"");
  }
  for (const auto& [a, b] : clar.doubles) {
    const Point* p = point_of(a);
    const Point* q = point_of(b);
    if (p != nullptr && q != nullptr) draw_double(svg, *p, *q, middle);
  }
  for (std::size_t i = 0; i < molecule.atoms.size(); ++i) {
    const PictureAtom& atom = molecule.atoms[i];
    if (atom.label == "C" || atom.label.empty()) continue;
    const Point p = placement.points[i];
    // The white disc hides the bond ends under the label, so this loop has to come after the lines
    // are drawn.
    svg.circle(p, 8, " fill=\"#ffffff\"");
    svg.text({p.x, p.y + 4}, atom.label, " font-size=\"12\" text-anchor=\"middle\"");
  }
  svg.text({kPad, placement.height + kHeader + kFooter - 8}, legend,
           " font-size=\"11\" fill=\"#333333\"");
  return svg.finish();
}

}  // namespace tavolen::pictures
