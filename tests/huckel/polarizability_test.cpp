/*
 * Checks the matrix of atom-atom polarizabilities derived from a finished calculation against
 * facts known independently: the self-polarizabilities in the same results, the closed form for
 * two atoms, and rows that sum to zero.
 */
#include "huckel/polarizability.h"

#include <gtest/gtest.h>

#include "huckel/calculate.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::chain_matrix;

constexpr double kTolerance = 1e-12;

TEST(AtomAtomPolarizability, DiagonalIsTheSelfPolarizabilityAndTheMatrixIsSymmetric) {
  for (int n : {2, 3, 4, 6, 9}) {
    const HuckelResults results = calculate(chain_matrix(n), n);
    const SquareMatrix pi = atom_atom_polarizabilities(results);
    for (int r = 1; r <= n; ++r) {
      // The matrix counts atoms from 1 and the vector from 0, hence r - 1.
      EXPECT_NEAR(pi(r, r), results.SelfPolarizability[static_cast<std::size_t>(r - 1)],
                  kTolerance);
      for (int s = 1; s <= n; ++s)
        EXPECT_EQ(pi(r, s), pi(s, r));  // exactly: the JSON writer copies mirrored elements
    }
  }
}

TEST(AtomAtomPolarizability, EthyleneClosedForm) {
  // One occupied and one empty orbital 2 beta apart: pi_11 = -1/2, pi_12 = +1/2.
  const SquareMatrix pi = atom_atom_polarizabilities(calculate(chain_matrix(2), 2));
  EXPECT_NEAR(pi(1, 1), -0.5, kTolerance);
  EXPECT_NEAR(pi(1, 2), 0.5, kTolerance);
}

TEST(AtomAtomPolarizability, RowsSumToZeroAsTheElectronCountIsFixed) {
  // Six electrons on five atoms fill three orbitals and leave two empty, so no orbital is partly
  // occupied.
  const HuckelResults results = calculate(chain_matrix(5), 6);
  const SquareMatrix pi = atom_atom_polarizabilities(results);
  for (int r = 1; r <= 5; ++r) {
    double sum = 0.0;
    for (int s = 1; s <= 5; ++s)
      sum += pi(r, s);
    // Raising the Coulomb integral of every atom equally moves no charge, so the responses in a
    // row must cancel up to rounding.
    EXPECT_NEAR(sum, 0.0, 1e-12);
  }
}

}  // namespace
}  // namespace tavolen
