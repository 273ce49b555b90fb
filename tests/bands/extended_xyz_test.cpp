/*
 * Feeds short extended .xyz texts to the reader and checks the periodic structure it builds: atoms
 * kept, hydrogens counted, and bonds found from distances, including those to images in
 * neighbouring cells. Other tests cover how a comment line is recognised as periodic and the
 * message for each kind of bad input. The last one closes the loop, from writer to reader to the
 * Hückel cell that the band calculation takes.
 */
#include "bands/extended_xyz.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavolen {
namespace {

// Carbon only unless heteroatoms is set; the refusal of nitrogen further down relies on this
// default.
PeriodicStructure read(const std::string& text, bool heteroatoms = false) {
  std::istringstream in(text);
  XyzOptions options;
  options.heteroatoms = heteroatoms;
  return read_extended_xyz(in, options);
}

// trans-Polyacetylene as ASE writes it: two carbons and their hydrogens a cell.
const char* const kPolyacetylene =
    "4\n"
    "Lattice=\"2.46 0.0 0.0 0.0 10.0 0.0 0.0 0.0 10.0\" Properties=species:S:1:pos:R:3 "
    "pbc=\"T F F\" polyacetylene\n"
    "C 0.0 0.0 0.0\n"
    "H 0.0 -1.08 0.0\n"
    "C 1.23 0.71 0.0\n"
    "H 1.23 1.79 0.0\n";

TEST(ExtendedXyz, ReadsACellWithItsBondsAcrossTheBoundary) {
  const PeriodicStructure cell = read(kPolyacetylene);
  // The title is what remains of the comment line once its key=value entries are taken out.
  EXPECT_EQ(cell.title, "polyacetylene");
  EXPECT_EQ(cell.periodic, (std::array<bool, 3>{true, false, false}));
  EXPECT_DOUBLE_EQ(cell.lattice[0][0], 2.46);
  ASSERT_EQ(cell.positions.size(), 2u);
  // Numbered from 1 as in the file, hydrogens included, so the second carbon is atom 3.
  EXPECT_EQ(cell.file_atoms, (std::vector<std::int32_t>{1, 3}));
  // The bond in the cell, and the one from the first carbon to the second's image in cell -1.
  ASSERT_EQ(cell.bonds.size(), 2u);
  // Both bonds are sqrt(1.23^2 + 0.71^2) = 1.42 angstrom long: the second carbon's image in cell
  // -1 lies at x = -1.23.
  EXPECT_EQ(cell.bonds[0].shift, (CellShift{-1, 0, 0}));
  EXPECT_EQ(cell.bonds[1].shift, (CellShift{0, 0, 0}));
  EXPECT_TRUE(cell.carbon_only());
}

TEST(ExtendedXyz, TakesThePropertiesColumnsAndAnAtomBondedToItsOwnImage) {
  // One carbon a cell, 1.4 angstrom from its image, the position after a column of charges.
  const PeriodicStructure cell = read(
      "1\nLattice=\"1.4 0 0 0 9 0 0 0 9\" Properties=charge:R:1:species:S:1:pos:R:3 "
      "pbc=\"True False False\"\n0.1 C 0.5 0.5 0.5\n");
  // The images at +1.4 and -1.4 are the same bond seen from either end, so it is listed once, with
  // the positive shift.
  ASSERT_EQ(cell.bonds.size(), 1u);
  EXPECT_EQ(cell.bonds[0].a, 0);
  EXPECT_EQ(cell.bonds[0].b, 0);
  EXPECT_EQ(cell.bonds[0].shift, (CellShift{1, 0, 0}));
}

TEST(ExtendedXyz, CountsHydrogensOfTheNeighbouringCells) {
  // Pyridine-like N: its hydrogen sits in the next cell's image only.
  const PeriodicStructure cell =
      read("2\nLattice=\"2.6 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nN 0 0 0\nH 1.6 0 0\n", true);
  ASSERT_EQ(cell.hydrogens.size(), 1u);
  // Inside the cell the hydrogen is 1.6 angstrom away; its image at 1.6 - 2.6 = -1.0 is the one
  // close enough to count.
  EXPECT_EQ(cell.hydrogens[0], 1);
  EXPECT_FALSE(cell.carbon_only());
}

TEST(ExtendedXyz, TellsAPeriodicCommentLine) {
  EXPECT_TRUE(declares_periodic_cell("Lattice=\"1 0 0 0 1 0 0 0 1\" pbc=\"T F F\""));
  // A Lattice without pbc counts as periodic, while pbc without a Lattice does not.
  EXPECT_TRUE(declares_periodic_cell("Lattice=\"1 0 0 0 1 0 0 0 1\""));
  EXPECT_FALSE(declares_periodic_cell("Lattice=\"1 0 0 0 1 0 0 0 1\" pbc=\"F F F\""));
  EXPECT_FALSE(declares_periodic_cell("benzene, pbc=T T T"));
  EXPECT_TRUE(is_periodic_xyz(kPolyacetylene));
  EXPECT_FALSE(is_periodic_xyz("1\nmethane\nC 0 0 0\n"));
}

TEST(ExtendedXyz, RefusesBadCellsWithTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Lines count from 1 with the atom count and the comment first, so atom n stands on line n + 2.
  // In the overlap case, 2.3 is 0.2 from the image at 2.5. In the 0.7 angstrom cell, the image two
  // cells away is at 1.4, a bond length, and bonds that far across are refused.
  const Case cases[] = {
      {"2\npolyacetylene\nC 0 0 0\nC 1.3 0 0\n",
       "line 2: no Lattice=\"ax ay az bx by bz cx cy cz\" on the comment line"},
      {"1\nLattice=\"1.4 0 0 0 9 0 0 0 9\" pbc=\"F F F\"\nC 0 0 0\n",
       "line 2: pbc=\"F F F\": the cell repeats along no direction"},
      {"1\nLattice=\"1.4 0 0 0 9 0 0 0 9\" pbc=\"T X F\"\nC 0 0 0\n",
       "line 2: pbc=\"T X F\": expected three of T and F"},
      {"1\nLattice=\"1.4 0 0 0 9 0 0\" pbc=\"T F F\"\nC 0 0 0\n",
       "line 2: Lattice=\"1.4 0 0 0 9 0 0\": expected nine finite numbers"},
      {"2\nLattice=\"2.5 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0 0\nC 2.3 0 0\n",
       "line 4: atom 2 lies on top of the image of atom 1 in the cell (1 0 0) across the "
       "boundary (0.200 angstrom apart)"},
      {"1\nLattice=\"0.7 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0 0\n",
       "line 3: atom 1 bonds to the image of atom 1 2 cells away along lattice vector 1"},
      {"1\nLattice=\"0.3 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0 0\n",
       "line 2: the cell is 0.300 angstrom across lattice vector 1"},
      {"2\nLattice=\"2.6 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0 0\nN 1.3 0 0\n",
       "line 4: element 'N': only carbon pi systems are read from .xyz without a parameter set"},
      {"1\nLattice=\"1.4 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0\n",
       "line 3: expected 4 columns, found 3"},
      {"2\nLattice=\"1.4 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nC 0 0 0\n",
       "line 4: the file ends after 1 of 2 atoms"},
      {"1\nLattice=\"1.4 0 0 0 9 0 0 0 9\" Properties=species:S:1 pbc=\"T F F\"\nC 0 0 0\n",
       "line 2: Properties=species:S:1 names no species and pos:R:3 columns"},
      {"1\nLattice=\"1.4 0 0 0 9 0 0 0 9\" pbc=\"T F F\"\nH 0 0 0\n", "line 3: no carbon atoms"},
  };
  for (const Case& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << c.text << ": not refused";
    } catch (const BandsError& error) {
      // A substring is enough, so text around the line number and reason may vary.
      EXPECT_NE(error.message().english().find(c.message), std::string::npos)
          << error.message().english();
    }
  }
}

TEST(ExtendedXyz, WritesWhatItReads) {
  const std::array<Vector3, 3> lattice{{{2.46, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  std::ostringstream out;
  write_extended_xyz(out, {{0, 0, 0}, {1.23, 0.71, 0}}, lattice, {true, false, false}, "chain");
  const PeriodicStructure cell = read(out.str());
  EXPECT_EQ(cell.title, "chain");
  // Exact comparison: the lattice must come through the written text unchanged.
  EXPECT_EQ(cell.lattice, lattice);
  // Only positions and lattice are passed to the writer, so the reader has to find both bonds
  // again, the one across the boundary included.
  EXPECT_EQ(cell.bonds.size(), 2u);
  const PeriodicCell huckel = carbon_cell(cell);
  // Each carbon brings one pi electron, and each bond becomes one hopping.
  EXPECT_EQ(huckel.electrons, 2);
  EXPECT_EQ(huckel.hoppings.size(), 2u);
}

}  // namespace
}  // namespace tavolen
