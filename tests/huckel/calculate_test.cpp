#include "huckel/calculate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::chain_matrix;

// A chain whose first two atoms sit near the largest double: each row sums to a finite number,
// but the pi energy of four electrons in their two orbitals does not.
SquareMatrix overflowing_energy(int n) {
  SquareMatrix m = chain_matrix(n);
  m(1, 2) = m(2, 1) = 0.0;
  m(1, 1) = 1.7e308;
  m(2, 2) = 1.6e308;
  return m;
}

SquareMatrix overflowing_row_at(int n, int row) {
  SquareMatrix m = chain_matrix(n);
  m(row, row) = 1.7e308;
  m(row, row == 1 ? 2 : row - 1) = m(row == 1 ? 2 : row - 1, row) = 1.7e308;
  return m;
}

struct StopCase {
  std::string name;
  SquareMatrix (*matrix)(int n);
  int (*electrons)(int n);
  CalculationStop stop;
};

// Every way a calculation can end, at the classic capacity (the classic strategy) and past it
// (the fast one), copied and lent: both strategies stop at the same step for the same reason.
TEST(Calculate, EveryStopIsTheSameInBothStrategies) {
  const std::vector<StopCase> cases{
      {"closed shell", [](int n) { return chain_matrix(n); }, [](int n) { return n; },
       CalculationStop::kNone},
      {"row past the largest double", [](int n) { return overflowing_row_at(n, n / 2); },
       [](int n) { return n; }, CalculationStop::kOverflowingRow},
      {"no electrons", [](int n) { return chain_matrix(n); }, [](int) { return 0; },
       CalculationStop::kNoOccupiedOrbital},
      {"every orbital full", [](int n) { return chain_matrix(n); }, [](int n) { return 2 * n; },
       CalculationStop::kNoEmptyOrbital},
      {"pi energy past the largest double", overflowing_energy, [](int) { return 4; },
       CalculationStop::kNotFinite},
  };
  for (const int n : {3, kMaxAtoms, kMaxAtoms + 1, 400}) {
    for (const StopCase& c : cases) {
      SCOPED_TRACE(c.name + ", n = " + std::to_string(n));
      const SquareMatrix m = c.matrix(n);
      const HuckelResults copied = calculate(m, c.electrons(n));
      EXPECT_EQ(copied.Stop, c.stop);
      SquareMatrix lent = m;
      const HuckelResults from_lent = calculate_lending(lent, c.electrons(n));
      EXPECT_EQ(from_lent.Stop, c.stop);
      EXPECT_EQ(lent.values, m.values);
    }
  }
}

TEST(Calculate, OverflowingRowIsNamed) {
  for (const int n : {3, 60}) {
    EXPECT_EQ(calculate(overflowing_row_at(n, 2), n).OverflowingRow, 2) << n;
  }
}

// The size decides the strategy: up to the classic capacity the classic decomposition's bits,
// past it the fast one's, unless a solver is named.
TEST(Calculate, SizeChoosesTheStrategyUnlessASolverIsNamed) {
  const SquareMatrix small = chain_matrix(kMaxAtoms, true);
  EXPECT_EQ(calculate(small, kMaxAtoms).Eigenvectors.values,
            calculate(small, kMaxAtoms, {.solver = Solver::kClassic}).Eigenvectors.values);
  EXPECT_EQ(calculate(small, kMaxAtoms).Messages,
            calculate(small, kMaxAtoms, {.solver = Solver::kClassic}).Messages);
  const SquareMatrix large = chain_matrix(kMaxAtoms + 2);
  EXPECT_EQ(calculate(large, kMaxAtoms + 2).Eigenvalues,
            calculate(large, kMaxAtoms + 2, {.solver = kFastSolver}).Eigenvalues);
}

TEST(Calculate, AtomAtomPolarizabilitiesAsWanted) {
  const SquareMatrix m = chain_matrix(6);
  EXPECT_EQ(calculate(m, 6).AtomAtomPolarizability.order, 0);
  EXPECT_EQ(
      calculate(m, 6, {.atom_atom_polarizabilities = Wanted::kBySize}).AtomAtomPolarizability.order,
      6);
  EXPECT_TRUE(is_wanted(Wanted::kBySize, kAllIndicesAtoms));
  EXPECT_FALSE(is_wanted(Wanted::kBySize, kAllIndicesAtoms + 1));
  EXPECT_TRUE(is_wanted(Wanted::kAlways, kAllIndicesAtoms + 1));
  EXPECT_FALSE(is_wanted(Wanted::kNever, 1));
}

}  // namespace
}  // namespace tavolen
