/*
 * Draws a molecule with numbers on its atoms and bonds and an arrow with a number for each pi
 * atom's free valence. Placed atoms are shifted once to page coordinates, and a list of occupied
 * boxes then grows as things are positioned: atom badges first, bond orders next, free valence
 * numbers last. Each arrow is fitted around what the list already holds. The badges are measured
 * early but painted after the bonds and arrows, so they cover the line ends. Without usable
 * indices a small page with the reason is returned instead.
 */
#include "pictures/molecular_diagram.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "pictures/placement.h"
#include "pictures/svg.h"
#include "textio/translation.h"

namespace tavolen::pictures {
namespace {

constexpr double kBond = 96;
constexpr double kArrow = 24;
constexpr double kLongArrow = 44;
constexpr double kPad = 10;
constexpr double kHeader = 30;
constexpr double kFooter = 24;
constexpr double kFont = 11;
constexpr double kNoteLine = 16;

// Passing this check is what allows the later reads: the bond order matrix and the free valences
// have to match the number of orbitals, and there has to be at least one.
bool has_indices(const HuckelResults& results) {
  const int n = results.Eigenvectors.order;
  return n > 0 && results.BondOrder.order == n &&
         results.FreeValence.size() == static_cast<std::size_t>(n);
}

// Room a text or a badge takes, to keep the free valences off everything drawn before them.
struct Box {
  double left, top, right, bottom;
  bool overlaps(const Box& other) const {
    // Strict comparisons: boxes that merely share an edge do not overlap.
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

// A middle-anchored text of kFont pixels whose baseline is 4 pixels below `centre`.
Box text_box(Point centre, std::string_view text) {
  const double half = text_width(text, kFont) / 2;
  return {centre.x - half, centre.y + 4 - 0.8 * kFont, centre.x + half, centre.y + 4 + 0.2 * kFont};
}

bool free_of(const Box& box, const std::vector<Box>& taken) {
  return std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return t.overlaps(box); });
}

// The indices need an occupied and an empty orbital, as in the report.
std::string why_no_indices(const HuckelResults& results) {
  // Two stops have a reason of their own; any other value falls to the general message.
  switch (results.Stop) {
    case CalculationStop::kNoOccupiedOrbital:
      return tr("no indices: no orbital holds electrons");
    case CalculationStop::kNoEmptyOrbital:
      return tr("no indices: every orbital holds electrons");
    default:
      return tr("no indices: the calculation stopped before them");
  }
}

// The density is the diagonal element of the bond order matrix, which is indexed from 1 while
// `row` counts from 0. The charge is the atom's own pi electrons minus that density: 1 electron
// and a density of 1.2 give a charge of -0.2. The row must not be negative.
std::string atom_value(const PictureAtom& atom, const HuckelResults& results, int row,
                       AtomValue value) {
  const double density = results.BondOrder(row + 1, row + 1);
  if (value == AtomValue::kDensity) return fixed(density, 3);
  return signed_fixed(atom.pi_electrons - density, 3, true);
}

// The badge of an atom: its label and, for a pi atom, its value below it.
struct Badge {
  std::string label;
  std::string number;  ///< the pi atom's number, written small beside the label
  std::string value;
  double half_width = 0;
  double half_height = 0;
};

Badge badge_for(const PictureAtom& atom, const HuckelResults& results, int row, AtomValue value) {
  Badge badge;
  badge.label = atom.label;
  // An atom outside the pi system keeps an empty value, which later selects the lower, single-line
  // badge.
  if (row >= 0) badge.value = atom_value(atom, results, row, value);
  badge.number = pi_number(atom);
  const double label_width = text_width(badge.label, 12) +
                             (badge.number.empty() ? 0 : 2 * text_width(badge.number, 8) + 2);
  // The widest of the two lines decides, with 4 of padding on either side. The minimum of 10 keeps
  // a short or empty label from shrinking the badge below 18 in width.
  badge.half_width = std::max({label_width, text_width(badge.value, kFont), 10.0}) / 2 + 4;
  badge.half_height = badge.value.empty() ? 10 : 16;
  return badge;
}

// `badge` and `row` have to belong to the same atom: a value is present just for a row of 0 or
// more, and the data-atom attribute of the value text relies on that.
void draw_badge(SvgDocument& svg, const Badge& badge, Point p, int row, AtomValue value) {
  svg.rect({p.x - badge.half_width, p.y - badge.half_height}, 2 * badge.half_width,
           2 * badge.half_height,
           " class=\"atom\"" + (row >= 0 ? attribute("data-atom", std::to_string(row + 1)) : "") +
               " rx=\"5\" fill=\"white\" stroke=\"#222222\" stroke-width=\"1.2\"");
  // A single line is centred on the atom; with a value below, the label moves up to make room for
  // it.
  const double label_y = badge.value.empty() ? p.y + 4 : p.y - 2;
  // The label and the number beside it centred together.
  const double shift = badge.number.empty() ? 0 : 0.5 * (text_width(badge.number, 8) + 1);
  svg.text({p.x - shift, label_y}, badge.label,
           " font-size=\"12\" font-weight=\"bold\" text-anchor=\"middle\"");
  if (!badge.number.empty()) {
    svg.text({p.x - shift + 0.5 * text_width(badge.label, 12) + 1, label_y + 2}, badge.number,
             " class=\"atom-number\" font-size=\"8\" fill=\"#444444\"");
  }
  if (badge.value.empty()) return;
  svg.text({p.x, p.y + 11}, badge.value,
           std::string(" class=\"") + (value == AtomValue::kDensity ? "density" : "charge") + "\"" +
               attribute("data-atom", std::to_string(row + 1)) +
               " font-size=\"11\" text-anchor=\"middle\"");
}

// Runs after the skeleton, so that the white patches cover the bond lines, and before the free
// valences, which have to find the patches in `taken`.
void draw_bond_orders(SvgDocument& svg, const PictureMolecule& molecule, const Placement& placement,
                      const HuckelResults& results, std::vector<Box>& taken) {
  for (const PictureBond& bond : molecule.bonds) {
    const auto n = static_cast<int>(molecule.atoms.size());
    // A bond that refers to an atom not in the list is skipped, as is one whose ends are not both
    // pi atoms.
    if (bond.a < 0 || bond.b < 0 || bond.a >= n || bond.b >= n) continue;
    const int i = pi_row(molecule.atoms[static_cast<std::size_t>(bond.a)], results);
    const int j = pi_row(molecule.atoms[static_cast<std::size_t>(bond.b)], results);
    if (i < 0 || j < 0) continue;
    const Point a = placement.points[static_cast<std::size_t>(bond.a)];
    const Point b = placement.points[static_cast<std::size_t>(bond.b)];
    const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const std::string text = fixed(results.BondOrder(i + 1, j + 1), 3);
    const double half = text_width(text, kFont) / 2 + 2;
    // A white patch under the number rather than a halo: every renderer draws a rectangle.
    svg.rect({middle.x - half, middle.y - 7}, 2 * half, 14, " fill=\"white\"");
    taken.push_back({middle.x - half, middle.y - 7, middle.x + half, middle.y + 7});
    svg.text({middle.x, middle.y + 4}, text,
             " class=\"bond-order\"" +
                 attribute("data-atoms", std::to_string(i + 1) + "-" + std::to_string(j + 1)) +
                 " font-size=\"11\" text-anchor=\"middle\" fill=\"#1d3f8f\"");
  }
}

// Where the arrow of a free valence starts, where it ends and where its number goes.
struct Arrow {
  Point from, tip, label;
  Point d;
};

// Expects `d` to be a unit vector, since the distances here are multiples of it. The start, the
// tip and the centre of the number lie on one ray from the atom.
Arrow arrow_along(const Badge& badge, Point p, Point d, double length, std::string_view text) {
  const double to_edge = std::min(std::fabs(d.x) > 1e-9 ? badge.half_width / std::fabs(d.x) : 1e9,
                                  std::fabs(d.y) > 1e-9 ? badge.half_height / std::fabs(d.y) : 1e9);
  Arrow arrow;
  arrow.d = d;
  arrow.from = {p.x + d.x * (to_edge + 3), p.y + d.y * (to_edge + 3)};
  arrow.tip = {arrow.from.x + d.x * length, arrow.from.y + d.y * length};
  // Numbers are wider than high, so the distance from tip to number grows as the arrow turns
  // sideways.
  const double reach = 4 + text_width(text, kFont) / 2 * std::fabs(d.x) + 7 * std::fabs(d.y);
  arrow.label = {arrow.tip.x + d.x * reach, arrow.tip.y + d.y * reach};
  return arrow;
}

// Along the free direction when its number has room there; else turned a little, or longer,
// so that crowded parts of a drawing keep every number readable.
Arrow place_arrow(const Badge& badge, Point p, Point d, std::string_view text,
                  const std::vector<Box>& taken) {
  const Arrow straight = arrow_along(badge, p, d, kArrow, text);
  // Tries the short arrow at each angle before the long one. The turns are in radians, about 26
  // and 52 degrees to either side. What is tested is the number's box, not the shaft.
  for (const double length : {kArrow, kLongArrow}) {
    for (const double turn : {0.0, 0.45, -0.45, 0.9, -0.9}) {
      const Point turned{d.x * std::cos(turn) - d.y * std::sin(turn),
                         d.x * std::sin(turn) + d.y * std::cos(turn)};
      const Arrow arrow = arrow_along(badge, p, turned, length, text);
      if (free_of(text_box(arrow.label, text), taken)) return arrow;
    }
  }
  // With ten positions taken the number goes in the plain direction even if it overlaps, so each
  // pi atom still gets its arrow.
  return straight;
}

void draw_free_valence(SvgDocument& svg, const Arrow& arrow, std::string_view text, int row) {
  const Point d = arrow.d;
  const Point side{-d.y, d.x};
  // The head's two barbs start 7 behind the tip and 3.5 to either side of the shaft.
  const Point back{arrow.tip.x - d.x * 7, arrow.tip.y - d.y * 7};
  const Point barb_left{back.x + side.x * 3.5, back.y + side.y * 3.5};
  const Point barb_right{back.x - side.x * 3.5, back.y - side.y * 3.5};
  svg.path(polyline({arrow.from, arrow.tip}) + " " + polyline({barb_left, arrow.tip, barb_right}),
           " class=\"free-valence-arrow\"" + attribute("data-atom", std::to_string(row + 1)) +
               " fill=\"none\" stroke=\"#a01c14\" stroke-width=\"1.5\"");
  svg.text({arrow.label.x, arrow.label.y + 4}, text,
           " class=\"free-valence\"" + attribute("data-atom", std::to_string(row + 1)) +
               " font-size=\"11\" font-style=\"italic\" text-anchor=\"middle\" fill=\"#a01c14\"");
}

}  // namespace

// The same picture with an empty list of notes, which adds no height.
std::string molecular_diagram_svg(const PictureMolecule& molecule, const HuckelResults& results,
                                  AtomValue value) {
  return molecular_diagram_svg(molecule, results, value, {});
}

std::string molecular_diagram_svg(const PictureMolecule& molecule, const HuckelResults& results,
                                  AtomValue value, const std::vector<std::string>& notes) {
  const std::string title = molecule.title.empty()
                                ? std::string(tr("molecular diagram"))
                                : tr_format("%s: molecular diagram", molecule.title.c_str());
  const std::string legend =
      tr_format("at the atoms: %s; on the bonds: \u03C0 bond order; arrows: free valence",
                value == AtomValue::kDensity ? tr("\u03C0-electron density") : tr("\u03C0 charge"));
  // This page holds just the title and the reason; the notes are not drawn on it.
  if (!has_indices(results)) {
    SvgDocument svg(
        std::max({320.0, text_width(title, 14), text_width(why_no_indices(results), 12)}) +
            2 * kPad,
        60, title);
    svg.text({kPad, 22}, title, " font-size=\"14\" font-weight=\"bold\"");
    svg.text({kPad, 44}, why_no_indices(results), " font-size=\"12\"");
    return svg.finish();
  }
  // Room around the outermost atoms for half a badge, the longest arrow and its number.
  const double margin = 30 + kLongArrow + text_width("0.000", kFont) + kPad;
  Placement placement = place_atoms(molecule, kBond, margin);
  double width = std::max(
      {placement.width, text_width(title, 14) + 2 * kPad, text_width(legend, kFont) + 2 * kPad});
  for (const std::string& note : notes)
    width = std::max(width, text_width(note, kFont) + 2 * kPad);
  const double notes_height = kNoteLine * static_cast<double>(notes.size());
  const double dx = (width - placement.width) / 2;
  // Shifting the points themselves lets everything below use page coordinates without an offset.
  // placement.height does not include the shift, so the texts under the molecule add kHeader
  // again.
  for (Point& p : placement.points) {
    p.x += dx;
    p.y += kHeader;
  }
  SvgDocument svg(width, placement.height + kHeader + kFooter + notes_height, title);
  svg.text({kPad, 22}, title, " font-size=\"14\" font-weight=\"bold\"");
  draw_skeleton(svg, molecule, placement, {0, 0});
  std::vector<Badge> badges;
  std::vector<Box> taken;
  // The boxes of the whole molecule go in before any arrow is placed, so an arrow also avoids
  // badges that are painted later. badges[i], atoms[i] and points[i] belong together by index.
  for (std::size_t i = 0; i < molecule.atoms.size(); ++i) {
    badges.push_back(
        badge_for(molecule.atoms[i], results, pi_row(molecule.atoms[i], results), value));
    const Point p = placement.points[i];
    taken.push_back({p.x - badges[i].half_width, p.y - badges[i].half_height,
                     p.x + badges[i].half_width, p.y + badges[i].half_height});
  }
  draw_bond_orders(svg, molecule, placement, results, taken);
  for (std::size_t i = 0; i < molecule.atoms.size(); ++i) {
    const int row = pi_row(molecule.atoms[i], results);
    if (row < 0) continue;
    // Free valences are indexed from 0, unlike the bond order matrix.
    const std::string text = fixed(results.FreeValence[static_cast<std::size_t>(row)], 3);
    const Arrow arrow =
        place_arrow(badges[i], placement.points[i],
                    free_direction(molecule, placement, static_cast<int>(i)), text, taken);
    // Added at once so that the next atoms keep clear of this number. Earlier atoms therefore get
    // the first choice, and the order of the atoms can change the picture.
    taken.push_back(text_box(arrow.label, text));
    draw_free_valence(svg, arrow, text, row);
  }
  // Painted last so that the white badges cover the bond ends and any arrow that crosses them.
  for (std::size_t i = 0; i < molecule.atoms.size(); ++i)
    draw_badge(svg, badges[i], placement.points[i], pi_row(molecule.atoms[i], results), value);
  svg.text({kPad, placement.height + kHeader + kFooter - 8}, legend,
           " font-size=\"11\" fill=\"#333333\"");
  // The first note is one line of 16 below the legend, and notes_height has already made the page
  // taller by the same amount per note.
  for (std::size_t i = 0; i < notes.size(); ++i) {
    svg.text(
        {kPad, placement.height + kHeader + kFooter - 8 + kNoteLine * static_cast<double>(i + 1)},
        notes[i], " class=\"note\" font-size=\"11\" fill=\"#b35900\"");
  }
  return svg.finish();
}

}  // namespace tavolen::pictures
