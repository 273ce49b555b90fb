/*
 * Draws orbitals as circles on the atoms, parses the SVG back and checks that circle areas follow
 * the squared coefficients, that signs are shown, and that sheets and captions name the frontier
 * orbitals. One helper reads the radii of an orbital's group, another derives the scale from its
 * largest circle, and a third holds all the circles to that scale. The scale is taken once per
 * molecule and carried on, so orbitals drawn on different scales would fail.
 */
#include "pictures/orbital_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "huckel/calculate.h"
#include "pictures/svg_reading.h"
#include "support/picture_molecules.h"

namespace tavolen::testing {
namespace {

using pictures::PictureMolecule;

struct Case {
  PictureMolecule molecule;
  int electrons;
};

std::vector<Case> cases() {
  return {
      {allyl(), 3}, {benzene(), 6}, {naphthalene(), 10}, {lone_atom(), 1}, {two_ethylenes(), 4}};
}

// The circles of one orbital's group: radius by matrix row, checking the sign shown.
std::vector<double> radii(const SvgElement& group, const HuckelResults& results, int orbital) {
  // No radius can be -1, so it marks an atom whose circle has not been seen. It exposes both a
  // second circle on one atom and a missing one.
  std::vector<double> r(static_cast<std::size_t>(results.Eigenvectors.order), -1.0);
  for (const SvgElement* lobe : find_all(group, "circle", "lobe")) {
    const int row = static_cast<int>(lobe->number("data-atom"));
    EXPECT_EQ(r[static_cast<std::size_t>(row - 1)], -1.0) << "two circles on atom " << row;
    r[static_cast<std::size_t>(row - 1)] = lobe->number("r");
    const double c = results.Eigenvectors(row, orbital);
    // On a nodal atom the coefficient is only rounding noise and its sign means nothing, so the
    // class is not checked there.
    if (std::fabs(c) > 1e-6) {
      EXPECT_EQ(lobe->has_class("negative"), c < 0) << "orbital " << orbital << " atom " << row;
    }
  }
  // A radius of zero is accepted: an atom on a node still needs its circle.
  for (double each : r)
    EXPECT_GE(each, 0.0) << "an atom without a circle in orbital " << orbital;
  return r;
}

// Area over c squared, one value for every circle of every orbital of the molecule.
void expect_areas_follow_squares(const std::vector<double>& r, const HuckelResults& results,
                                 int orbital, double& per_square) {
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double c = results.Eigenvectors(static_cast<int>(i) + 1, orbital);
    // Radii are printed to a thousandth of a pixel, the radius giving the scale too.
    const double area = std::numbers::pi * r[i] * r[i];
    // An error of 0.0005 in r changes the area by about 2 pi r times that, and the relative term
    // covers the same rounding in the scale. For r = 10 the area is 314.16 and each part is about
    // 0.031, so 0.063 is allowed.
    const double printed = 2 * std::numbers::pi * (r[i] + 0.0005) * 0.0005 + 1e-4 * area;
    EXPECT_NEAR(area, per_square * c * c, printed) << "orbital " << orbital << " atom " << i + 1;
  }
}

// The largest circle is used because rounding matters least there and its coefficient is well away
// from zero, which keeps the division sound.
double scale_of(const std::vector<double>& r, const HuckelResults& results, int orbital) {
  std::size_t largest = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] > r[largest]) largest = i;
  }
  const double c = results.Eigenvectors(static_cast<int>(largest) + 1, orbital);
  return std::numbers::pi * r[largest] * r[largest] / (c * c);
}

TEST(OrbitalPicture, CircleAreasFollowTheSquaredCoefficients) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.molecule.title);
    const HuckelResults results = calculate(matrix_of(c.molecule), c.electrons);
    double per_square = 0;
    for (int k = 1; k <= results.Eigenvectors.order; ++k) {
      const SvgElement svg = parse_svg(pictures::orbital_svg(c.molecule, results, k));
      const std::vector<const SvgElement*> groups = find_all(svg, "g", "orbital");
      ASSERT_EQ(groups.size(), 1u);
      EXPECT_EQ(groups[0]->number("data-orbital"), k);
      const std::vector<double> r = radii(*groups[0], results, k);
      // Only the first orbital sets the scale. Later ones come from separate pictures and must
      // still match it, so a molecule's pictures can be compared by eye.
      if (k == 1) per_square = scale_of(r, results, k);
      expect_areas_follow_squares(r, results, k, per_square);
      EXPECT_EQ(find_all(svg, "line", "bond").size(), c.molecule.bonds.size());
      EXPECT_EQ(overlapping_texts(svg), std::vector<std::string>{});
    }
  }
}

