/*
 * Draws the pi orbitals of a Hückel result on the molecule's skeleton and returns SVG text, for
 * one orbital or for a whole sheet. Both entry points measure a single Cell with cell_for and pass
 * it to draw_orbital, which lays down skeleton, circles, labels and two caption lines at a given
 * origin. Orbitals are numbered from 1 throughout, and that number indexes Levels.entries directly
 * but Eigenvalues less one. orbital_count is the gate: it gives 0 for incomplete results, and both
 * entry points then return a short message picture instead of indexing into them.
 */
#include "pictures/orbital_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "pictures/placement.h"
#include "pictures/svg.h"
#include "textio/translation.h"

namespace tavolen::pictures {
namespace {

constexpr double kBond = 56;
// A coefficient of 1 (a lone atom) gets a circle a little over half a bond across; neighbours
// of the largest usual coefficients (ethylene's 0.707) then stay apart.
constexpr double kRadiusPerBond = 0.55;
// A sheet cell wider than this is drawn smaller, bonds no shorter than kSmallestBond; below
// kLabelledBond the atom labels would crowd the circles and are left out.
constexpr double kSheetCell = 360;
constexpr double kSmallestBond = 14;
constexpr double kLabelledBond = 36;
constexpr double kCaption = 44;
constexpr double kPad = 8;
// These strings begin with a space because they are appended straight after the preceding
// attribute.
constexpr char kPositive[] =
    " fill=\"#1d3f8f\" fill-opacity=\"0.85\" stroke=\"#0b1f4f\" stroke-width=\"1.5\"";
constexpr char kNegative[] =
    " fill=\"white\" fill-opacity=\"0.85\" stroke=\"#a01c14\" stroke-width=\"2.2\"";
// Only marked for translation here; tr() fetches the text where it is drawn or measured, so widths
// follow the translated wording.
constexpr const char* kLegend =
    translatable("filled: c > 0, open: c < 0; circle area \u221D c\u00B2");

// Levels.entries must be longer than n because entry 0 belongs to no orbital: 6 eigenvalues need
// eigenvectors of order 6 and at least 7 entries. Anything less counts as no orbitals at all.
int orbital_count(const HuckelResults& results) {
  const auto n = static_cast<int>(results.Eigenvalues.size());
  const bool complete = results.Eigenvectors.order == n &&
                        results.Levels.entries.size() > static_cast<std::size_t>(n);
  return complete ? n : 0;
}

// The orbitals of `frontier`'s level, from 1; none when it is no orbital.
std::vector<int> level_of(const HuckelResults& results, int frontier) {
  const int n = orbital_count(results);
  // Checked before the indexing below, so a frontier of 0 or n + 1 gives an empty level.
  if (frontier < 1 || frontier > n) return {};
  const auto level = results.Levels.entries[static_cast<std::size_t>(frontier)].LevelNumber;
  std::vector<int> orbitals;
  for (int k = 1; k <= n; ++k)
    if (results.Levels.entries[static_cast<std::size_t>(k)].LevelNumber == level)
      orbitals.push_back(k);
  return orbitals;
}

// HOMO and LUMO, and every other member of their degenerate levels with a prime for each step
// from the frontier orbital (HOMO′, HOMO″); SOMO for an orbital of a partly filled level.
std::string frontier_name(const HuckelResults& results, int orbital) {
  // The HOMO is tried first, so when both frontier orbitals lie in one level its members are all
  // named and primed from the HOMO.
  for (const auto& [frontier, name] : {std::pair(results.Homo, "HOMO"), {results.Lumo, "LUMO"}}) {
    const std::vector<int> level = level_of(results, frontier);
    if (std::find(level.begin(), level.end(), orbital) == level.end()) continue;
    const double occupation = results.Levels.entries[static_cast<std::size_t>(orbital)].Occupation;
    // Strict bounds: an occupation of exactly 0 or 2 keeps the frontier's own name.
    std::string label = occupation > 0 && occupation < 2 ? "SOMO" : name;
    // With the HOMO at 3 in a level of orbitals 2 and 3, orbital 2 is one step away and gets one
    // prime.
    for (int prime = std::abs(orbital - frontier); prime > 0; --prime)
      label += "\u2032";
    return label;
  }
  return "";
}

std::string first_caption(const HuckelResults& results, int orbital) {
  const std::string frontier = frontier_name(results, orbital);
  return tr_format("Orbital %d", orbital) + (frontier.empty() ? "" : " \u00B7 " + frontier);
}

// Reads both arrays unchecked, so the orbital must lie in 1 to orbital_count. Orbital 1 takes
// Eigenvalues[0] and Levels.entries[1].
std::string second_caption(const HuckelResults& results, int orbital) {
  return "x = " + signed_fixed(results.Eigenvalues[static_cast<std::size_t>(orbital - 1)], 3) +
         " \u00B7 " + tr("occupation") + " " +
         fixed(results.Levels.entries[static_cast<std::size_t>(orbital)].Occupation, 3);
}

// The size of every cell of one molecule: the molecule with room for its largest circle, and
// the captions.
struct Cell {
  Placement placement;
  double radius_per_coefficient = 0;
  double width = 0;
  double height = 0;
};

// Takes the largest coefficient and the widest caption over all orbitals, not just the one drawn,
// so one cell fits each of them and circles compare across a sheet. At a bond of 56 a coefficient
// of 1 has radius 30.8; a largest coefficient of 0.707 needs about 21.8, plus 8 of padding and 14
// for labels.
Cell cell_for(const PictureMolecule& molecule, const HuckelResults& results, double bond) {
  double largest = 0;
  for (double c : results.Eigenvectors.values)
    largest = std::max(largest, std::fabs(c));
  Cell cell;
  cell.radius_per_coefficient = kRadiusPerBond * bond;
  const double labels = bond >= kLabelledBond ? 14 : 0;
  cell.placement =
      place_atoms(molecule, bond, cell.radius_per_coefficient * largest + kPad + labels);
  double caption = 0;
  for (int k = 1; k <= orbital_count(results); ++k) {
    caption = std::max({caption, text_width(first_caption(results, k), 13),
                        text_width(second_caption(results, k), 12)});
  }
  cell.width = std::max(cell.placement.width, caption + 2 * kPad);
  cell.height = cell.placement.height + kCaption;
  return cell;
}

void draw_orbital(SvgDocument& svg, const PictureMolecule& molecule, const Cell& cell,
                  const HuckelResults& results, int orbital, Point origin) {
  svg.open_group(" class=\"orbital\"" + attribute("data-orbital", std::to_string(orbital)));
  // Centres the molecule when the captions are wider than it is.
  const Point shifted{origin.x + (cell.width - cell.placement.width) / 2, origin.y};
  draw_skeleton(svg, molecule, cell.placement, shifted);
  for (std::size_t i = 0; i < molecule.atoms.size(); ++i) {
    const int row = pi_row(molecule.atoms[i], results);
    if (row < 0) continue;
    // Rows count from 0 in the atoms but from 1 in the eigenvector matrix.
    const double c = results.Eigenvectors(row + 1, orbital);
    const Point p = cell.placement.points[i];
    // The radius is linear in |c|, which makes the area follow c²: 0.5 covers a quarter of what 1
    // does. A zero coefficient is classed positive with radius 0.
    svg.circle({shifted.x + p.x, shifted.y + p.y}, cell.radius_per_coefficient * std::fabs(c),
               std::string(" class=\"lobe ") + (c < 0 ? "negative\"" : "positive\"") +
                   attribute("data-atom", std::to_string(row + 1)) +
                   (c < 0 ? kNegative : kPositive));
  }
  // Labels beside the circles, not on them: a halo behind text is not drawn alike everywhere.
  for (std::size_t i = 0; i < molecule.atoms.size() && cell.placement.bond >= kLabelledBond; ++i) {
    const int row = pi_row(molecule.atoms[i], results);
    // An atom outside the pi system has no circle, so its label moves in close.
    const double r =
        row < 0 ? 0
                : cell.radius_per_coefficient * std::fabs(results.Eigenvectors(row + 1, orbital));
    const Point p = cell.placement.points[i];
    const Point d = free_direction(molecule, cell.placement, static_cast<int>(i));
    // Clears the circle by 3, then by half the label's extent along the direction: sideways half
    // its width, straight up or down 5.
    const double reach =
        r + 3 + 0.5 * text_width(molecule.atoms[i].label, 10) * std::fabs(d.x) + 5 * std::fabs(d.y);
    // SVG places text by its baseline; the 3.5 lowers it so that the letters sit about the point.
    const Point at{shifted.x + p.x + reach * d.x, shifted.y + p.y + reach * d.y + 3.5};
    svg.text(at, molecule.atoms[i].label,
             " class=\"atom\" font-size=\"10\" text-anchor=\"middle\" fill=\"#555555\"");
    // The pi atom's number, small beside its element, as the summary and the JSON number it.
    if (const std::string number = pi_number(molecule.atoms[i]); !number.empty()) {
      // Starts just past the right end of the centred label, slightly lower, like a subscript.
      svg.text({at.x + 0.5 * text_width(molecule.atoms[i].label, 10) + 0.5, at.y + 2}, number,
               " class=\"atom-number\" font-size=\"7\" fill=\"#555555\"");
    }
  }
  const double caption_y = origin.y + cell.placement.height;
  svg.text({origin.x + cell.width / 2, caption_y + 14}, first_caption(results, orbital),
           " font-size=\"13\" font-weight=\"bold\" text-anchor=\"middle\"");
  svg.text({origin.x + cell.width / 2, caption_y + 32}, second_caption(results, orbital),
           " font-size=\"12\" text-anchor=\"middle\"");
  svg.close_group();
}

std::string named(const PictureMolecule& molecule, std::string_view what) {
  return molecule.title.empty() ? std::string(what) : molecule.title + ": " + std::string(what);
}

std::string message_svg(const std::string& title, std::string_view message) {
  SvgDocument svg(std::max(320.0, text_width(message, 12) + 2 * kPad), 60, title);
  svg.text({kPad, 24}, title, " font-size=\"13\" font-weight=\"bold\"");
  svg.text({kPad, 46}, message, " font-size=\"12\"");
  return svg.finish();
}

}  // namespace

// Empty when the results are incomplete, which the sheet relies on. Six orbitals in levels 1, 2-3,
// 4-5 and 6, with HOMO 3 and LUMO 4, come out as 2, 3, 4, 5, 1, 6.
std::vector<int> sheet_order(const HuckelResults& results) {
  const int n = orbital_count(results);
  std::vector<int> order;
  // The frontier levels whole, their orbitals in level order, so that degenerate orbitals
  // stand side by side.
  for (const int frontier : {results.Homo, results.Lumo}) {
    // The search prevents repeats when HOMO and LUMO share a level.
    for (const int k : level_of(results, frontier))
      if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
  }
  for (int k = 1; k <= n; ++k) {
    if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
  }
  return order;
}

std::string orbital_svg(const PictureMolecule& molecule, const HuckelResults& results,
                        int orbital) {
  const std::string title = named(molecule, tr_format("orbital %d", orbital));
  // Must come before any caption or cell is made, as those index by orbital without checks.
  if (orbital < 1 || orbital > orbital_count(results)) {
    return message_svg(title, tr_format("no orbital %d in these results", orbital));
  }
  const Cell cell = cell_for(molecule, results, kBond);
  // The legend can be wider than the cell, which is then centred under the full width.
  const double width = std::max(cell.width, text_width(tr(kLegend), 11) + 2 * kPad);
  const std::string frontier = frontier_name(results, orbital);
  SvgDocument svg(width, cell.height + 20,
                  title + (frontier.empty() ? "" : " (" + frontier + ")") + ", " +
                      second_caption(results, orbital));
  draw_orbital(svg, molecule, cell, results, orbital, {(width - cell.width) / 2, 0});
  svg.text({width / 2, cell.height + 12}, tr(kLegend),
           " font-size=\"11\" text-anchor=\"middle\" fill=\"#333333\"");
  return svg.finish();
}

std::string orbital_sheet_svg(const PictureMolecule& molecule, const HuckelResults& results) {
  const std::string title = named(molecule, tr("\u03C0 orbitals"));
  const std::vector<int> order = sheet_order(results);
  if (order.empty())
    return message_svg(title, tr("no orbitals: the calculation stopped before them"));
  // Measured at full bond length without margin, only to find the shrink factor. A width of 720
  // halves the bond to 28, which also drops the labels; 3600 would give 5.6 and is held at 14.
  const double natural = place_atoms(molecule, kBond, 0).width;
  const double bond =
      natural > kSheetCell ? std::max(kSmallestBond, kBond * kSheetCell / natural) : kBond;
  const Cell cell = cell_for(molecule, results, bond);
  // Roughly square sheets, at most six cells a row.
  const auto n = static_cast<double>(order.size());
  // Six cells as high as wide give a root of 2.45, so 3 columns. The early return for an empty
  // order keeps the upper limit at 1 or more, as std::clamp requires.
  const int columns = static_cast<int>(
      std::clamp(std::ceil(std::sqrt(n * cell.height / cell.width)), 1.0, std::min(6.0, n)));
  // Division rounded up: 7 orbitals in 3 columns take 3 rows.
  const int rows = (static_cast<int>(order.size()) + columns - 1) / columns;
  constexpr double kHeader = 46;
  const double width =
      std::max(columns * (cell.width + kPad) + kPad,
               std::max(text_width(title, 15), text_width(tr(kLegend), 11)) + 2 * kPad);
  SvgDocument svg(width, kHeader + rows * (cell.height + kPad) + kPad, title);
  svg.text({kPad, 20}, title, " font-size=\"15\" font-weight=\"bold\"");
  svg.text({kPad, 38}, tr(kLegend), " font-size=\"11\" fill=\"#333333\"");
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto column = static_cast<double>(static_cast<int>(i) % columns);
    const auto row = static_cast<double>(static_cast<int>(i) / columns);
    const Point origin{kPad + column * (cell.width + kPad), kHeader + row * (cell.height + kPad)};
    svg.rect(origin, cell.width, cell.height,
             " fill=\"none\" stroke=\"#cccccc\" stroke-width=\"1\"");
    draw_orbital(svg, molecule, cell, results, order[i], origin);
  }
  return svg.finish();
}

}  // namespace tavolen::pictures
