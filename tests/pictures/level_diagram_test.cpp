/*
 * Draws energy level diagrams for a range of molecules, parses the SVG back and compares its
 * elements with the calculation they came from. Bars, arrows and labels are found by element name
 * and class and tied to orbitals through the data-orbital attribute, so the tests depend on those
 * names as well as on positions. Most tests run over the same list of molecules, which mixes
 * degenerate, partly filled, disconnected and large systems.
 */
#include "pictures/level_diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "huckel/calculate.h"
#include "pictures/svg.h"
#include "pictures/svg_reading.h"
#include "support/molecules.h"
#include "support/picture_molecules.h"

namespace tavolen::testing {
namespace {

struct Case {
  std::string name;
  SquareMatrix matrix;
  int electrons;
};

// The two benzene ions put three and two electrons on a degenerate pair, the lone atom has a
// single orbital at zero, and the two ethylenes have equal levels from separate parts.
std::vector<Case> cases() {
  return {{"ethylene", chain_matrix(2), 2},
          {"allyl radical", chain_matrix(3), 3},
          {"benzene cation", chain_matrix(6, true), 5},
          {"benzene dication", chain_matrix(6, true), 4},
          {"naphthalene", matrix_of(naphthalene()), 10},
          {"lone atom", chain_matrix(1), 1},
          {"two ethylenes", matrix_of(two_ethylenes()), 4},
          {"50-ring", chain_matrix(50, true), 50},
          {"C60", matrix_of(fullerene()), 60}};
}

// Keying the heights by orbital number lets a second bar for the same orbital be reported instead
// of silently replacing the first. Equal y1 and y2 mean the bar is horizontal, so one number
// describes it.
std::map<int, double> bar_heights(const SvgElement& svg) {
  std::map<int, double> heights;
  for (const SvgElement* bar : find_all(svg, "line", "level")) {
    const int orbital = static_cast<int>(bar->number("data-orbital"));
    EXPECT_EQ(heights.count(orbital), 0u) << "two bars for orbital " << orbital;
    EXPECT_EQ(bar->number("y1"), bar->number("y2"));
    heights[orbital] = bar->number("y1");
  }
  return heights;
}

// Level entries are indexed by orbital number from 1, unlike the eigenvalues, which are read at k
// - 1.
int level_of(const HuckelResults& results, int orbital) {
  return results.Levels.entries[static_cast<std::size_t>(orbital)].LevelNumber;
}

TEST(LevelDiagram, OneBarPerOrbitalInTheOrderOfTheEnergies) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const HuckelResults results = calculate(c.matrix, c.electrons);
    const SvgElement svg = parse_svg(pictures::level_diagram_svg(results, c.name));
    const std::map<int, double> y = bar_heights(svg);
    const int n = c.matrix.order;
    ASSERT_EQ(static_cast<int>(y.size()), n);
    for (int k = 1; k < n; ++k) {
      // Orbital k is the more bonding one: lower on the page, where y is larger.
      if (level_of(results, k) == level_of(results, k + 1)) {
        // Orbitals of one level must share the exact height, even when their eigenvalues differ by
        // rounding.
        EXPECT_EQ(y.at(k), y.at(k + 1)) << "orbital " << k;
      } else {
        EXPECT_GT(y.at(k), y.at(k + 1)) << "orbital " << k;
      }
    }
    const std::vector<const SvgElement*> alpha = find_all(svg, "line", "alpha");
    ASSERT_EQ(alpha.size(), 1u);
    for (int k = 1; k <= n; ++k) {
      const double x = results.Eigenvalues[static_cast<std::size_t>(k - 1)];
      // Nonbonding orbitals, such as the middle one of allyl, come out as zero give or take
      // rounding, so within 1e-9 neither side of the alpha line is demanded.
      if (x > 1e-9) {
        EXPECT_GT(y.at(k), alpha[0]->number("y1")) << "bonding orbital " << k;
      } else if (x < -1e-9) {
        EXPECT_LT(y.at(k), alpha[0]->number("y1")) << "antibonding orbital " << k;
      }
    }
  }
}