TEST(OrbitalPicture, SheetShowsEveryOrbitalFrontierFirstOnOneScale) {
  const PictureMolecule molecule = naphthalene();
  const HuckelResults results = calculate(matrix_of(molecule), 10);
  const SvgElement svg = parse_svg(pictures::orbital_sheet_svg(molecule, results));
  std::vector<int> shown;
  double per_square = 0;
  for (const SvgElement* group : find_all(svg, "g", "orbital")) {
    const int k = static_cast<int>(group->number("data-orbital"));
    shown.push_back(k);
    const std::vector<double> r = radii(*group, results, k);
    // Zero means not set yet: the first cell on the sheet gives the scale and each later cell is
    // held to it.
    if (per_square == 0) per_square = scale_of(r, results, k);
    expect_areas_follow_squares(r, results, k, per_square);
  }
  // Ten electrons fill five orbitals, so HOMO 5 and LUMO 6 lead and the rest follow in ascending
  // order.
  EXPECT_EQ(shown, (std::vector<int>{5, 6, 1, 2, 3, 4, 7, 8, 9, 10}));
  EXPECT_EQ(shown, pictures::sheet_order(results));
}

TEST(OrbitalPicture, OnlyPiAtomsGetCircles) {
  // Toluene's methyl carbon is drawn but takes no part in the pi system.
  PictureMolecule toluene = benzene();
  // The methyl becomes atom index 6 after the six ring atoms, and its pi row of -1 keeps it out of
  // the matrix.
  toluene.atoms.push_back({"CH3", 0, 2, -1, 0});
  toluene.bonds.push_back({0, 6});
  // The results come from benzene alone and have order 6, while seven atoms and seven bonds are
  // drawn.
  const HuckelResults results = calculate(matrix_of(benzene()), 6);
  const SvgElement svg = parse_svg(pictures::orbital_svg(toluene, results, 2));
  EXPECT_EQ(find_all(svg, "circle", "lobe").size(), 6u);
  EXPECT_EQ(find_all(svg, "text", "atom").size(), 7u);
  EXPECT_EQ(find_all(svg, "line", "bond").size(), 7u);
}

TEST(OrbitalPicture, CaptionAndTitleNameTheOrbital) {
  const PictureMolecule molecule = allyl();
  const HuckelResults results = calculate(matrix_of(molecule), 3);
  const SvgElement svg = parse_svg(pictures::orbital_svg(molecule, results, 2));
  // The allyl radical's HOMO holds one electron: a SOMO.
  EXPECT_EQ(svg.children.at(0).text, "allyl: orbital 2 (SOMO), x = 0.000 \u00B7 occupation 1.000");
  // Allyl has three orbitals, so number 4 does not exist; the answer is still an SVG with a title,
  // only without circles.
  const SvgElement missing = parse_svg(pictures::orbital_svg(molecule, results, 4));
  EXPECT_EQ(missing.children.at(0).name, "title");
  EXPECT_TRUE(find_all(missing, "circle", "lobe").empty());
}

// Every text of the sheet's cell of orbital `k`.
std::vector<std::string> cell_texts(const SvgElement& svg, int k) {
  std::vector<std::string> texts;
  for (const SvgElement* group : find_all(svg, "g", "orbital")) {
    // Only the wanted cell is searched, so a caption in a neighbouring cell cannot satisfy the
    // check.
    if (static_cast<int>(group->number("data-orbital")) != k) continue;
    for (const SvgElement* text : find_all(*group, "text"))
      texts.push_back(text->text);
  }
  return texts;
}

// The captions may name just some of the orbitals; those not listed are not checked.
struct FrontierCase {
  const char* name;
  PictureMolecule molecule;
  int electrons;
  std::vector<int> order;                             // the sheet's orbitals
  std::vector<std::pair<int, const char*>> captions;  // orbital, its first caption
};

TEST(OrbitalPicture, SheetKeepsDegenerateLevelsTogetherAndNamesEveryFrontierOrbital) {
  // Whole frontier levels lead the sheet, even where a level has two orbitals. The HOMO is the
  // last of its level and the LUMO the first of its own, so benzene's 3 and 4 get the plain names
  // and their partners 2 and 5 the primed ones. In the cation three electrons share orbitals 2 and
  // 3, which are therefore named SOMO.
  const FrontierCase cases[] = {
      {"benzene",
       benzene(),
       6,
       {2, 3, 4, 5, 1, 6},
       {{3, "Orbital 3 \u00B7 HOMO"},
        {2, "Orbital 2 \u00B7 HOMO\u2032"},
        {4, "Orbital 4 \u00B7 LUMO"},
        {5, "Orbital 5 \u00B7 LUMO\u2032"},
        {1, "Orbital 1"}}},
      {"benzene cation",
       benzene(),
       5,
       {2, 3, 4, 5, 1, 6},
       {{3, "Orbital 3 \u00B7 SOMO"}, {2, "Orbital 2 \u00B7 SOMO\u2032"}}},
      {"allyl radical", allyl(), 3, {2, 3, 1}, {{2, "Orbital 2 \u00B7 SOMO"}}},
  };
  for (const FrontierCase& row : cases) {
    SCOPED_TRACE(row.name);
    const HuckelResults results = calculate(matrix_of(row.molecule), row.electrons);
    EXPECT_EQ(pictures::sheet_order(results), row.order);
    const SvgElement svg = parse_svg(pictures::orbital_sheet_svg(row.molecule, results));
    for (const auto& [k, caption] : row.captions) {
      const std::vector<std::string> texts = cell_texts(svg, k);
      // The caption must equal a whole text, so the plain "Orbital 1" is not met by one with a
      // frontier name added.
      EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end())
          << "orbital " << k << ": " << caption;
    }
  }
}

}  // namespace
}  // namespace tavolen::testing
