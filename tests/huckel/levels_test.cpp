/*
 * Feeds hand-written eigenvalues, highest first, and an electron count through grouping into
 * degenerate levels, filling, the frontier search and the pi energy, with no matrix to
 * diagonalise. A single helper runs the four steps on one shared level table, and the tests read
 * the table and the frontier numbers back. Values are compared exactly, so a change of rounding or
 * of float against double arithmetic makes a test fail.
 */
#include "huckel/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavolen {
namespace {

struct Filled {
  LevelTable table;
  std::int32_t homo = 0;
  std::int32_t lumo = 0;
  double pi_energy = 0.0;
};

// Levels from eigenvalues alone.
Filled fill(const std::vector<double>& eigenvalues, std::int32_t electrons) {
  const auto n = static_cast<std::int32_t>(eigenvalues.size());
  Filled f;
  // The order matters: electrons are placed on levels, so the levels must exist first, and the
  // frontier and the energy are taken from the filled table.
  BUILDLEVELS(eigenvalues, n, f.table);
  FILLLEVELS(electrons, n, f.table);
  FINDFRONTIER(f.table, n, f.homo, f.lumo);
  f.pi_energy = PIENERGY(f.table, n);
  return f;
}

std::vector<int> field(const Filled& f, int n, std::int32_t OrbitalLevel::*member) {
  std::vector<int> values;
  // Table entries are numbered from 1, so the loop runs from 1 to n inclusive and leaves entry 0
  // out.
  for (int k = 1; k <= n; ++k)
    values.push_back(f.table.entries[k].*member);
  return values;
}

std::vector<double> occupations(const Filled& f, int n) {
  std::vector<double> values;
  for (int k = 1; k <= n; ++k)
    values.push_back(f.table.entries[k].Occupation);
  return values;
}

TEST(Levels, Ethylene) {
  const Filled f = fill({1, -1}, 2);
  EXPECT_EQ(f.table.LevelCount, 2);
  EXPECT_EQ(occupations(f, 2), (std::vector<double>{2, 0}));
  EXPECT_EQ(f.homo, 1);
  EXPECT_EQ(f.lumo, 2);
  EXPECT_EQ(f.pi_energy, 2.0);
}

TEST(Levels, BenzeneGroupsDegeneratePairs) {
  const Filled f = fill({2, 1, 1, -1, -1, -2}, 6);
  EXPECT_EQ(f.table.LevelCount, 4);
  EXPECT_EQ(field(f, 6, &OrbitalLevel::LevelNumber), (std::vector<int>{1, 2, 2, 3, 3, 4}));
  EXPECT_EQ(field(f, 6, &OrbitalLevel::Degeneracy), (std::vector<int>{1, 2, 2, 2, 2, 1}));
  // LevelElectrons is indexed by level number, not by orbital: two electrons go to level 1 and the
  // other four fill the pair at level 2.
  EXPECT_EQ(f.table.LevelElectrons[1], 2);
  EXPECT_EQ(f.table.LevelElectrons[2], 4);
  EXPECT_EQ(f.table.LevelElectrons[3], 0);
  EXPECT_EQ(occupations(f, 6), (std::vector<double>{2, 2, 2, 0, 0, 0}));
  EXPECT_EQ(f.homo, 3);
  EXPECT_EQ(f.lumo, 4);
  EXPECT_EQ(f.pi_energy, 8.0);
}

TEST(Levels, BenzeneCationSharesThreeElectronsOverTheLevel) {
  const Filled f = fill({2, 1, 1, -1, -1, -2}, 5);
  // Two electrons fill level 1; the three left are shared evenly by the two orbitals of level 2, 3
  // / 2 = 1.5 each. The energy is then 2 * 2 + 3 * 1 = 7.
  EXPECT_EQ(occupations(f, 6), (std::vector<double>{2, 1.5, 1.5, 0, 0, 0}));
  // The HOMO is the last orbital of the partly filled level, and the LUMO the first orbital with
  // no electrons at all.
  EXPECT_EQ(f.homo, 3);
  EXPECT_EQ(f.lumo, 4);
  EXPECT_EQ(f.pi_energy, 7.0);
}

TEST(Levels, AllylRadical) {
  const double r2 = std::sqrt(2.0);
  const Filled f = fill({r2, 0, -r2}, 3);
  EXPECT_EQ(occupations(f, 3), (std::vector<double>{2, 1, 0}));
  EXPECT_EQ(f.homo, 2);
  EXPECT_EQ(f.lumo, 3);
  EXPECT_EQ(f.pi_energy, 2.8284271247461903);
}

TEST(Levels, EachOrbitalIsComparedWithTheFirstOfItsLevel) {
  // Neighbours are 0.6e-6 apart, within the tolerance of about 1e-6, but the third lies 1.2e-6
  // below the first. Comparing each with its neighbour would merge all three into one level.
  const Filled f = fill({1.0, 1.0 - 0.6e-6, 1.0 - 1.2e-6}, 2);
  EXPECT_EQ(field(f, 3, &OrbitalLevel::LevelNumber), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(field(f, 3, &OrbitalLevel::Degeneracy), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(f.table.LevelDegeneracy[1], 2);
}

TEST(Levels, ToleranceIsTheSinglePrecisionMillionth) {
  const double tolerance = kDegeneracyTolerance;
  EXPECT_EQ(tolerance, 9.999999974752427e-07);
  EXPECT_EQ(fill({0.0, -tolerance}, 2).table.LevelCount, 1);
  // A gap equal to the tolerance still joins two orbitals; the next larger double already
  // separates them.
  EXPECT_EQ(fill({0.0, -std::nextafter(tolerance, 1.0)}, 2).table.LevelCount, 2);
}

TEST(Levels, OccupationIsASinglePrecisionQuotient) {
  // 4 / 3 is rounded to float before being widened, giving 1.33333337 where a double quotient
  // would give 1.33333333.
  EXPECT_EQ(fill({1, 1, 1, -1}, 4).table.entries[2].Occupation, 1.3333333730697632);
  const Filled two = fill({1, 1, 1, -1}, 2);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(two.table.entries[k].Occupation, 0.6666666865348816);
  EXPECT_EQ(fill({1, 1, -1}, 1).table.entries[1].Occupation, 0.5);
}

TEST(Levels, FrontierWithoutOccupiedOrEmptyOrbitals) {
  const Filled none = fill({1, -1}, 0);
  // With nothing occupied the HOMO is 0, and with nothing empty the LUMO is n + 1, here 3, so
  // callers must not use either as an index unchecked.
  EXPECT_EQ(none.lumo, 1);
  EXPECT_EQ(none.homo, 0);
  const Filled full = fill({1, -1}, 9);
  EXPECT_EQ(full.lumo, 3);
  EXPECT_EQ(full.homo, 2);
  // Nine electrons exceed the four places; the top level still holds only its two.
  EXPECT_EQ(full.table.LevelElectrons[2], 2);
  EXPECT_EQ(fill({1, -1}, -4).table.LevelElectrons[1], 0);
}

}  // namespace
}  // namespace tavolen