TEST(LevelDiagram, ElectronsSpreadOverADegenerateLevelBeforePairing) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const HuckelResults results = calculate(c.matrix, c.electrons);
    const SvgElement svg = parse_svg(pictures::level_diagram_svg(results, c.name));
    std::map<int, std::vector<std::string>> spins;
    // Arrows are gathered in document order, so the comparison below also requires the up arrow to
    // be drawn before the down arrow.
    for (const SvgElement* arrow : find_all(svg, "path", "electron"))
      spins[static_cast<int>(arrow->number("data-orbital"))].push_back(
          arrow->attributes.at("data-spin"));
    int drawn = 0;
    for (int k = 1; k <= c.matrix.order; ++k) {
      const OrbitalLevel& entry = results.Levels.entries[static_cast<std::size_t>(k)];
      // Finds the first orbital of the level by counting the earlier entries with the same level
      // number. For orbital 3 of benzene one earlier entry, orbital 2, matches, so first is 2 and
      // place is 1.
      const int first =
          k - static_cast<int>(std::count_if(
                  results.Levels.entries.begin() + 1, results.Levels.entries.begin() + k,
                  [&](const OrbitalLevel& e) { return e.LevelNumber == entry.LevelNumber; }));
      const int place = k - first;  // within the level, from 0
      const int electrons =
          results.Levels.LevelElectrons[static_cast<std::size_t>(entry.LevelNumber)];
      std::vector<std::string> expected;
      // Each orbital of a level takes an up electron before any takes a down one. Three electrons
      // on a pair give place 0 both arrows, as 0 < 3 and 0 < 3 - 2, and place 1 only the up arrow;
      // two electrons give one up arrow each.
      if (place < electrons) expected.push_back("up");
      if (place < electrons - entry.Degeneracy) expected.push_back("down");
      // Indexing the map creates an empty list for an orbital without arrows, which matches the
      // empty expectation.
      EXPECT_EQ(spins[k], expected) << "orbital " << k;
      drawn += static_cast<int>(spins[k].size());
    }
    // Ties the arrows to the electron count that was put in, not just to the level table.
    EXPECT_EQ(drawn, c.electrons);
  }
}

TEST(LevelDiagram, LabelsNeverOverlap) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const SvgElement svg =
        parse_svg(pictures::level_diagram_svg(calculate(c.matrix, c.electrons), c.name));
    EXPECT_EQ(overlapping_texts(svg), std::vector<std::string>{});
  }
}

TEST(LevelDiagram, MarksTheFrontierOrbitalsAndASharedOccupation) {
  const HuckelResults results = calculate(chain_matrix(6, true), 5);
  const SvgElement svg = parse_svg(pictures::level_diagram_svg(results, "benzene cation"));
  const std::map<int, double> y = bar_heights(svg);
  std::map<std::string, double> marks;
  for (const SvgElement* text : find_all(svg, "text", "frontier"))
    marks[text->text] = text->number("y");
  ASSERT_EQ(marks.size(), 2u);
  // The label's baseline lies 4 below its bar in page coordinates, so taking 4 off gives the
  // height of the bar.
  EXPECT_EQ(marks.at("HOMO") - 4, y.at(results.Homo));
  EXPECT_EQ(marks.at("LUMO") - 4, y.at(results.Lumo));
  const std::vector<const SvgElement*> shared = find_all(svg, "text", "occupation");
  // The shared occupation is written once for the level, not once per orbital: 3 / 2 = 1.500.
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0]->text, "occupation 1.500 each");
  EXPECT_EQ(shared[0]->number("y") - 4, y.at(results.Homo));
  // One x per level, as the results give it to the printed digits.
  const std::vector<const SvgElement*> xs = find_all(svg, "text", "level-x");
  ASSERT_EQ(static_cast<int>(xs.size()), results.Levels.LevelCount);
  for (const SvgElement* x : xs) {
    // The number starts after a prefix of four characters. It has three decimals, so it may differ
    // from the eigenvalue by half a unit of the last one, 0.0005.
    const double printed = printed_number(x->text.substr(4));
    const bool found = std::any_of(results.Eigenvalues.begin(), results.Eigenvalues.end(),
                                   [&](double e) { return std::fabs(e - printed) <= 0.0005; });
    EXPECT_TRUE(found) << x->text;
  }
}

TEST(LevelDiagram, StoppedCalculationGivesAPictureWithoutLevels) {
  // Default results hold no levels, yet a titled picture must still come out. The name contains
  // characters that XML reserves, so it returns intact only if it was escaped.
  const SvgElement svg = parse_svg(pictures::level_diagram_svg(HuckelResults{}, "broken & <odd>"));
  ASSERT_FALSE(svg.children.empty());
  EXPECT_EQ(svg.children[0].name, "title");
  EXPECT_EQ(svg.children[0].text, "broken & <odd>: \u03C0 levels");
  EXPECT_TRUE(find_all(svg, "line", "level").empty());
}

}  // namespace
}  // namespace tavolen::testing
