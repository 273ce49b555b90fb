/*
 * Calculates small molecules, draws them with molecular_diagram_svg and parses the SVG back into
 * elements, so that what is printed can be held against the HuckelResults it was drawn from. Class
 * names pick out the kind of element, and the data-atom and data-atoms attributes tie it to its
 * atom or bond. Atom numbers in the SVG and in BondOrder start at 1, while bond ends, an atom's pi
 * and the index into FreeValence start at 0, so the tests shift by one between them.
 */
#include "pictures/molecular_diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "huckel/calculate.h"
#include "pictures/svg_reading.h"
#include "support/picture_molecules.h"

namespace tavolen::testing {
namespace {

using pictures::PictureMolecule;

// Every value is printed with three decimals.
constexpr double kPrinted = 0.0005 + 1e-12;

int atom_of(const SvgElement& element) {
  return static_cast<int>(element.number("data-atom"));
}

TEST(MolecularDiagram, ShowsTheDensitiesBondOrdersAndFreeValencesOfTheResults) {
  for (const auto& [molecule, electrons] : std::vector<std::pair<PictureMolecule, int>>{
           {naphthalene(), 10}, {allyl(), 3}, {two_ethylenes(), 4}, {benzene(), 6}}) {
    SCOPED_TRACE(molecule.title);
    const HuckelResults results = calculate(matrix_of(molecule), electrons);
    const SvgElement svg = parse_svg(pictures::molecular_diagram_svg(molecule, results));
    const std::vector<const SvgElement*> orders = find_all(svg, "text", "bond-order");
    ASSERT_EQ(orders.size(), molecule.bonds.size());
    for (const SvgElement* order : orders) {
      int i = 0, j = 0;
      // Both numbers must be read before they index the matrix; they are pi atom numbers from 1,
      // which BondOrder takes unshifted.
      ASSERT_EQ(std::sscanf(order->attributes.at("data-atoms").c_str(), "%d-%d", &i, &j), 2);
      EXPECT_NEAR(printed_number(order->text), results.BondOrder(i, j), kPrinted);
    }
    const int n = results.BondOrder.order;
    // The density list stays empty because densities are read from the diagonal of BondOrder
    // below; only the free valences come from a vector, hence the i - 1 there.
    for (const auto& [kind, expected] : std::map<std::string, std::vector<double>>{
             {"density", {}}, {"free-valence", results.FreeValence}}) {
      const std::vector<const SvgElement*> texts = find_all(svg, "text", kind);
      ASSERT_EQ(static_cast<int>(texts.size()), n) << kind;
      for (const SvgElement* text : texts) {
        const int i = atom_of(*text);
        const double value =
            kind == "density" ? results.BondOrder(i, i) : expected[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(printed_number(text->text), value, kPrinted) << kind << " of atom " << i;
      }
    }
    EXPECT_EQ(static_cast<int>(find_all(svg, "path", "free-valence-arrow").size()), n);
    EXPECT_EQ(overlapping_texts(svg), std::vector<std::string>{});
  }
}

TEST(MolecularDiagram, DrawsATwistedBondDashedByItsPiAtoms) {
  PictureMolecule molecule = benzene();
  molecule.bonds[0].twisted = true;
  // A bond's ends index molecule.atoms, and the atom found there gives its pi index from 0; one
  // more is the number the SVG carries.
  const int a = molecule.atoms[static_cast<std::size_t>(molecule.bonds[0].a)].pi + 1;
  const int b = molecule.atoms[static_cast<std::size_t>(molecule.bonds[0].b)].pi + 1;
  const HuckelResults results = calculate(matrix_of(molecule), 6);
  const SvgElement svg = parse_svg(pictures::molecular_diagram_svg(molecule, results));
  const std::vector<const SvgElement*> twisted = find_all(svg, "line", "twisted");
  ASSERT_EQ(twisted.size(), 1U);
  EXPECT_TRUE(twisted[0]->has_class("bond"));
  // The lower number comes first, whichever end the bond stores as a.
  EXPECT_EQ(twisted[0]->attributes.at("data-atoms"),
            std::to_string(std::min(a, b)) + "-" + std::to_string(std::max(a, b)));
  EXPECT_EQ(twisted[0]->attributes.count("stroke-dasharray"), 1U);
  // The twisted line takes the place of the bond's usual line: it is counted here too, and the
  // total is still one line per bond.
  EXPECT_EQ(find_all(svg, "line", "bond").size(), molecule.bonds.size());
}

TEST(MolecularDiagram, ChargeIsTheAtomsOwnElectronsLessItsDensity) {
  const PictureMolecule molecule = allyl();
  // With two electrons the lowest orbital alone is filled, giving densities 0.5, 1 and 0.5. Taken
  // from one electron per carbon, they leave +0.5, 0 and +0.5.
  const HuckelResults results = calculate(matrix_of(molecule), 2);
  const SvgElement svg =
      parse_svg(pictures::molecular_diagram_svg(molecule, results, pictures::AtomValue::kCharge));
  std::map<int, std::string> charges;
  for (const SvgElement* text : find_all(svg, "text", "charge"))
    charges[atom_of(*text)] = text->text;
  EXPECT_EQ(charges, (std::map<int, std::string>{{1, "+0.500"}, {2, "0.000"}, {3, "+0.500"}}));
  EXPECT_TRUE(find_all(svg, "text", "density").empty());
}

struct Place {
  double x, y;
};

// The first two points of a path: where the arrow starts and its tip.
std::pair<Place, Place> arrow_of(const SvgElement& path) {
  // Zeroed because a failed EXPECT does not stop the function, and both points are returned even
  // when the path could not be read.
  Place from{}, tip{};
  EXPECT_EQ(std::sscanf(path.attributes.at("d").c_str(), "M%lf,%lf L%lf,%lf", &from.x, &from.y,
                        &tip.x, &tip.y),
            4);
  return {from, tip};
}

TEST(MolecularDiagram, FreeValenceArrowsPointIntoTheWidestGapBetweenTheBonds) {
  const PictureMolecule molecule = naphthalene();
  const HuckelResults results = calculate(matrix_of(molecule), 10);
  const SvgElement svg = parse_svg(pictures::molecular_diagram_svg(molecule, results));
  // The middle of each atom's badge, by atom number from 1. The bond ends below are raised by one
  // to look it up, which holds while every atom of the molecule is a pi atom in list order.
  std::map<int, Place> centre;
  for (const SvgElement* badge : find_all(svg, "rect", "atom")) {
    centre[atom_of(*badge)] = {badge->number("x") + badge->number("width") / 2,
                               badge->number("y") + badge->number("height") / 2};
  }
  for (const SvgElement* path : find_all(svg, "path", "free-valence-arrow")) {
    const int atom = atom_of(*path);
    const auto [from, tip] = arrow_of(*path);
    // Taken in SVG coordinates, as to_bond is, so the downward y axis does not affect the angle
    // between them.
    const double arrow = std::atan2(tip.y - from.y, tip.x - from.x);
    int bonds = 0;
    for (const pictures::PictureBond& bond : molecule.bonds)
      bonds += bond.a + 1 == atom || bond.b + 1 == atom;
    // Bonds 120 degrees apart: two leave a 240-degree gap, three three 120-degree gaps.
    const double least = bonds == 2 ? 2 * std::numbers::pi / 3 : std::numbers::pi / 3;
    for (const pictures::PictureBond& bond : molecule.bonds) {
      if (bond.a + 1 != atom && bond.b + 1 != atom) continue;
      const Place there = centre.at((bond.a + 1 == atom ? bond.b : bond.a) + 1);
      const Place here = centre.at(atom);
      const double to_bond = std::atan2(there.y - here.y, there.x - here.x);
      // The remainder brings the difference into -180..180 degrees: directions at 170 and -170 are
      // 20 apart, not 340. The factor 0.99 leaves room for rounded coordinates, so 120 degrees
      // passes from 118.8.
      EXPECT_GE(std::fabs(std::remainder(arrow - to_bond, 2 * std::numbers::pi)), least * 0.99)
          << "atom " << atom;
    }
  }
}

TEST(MolecularDiagram, StoppedCalculationGivesAPictureWithoutIndices) {
  // Four electrons fill both of ethylene's orbitals, so none is left empty and the calculation
  // stops.
  HuckelResults stopped = calculate(matrix_of(ethylene()), 4);
  ASSERT_EQ(stopped.Stop, CalculationStop::kNoEmptyOrbital);
  const SvgElement svg = parse_svg(pictures::molecular_diagram_svg(ethylene(), stopped));
  EXPECT_EQ(svg.children.at(0).text, "ethylene: molecular diagram");
  EXPECT_TRUE(find_all(svg, "text", "bond-order").empty());
  // The note is looked for as the last text of the drawing, so a text added after it would fail
  // here.
  EXPECT_EQ(find_all(svg, "text").back()->text, "no indices: every orbital holds electrons");
}

// The pi atoms' numbers stand small beside their elements, as the summary numbers them; an atom
// outside the pi system has none, and a label that is the number already is not repeated.
TEST(MolecularDiagram, PiAtomsCarryTheirNumbers) {
  PictureMolecule elements = allyl();
  const std::string carbon = "C";
  for (pictures::PictureAtom& atom : elements.atoms)
    atom.label = carbon;
  elements.atoms.push_back({"C", 2.6, 0.5, -1, 0.0});  // a methyl outside the pi system
  elements.bonds.push_back({2, 3});
  PictureMolecule numbered = allyl();
  for (pictures::PictureAtom& atom : numbered.atoms)
    atom.label = std::to_string(atom.pi + 1);
  // Both drawings share these results: the methyl has pi -1 and no row in the matrix, so plain
  // allyl describes the pi system of each.
  const HuckelResults results = calculate(matrix_of(allyl()), 3);
  for (const auto& [molecule, expected] :
       std::vector<std::pair<PictureMolecule, std::vector<std::string>>>{
           {elements, {"1", "2", "3"}}, {numbered, {}}}) {
    const SvgElement svg = parse_svg(pictures::molecular_diagram_svg(molecule, results));
    std::vector<std::string> numbers;
    for (const SvgElement* number : find_all(svg, "text", "atom-number"))
      numbers.push_back(number->text);
    // Compared as a list, so the numbers must also be drawn in atom order.
    EXPECT_EQ(numbers, expected);
  }
}

}  // namespace
}  // namespace tavolen::testing
