#include "sparse/xyz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "sparse/graphene.h"

namespace tavolen {
namespace {

XyzMolecule read_text(const std::string& text) {
  std::istringstream in(text);
  return read_xyz(in);
}

// Returns the word "accepted" when nothing is thrown, so a wrongly accepted text shows up as a
// plain mismatch with the expected reason. Exceptions other than SparseError pass through and fail
// the test.
std::string refusal_of(const std::string& text) {
  try {
    read_text(text);
  } catch (const SparseError& error) {
    return error.what();
  }
  return "accepted";
}

// Benzene with its hydrogens: six carbons 1.39 A apart in a ring, C-H bonds left out.
constexpr const char* kBenzene =
    "12\nbenzene\n"
    "C 1.390 0.000 0.000\nC 0.695 1.204 0.000\nC -0.695 1.204 0.000\n"
    "C -1.390 0.000 0.000\nC -0.695 -1.204 0.000\nC 0.695 -1.204 0.000\n"
    "H 2.470 0.000 0.000\nH 1.235 2.139 0.000\nH -1.235 2.139 0.000\n"
    "H -2.470 0.000 0.000\nH -1.235 -2.139 0.000\nH 1.235 -2.139 0.000\n";

TEST(Xyz, ReadsTheCarbonsAndBondsThemByDistance) {
  const XyzMolecule benzene = read_text(kBenzene);
  EXPECT_EQ(benzene.title, "benzene");
  ASSERT_EQ(benzene.carbons.size(), 6U);
  // Atom numbers count from 0 with the smaller one first, and the pairs are sorted. The vectors
  // are compared in order, so the ring-closing bond {0, 5} comes second, not last.
  const std::vector<std::pair<std::int32_t, std::int32_t>> ring{{0, 1}, {0, 5}, {1, 2},
                                                                {2, 3}, {3, 4}, {4, 5}};
  EXPECT_EQ(benzene.bonds, ring);
}

// The grid of cells finds the same bonds as comparing every pair, on a flake large enough to fill
// many cells, turned out of the cells' axes.
TEST(Xyz, CellsFindEveryBondOfAFlake) {
  GrapheneFlake flake = build_graphene("hexagon:6");
  // 0.8 and 0.6 make a pure rotation in the plane (0.64 + 0.36 = 1). The added z tilts the flake
  // and stretches it a little: a length along the old x axis grows by sqrt(1 + 0.09), about 1.044.
  for (Position& p : flake.carbons)
    p = {0.8 * p[0] - 0.6 * p[1], 0.6 * p[0] + 0.8 * p[1], 0.3 * p[0]};
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  const BondRange range;
  // With i rising and j > i the pairs come out sorted, the order bonds_by_distance must return for
  // the comparison below to hold.
  for (std::size_t i = 0; i < flake.carbons.size(); ++i)
    for (std::size_t j = i + 1; j < flake.carbons.size(); ++j) {
      double d2 = 0.0;
      for (std::size_t a = 0; a < 3; ++a)
        d2 += std::pow(flake.carbons[i][a] - flake.carbons[j][a], 2);
      // Both ends of the range count as bonds; comparing squares avoids the root.
      if (d2 >= range.shortest * range.shortest && d2 <= range.longest * range.longest)
        pairs.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
    }
  EXPECT_EQ(bonds_by_distance(flake.carbons, range, nullptr), pairs);
}

TEST(Xyz, WritesWhatItReadsBack) {
  const GrapheneFlake flake = build_graphene("triangle:4");
  std::ostringstream out;
  write_xyz(out, flake.carbons, "triangle");
  const XyzMolecule back = read_text(out.str());
  // Bonds are compared rather than coordinates, so digits rounded off in the text do not matter
  // while the distances stay in range.
  EXPECT_EQ(back.bonds, flake.bonds);
}

XyzMolecule read_with_heteroatoms(const std::string& text) {
  std::istringstream in(text);
  XyzOptions options;
  options.heteroatoms = true;
  return read_xyz(in, options);
}

// Each pair of elements has its own range: 1.75 Å is a C-S bond but no C-C bond, and a hydrogen
// counts for the heteroatom it is bonded to.
TEST(Xyz, HeteroatomsAreBondedByTheirPairsRange) {
  // The S-C distance and the C-C distance are both 1.75, but only the first is a bond. The
  // hydrogen lies 2.41 - 1.40 = 1.01 from the nitrogen and is counted there.
  const XyzMolecule molecule =
      read_with_heteroatoms("5\n\nS 0 0 0\nC 1.75 0 0\nC 3.5 0 0\nN 0 1.40 0\nH 0 2.41 0\n");
  // Atomic numbers in file order; the hydrogen has no entry of its own.
  EXPECT_EQ(molecule.elements, (std::vector<std::uint8_t>{16, 6, 6, 7}));
  const std::vector<std::pair<std::int32_t, std::int32_t>> bonds{{0, 1}};
  EXPECT_EQ(molecule.bonds, bonds);  // S-N 1.40 is below its range
  EXPECT_EQ(molecule.hydrogens, (std::vector<std::uint8_t>{0, 0, 0, 1}));
  // A carbon molecule keeps no elements, whatever the options.
  EXPECT_TRUE(read_with_heteroatoms(kBenzene).elements.empty());
  XyzOptions narrow;
  narrow.heteroatoms = true;
  // The same 1.75 falls outside a range that ends at 1.7, so a pair given in the options overrides
  // the built-in one.
  narrow.pairs = {{16, 6, {1.6, 1.7}}};
  std::istringstream in("2\n\nS 0 0 0\nC 1.75 0 0\n");
  EXPECT_TRUE(read_xyz(in, narrow).bonds.empty());
}

// Atoms on top of each other are refused whatever their elements: a carbon 0.1 Å from a
// nitrogen is a fault of the file, not a very short bond.
TEST(Xyz, HeteroatomsOnTopOfEachOtherAreRefused) {
  try {
    read_with_heteroatoms("3\n\nC 0 0 0\nN 0.1 0 0\nC 1.4 0 0\n");
    ADD_FAILURE() << "not refused";
  } catch (const SparseError& error) {
    EXPECT_STREQ(error.what(),
                 "line 4: atom 2 lies on top of atom 1 (line 3, 0.100 angstrom apart)");
  }
}

TEST(Xyz, ElementsThatAreNoPiAtomsAreRefusedWithTheLine) {
  try {
    read_with_heteroatoms("2\n\nC 0 0 0\nFe 1.9 0 0\n");
    ADD_FAILURE() << "not refused";
  } catch (const SparseError& error) {
    // The first 38 characters end just after "pi atom of "; the rest of the message is left open.
    EXPECT_EQ(std::string(error.what()).substr(0, 38), "line 4: element 'Fe' is no pi atom of ");
  }
  // An element may also be given by its atomic number.
  EXPECT_EQ(element_symbol(read_with_heteroatoms("1\n\n7 0 0 0\n").elements.at(0)), "N");
}

// A million atoms on one point: the first pair already refuses the file, and the pairs after
// it (half a million million of them) are not visited. Also with heteroatoms, whose hydrogens
// heaped on one point are no pairs to visit either.
TEST(Xyz, AtomsHeapedOnOnePointAreRefusedAtTheFirstPair) {
  constexpr int kAtoms = 1000000;
  std::string carbons = std::to_string(kAtoms) + "\n\n";
  std::string mixed = carbons + "N 0 0 0\n";
  for (int i = 0; i < kAtoms; ++i)
    carbons += "C 0 0 0\n";
  for (int i = 1; i < kAtoms; ++i)
    mixed += i < 3 ? "C 0 0 0\n" : "H 5 5 5\n";
  EXPECT_EQ(refusal_of(carbons),
            "line 4: atom 2 lies on top of atom 1 (line 3, 0.000 angstrom apart)");
  try {
    read_with_heteroatoms(mixed);
    ADD_FAILURE() << "accepted";
  } catch (const SparseError& error) {
    EXPECT_EQ(std::string(error.what()).substr(0, 34), "line 4: atom 2 lies on top of atom");
  }
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The reason is the whole message, not a part.
struct BadXyz {
  std::string name;
  std::string text;
  std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadXyz.
void PrintTo(const BadXyz& c, std::ostream* out) {
  *out << c.name;
}

class XyzRefuses : public ::testing::TestWithParam<BadXyz> {};

TEST_P(XyzRefuses, WithTheLineAndTheReason) {
  EXPECT_EQ(refusal_of(GetParam().text), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, XyzRefuses,
    ::testing::Values(
        BadXyz{"on_top", "3\n\nC 0 0 0\nC 1.4 0 0\nC 0.0001 0 0\n",
               "line 5: atom 3 lies on top of atom 1 (line 3, 0.000 angstrom apart)"},
        BadXyz{"no_count", "benzene\n", "line 1: expected the number of atoms"},
        BadXyz{"short", "3\n\nC 0 0 0\nC 1.4 0 0\n", "line 4: the file ends after 2 of 3 atoms"},
        BadXyz{"bad_coordinate", "1\n\nC 0 zero 0\n",
               "line 3: coordinate 'zero' is not a finite number"},
        BadXyz{"missing_coordinate", "1\n\nC 0 0\n", "line 3: expected 'ELEMENT X Y Z'"},
        BadXyz{"nitrogen", "2\n\nC 0 0 0\nN 1.4 0 0\n",
               "line 4: element 'N': only carbon pi systems are read from .xyz without a parameter "
               "set (--params); hydrogens are left out"},
        BadXyz{"only_hydrogen", "1\n\nH 0 0 0\n", "line 3: no carbon atoms"}),
    [](const ::testing::TestParamInfo<BadXyz>& param) { return param.param.name; });

}  // namespace
}  // namespace tavolen
