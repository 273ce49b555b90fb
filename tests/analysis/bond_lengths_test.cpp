#include "analysis/bond_lengths.h"

#include <gtest/gtest.h>

namespace tavolen {
namespace {

TEST(CoulsonBondLength, BenzeneEthyleneAndTheLimits) {
  EXPECT_NEAR(*coulson_bond_length(2.0 / 3.0), 1.388, 5e-4);
  // Coulson's relation with kappa = 0.765 exactly: r = s - (s - d) / (1 + kappa (1 - p) / p).
  EXPECT_NEAR(*coulson_bond_length(2.0 / 3.0), 1.54 - 0.21 / (1.0 + 0.765 / 2.0), 1e-12);
  EXPECT_NEAR(*coulson_bond_length(0.5), 1.54 - 0.21 / 1.765, 1e-12);
  EXPECT_NEAR(*coulson_bond_length(1.0), 1.33, 1e-15);
  EXPECT_NEAR(*coulson_bond_length(1e-12), 1.54, 1e-9);
  EXPECT_FALSE(coulson_bond_length(0.0));
  EXPECT_FALSE(coulson_bond_length(-0.2));
}

}  // namespace
}  // namespace tavolen
