/*
 * Checks the automatic placing of atoms from a matrix alone and the test of whether a drawn
 * molecule fits its matrix. Coordinates are in units of a bond length, and atoms, bonds and pi
 * rows are stored from 0 while labels and messages count from 1.
 */
#include "pictures/molecule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pictures/placement.h"
#include "support/molecules.h"
#include "support/picture_molecules.h"

namespace tavolen::testing {
namespace {

using pictures::PictureMolecule;

double length(const PictureMolecule& m, int a, int b) {
  return std::hypot(m.atoms[a].x - m.atoms[b].x, m.atoms[a].y - m.atoms[b].y);
}

TEST(RingLayout, EachConnectedPartOnItsOwnCircle) {
  const PictureMolecule m = pictures::ring_layout(matrix_of(two_ethylenes()), "pair");
  ASSERT_EQ(m.atoms.size(), 4u);
  ASSERT_EQ(m.bonds.size(), 2u);
  EXPECT_NEAR(length(m, 0, 1), 1.0, 1e-12);
  EXPECT_NEAR(length(m, 2, 3), 1.0, 1e-12);
  // The closest two atoms of different parts must be further apart than a bond, or the parts would
  // look joined.
  EXPECT_GT(std::min({length(m, 0, 2), length(m, 0, 3), length(m, 1, 2), length(m, 1, 3)}), 1.0);
  const PictureMolecule ring = pictures::ring_layout(chain_matrix(50, true), "ring");
  for (const pictures::PictureBond& bond : ring.bonds)
    EXPECT_NEAR(length(ring, bond.a, bond.b), 1.0, 1e-9);
  // The last atom shows both countings: label 50, matrix row 49.
  EXPECT_EQ(ring.atoms[49].label, "50");
  EXPECT_EQ(ring.atoms[49].pi, 49);
}

TEST(MoleculeProblem, NamesWhatDoesNotFitTheMatrix) {
  struct Row {
    std::vector<int> pi;
    std::vector<pictures::PictureBond> bonds;
    std::string problem;
  };
  // An empty problem means the molecule fits. In the second row the atom with pi row -1 has no
  // matrix row but may still be bonded. Bond {0, 4} is reported as atoms 1 and 5.
  for (const Row& row : std::vector<Row>{
           {{0, 1}, {{0, 1}}, ""},
           {{0, 1, -1}, {{0, 2}}, ""},
           {{0, 1}, {{0, 4}}, "bond 1 joins atoms '1' and '5' of 2"},
           {{0, 1}, {{1, 1}}, "bond 1 joins atoms '2' and '2' of 2"},
           {{0, 0}, {}, "atoms 1 and 2 both take pi row '1'"},
           {{0, 2}, {}, "atom 2: pi row '3' beyond the matrix of order 2"},
           {{0, -1}, {}, "pi row '2' has no atom"},
       }) {
    PictureMolecule m;
    for (const int pi : row.pi)
      m.atoms.push_back({"C", 0, 0, pi, 1});
    m.bonds = row.bonds;
    // For order 2, rows 0 and 1 must each be taken by exactly one atom; the rows above break this
    // by a duplicate, a row too high and a gap.
    EXPECT_EQ(pictures::molecule_problem(m, 2), row.problem);
  }
}

}  // namespace
}  // namespace tavolen::testing
