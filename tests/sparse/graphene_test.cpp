/*
 * Checks flakes built from text descriptions and the matrices made from them. Known benzenoids
 * must give their atom and bond counts, bad descriptions must throw SparseError, and three
 * matrices of one flake show how site disorder follows the seed. The flake itself carries no
 * disorder: the width and the seed enter only when its matrix is made.
 */
#include "sparse/graphene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavolen {
namespace {

struct FlakeCase {
  std::string description;
  std::size_t atoms;
  std::size_t bonds;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its description.
void PrintTo(const FlakeCase& c, std::ostream* out) {
  *out << c.description;
}

class GrapheneFlakes : public ::testing::TestWithParam<FlakeCase> {};

// Atom and bond counts of known benzenoids, and every bond of graphene's length.
TEST_P(GrapheneFlakes, HaveTheirAtomsAndBonds) {
  const GrapheneFlake flake = build_graphene(GetParam().description);
  EXPECT_EQ(flake.carbons.size(), GetParam().atoms);
  EXPECT_EQ(flake.bonds.size(), GetParam().bonds);
  // The right number of bonds could still join the wrong atoms; their lengths would show it.
  for (const auto& [a, b] : flake.bonds) {
    const Position& p = flake.carbons[static_cast<std::size_t>(a)];
    const Position& q = flake.carbons[static_cast<std::size_t>(b)];
    EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1]), kGrapheneBond, 1.0e-12);
  }
}

// In a connected flake, bonds - atoms + 1 is the number of rings, a quick check for a new row:
// coronene gives 30 - 24 + 1 = 7.
INSTANTIATE_TEST_SUITE_P(Benzenoids, GrapheneFlakes,
                         ::testing::Values(FlakeCase{"hexagon:1", 6, 6},     // benzene
                                           FlakeCase{"hexagon:2", 24, 30},   // coronene
                                           FlakeCase{"hexagon:3", 54, 72},   // circumcoronene
                                           FlakeCase{"triangle:2", 13, 15},  // phenalenyl
                                           FlakeCase{"triangle:3", 22, 27},  // triangulene
                                           FlakeCase{"ribbon:zigzag:1:3", 14, 16},    // anthracene
                                           FlakeCase{"ribbon:armchair:2:1", 10, 11},  // naphthalene
                                           FlakeCase{"patch:3:2", 12, 11}));

TEST(GrapheneFlakes, RefuseBadDescriptions) {
  for (const std::string bad : {"hexagon", "hexagon:0", "hexagon:2:3", "ribbon:chiral:2:3",
                                "patch:2", "circle:3", "triangle:-1", "patch:2:x"})
    EXPECT_THROW(build_graphene(bad), SparseError) << bad;
}

// Site energies lie in [-D/2, D/2], follow from the seed alone and average near zero.
TEST(GrapheneFlakes, DisorderIsUniformAndSeeded) {
  const GrapheneFlake flake = build_graphene("patch:40:40");
  const SparseSymmetricMatrix a = flake_matrix(flake, 2.0, 5);
  const SparseSymmetricMatrix b = flake_matrix(flake, 2.0, 5);
  const SparseSymmetricMatrix c = flake_matrix(flake, 2.0, 6);
  // With 3,200 sites the bound on the mean below comes to 4 * sqrt(1 / 9600), about 0.041.
  double sum = 0.0;
  bool differs = false;
  for (std::int32_t i = 0; i < a.order(); ++i) {
    EXPECT_LE(std::fabs(a.diagonal(i)), 1.0);
    EXPECT_EQ(a.diagonal(i), b.diagonal(i));
    differs |= a.diagonal(i) != c.diagonal(i);
    sum += a.diagonal(i);
  }
  EXPECT_TRUE(differs);
  // The mean of 3,200 uniform numbers of variance 1/3: within four standard errors of 0.
  EXPECT_LT(std::fabs(sum / a.order()), 4.0 * std::sqrt(1.0 / 3.0 / a.order()));
}

}  // namespace
}  // namespace tavolen
