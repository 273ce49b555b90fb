/*
 * Runs all_pictures on ordinary and on malformed molecules and checks which files come out and
 * that each is usable SVG. Molecules are paired with results from calculate, and in the second
 * test with results that deliberately do not belong to them. Each picture is parsed back with
 * parse_svg, so the checks see the document's structure as well as its raw text.
 */
#include "pictures/picture_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "huckel/calculate.h"
#include "pictures/svg_reading.h"
#include "support/picture_molecules.h"

namespace tavolen::testing {
namespace {

using pictures::PictureMolecule;

// Allyl has three atoms and so three orbitals, which gives orbital-1 to orbital-3. The vectors are
// compared element by element, so the order of the pictures counts too.
TEST(PictureSet, NamesEveryPictureOfTheMolecule) {
  const PictureMolecule molecule = allyl();
  std::vector<std::string> names;
  for (const auto& picture : pictures::all_pictures(molecule, calculate(matrix_of(molecule), 3)))
    names.push_back(picture.file_name);
  EXPECT_EQ(names, (std::vector<std::string>{"levels.svg", "orbital-1.svg", "orbital-2.svg",
                                             "orbital-3.svg", "orbitals.svg", "diagram.svg"}));
}

TEST(PictureSet, OddMoleculesStillGiveWellFormedPictures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    std::string what;
    PictureMolecule molecule;
    HuckelResults results;
  };
  // These results describe two atoms; most rows below pair them with a molecule they do not fit.
  const HuckelResults ethylene_results = calculate(matrix_of(ethylene()), 2);
  std::vector<Row> rows;
  rows.push_back({"no results at all", ethylene(), HuckelResults{}});
  rows.push_back({"no atoms", PictureMolecule{}, ethylene_results});
  // With atoms 0 and 1 present, the bonds reach past the end, below zero, and from an atom to
  // itself.
  rows.push_back({"bonds to missing atoms",
                  {"x", {{"C", 0, 0, 0, 1}, {"C", 1, 0, 1, 1}}, {{0, 7}, {-1, 1}, {1, 1}}},
                  ethylene_results});
  rows.push_back({"rows beyond the matrix",
                  {"x", {{"C", 0, 0, 4, 1}, {"C", 1, 0, -3, 1}}, {{0, 1}}},
                  ethylene_results});
  // 1e300 is finite, but its square overflows to infinity, so it tests more than the NaN beside
  // it.
  rows.push_back({"coordinates that are no numbers",
                  {"x", {{"C", nan, 0, 0, 1}, {"C", 1e300, -1e300, 1, 1}}, {{0, 1}}},
                  ethylene_results});
  // The drawing has no extent here, so scaling by width, height or bond length would divide by
  // zero.
  rows.push_back({"every atom at one place",
                  {"x", {{"C", 2, 2, 0, 1}, {"C", 2, 2, 1, 1}}, {{0, 1}}},
                  ethylene_results});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& picture : pictures::all_pictures(row.molecule, row.results)) {
      const SvgElement svg = parse_svg(picture.svg);
      // Fatal, because the next line reads children[0].
      ASSERT_FALSE(svg.children.empty()) << picture.file_name;
      EXPECT_EQ(svg.children[0].name, "title") << picture.file_name;
      // The whole SVG text is searched, so a title or label containing these letters would fail as
      // well.
      EXPECT_EQ(picture.svg.find("nan"), std::string::npos) << picture.file_name;
      EXPECT_EQ(picture.svg.find("inf"), std::string::npos) << picture.file_name;
    }
  }
}

}  // namespace
}  // namespace tavolen::testing
