#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "huckel/calculate.h"
#include "huckel/eigen.h"
#include "huckel/polarizability.h"
#include "linalg/openblas.h"
#include "linalg/routines.h"
#include "support/graphs.h"
#include "support/molecules.h"

namespace tavolen {
namespace {

using testing::c60_matrix;
using testing::chain_matrix;
using testing::graphene_flake;
using testing::random_molecule;

// Fast and classic decompositions of the same matrix agree to a few units of rounding.
constexpr double kTolerance = 1e-11;

struct Path {
  std::string name;
  Solver solver;
  const LinearAlgebra* routines;
};

// Each fast solver on the reference routines and, where it is installed, on OpenBLAS.
std::vector<Path> fast_paths() {
  std::vector<Path> paths;
  std::vector<std::pair<std::string, const LinearAlgebra*>> tables{
      {"reference", &reference_linear_algebra()}};
  if (openblas_linear_algebra().optimized)
    tables.emplace_back("OpenBLAS", &openblas_linear_algebra().routines);
  for (const auto& [name, table] : tables) {
    paths.push_back({"DSYEVD on " + name, Solver::kDivideAndConquer, table});
    paths.push_back({"DSYEVR on " + name, Solver::kRelativelyRobust, table});
  }
  return paths;
}

HuckelResults fast(const SquareMatrix& m, int electrons, const Path& path, bool atom_atom = false) {
  return calculate(
      m, electrons,
      CalculationOptions{.solver = path.solver,
                         .atom_atom_polarizabilities = atom_atom ? Wanted::kAlways : Wanted::kNever,
                         .routines = path.routines});
}

double largest_difference(const SquareMatrix& a, const SquareMatrix& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    d = std::max(d, std::fabs(a.values[i] - b.values[i]));
  return d;
}

double largest_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

double largest(const SquareMatrix& a) {
  double m = 0.0;
  for (double v : a.values)
    m = std::max(m, std::fabs(v));
  return m;
}

TEST(LargeCalculation, C60SpectrumOnEveryPath) {
  struct Level {
    double x;
    int degeneracy;
  };
  const std::vector<Level> published{{3.000, 1},  {2.757, 3},  {2.303, 5},  {1.820, 3},
                                     {1.562, 4},  {1.000, 9},  {0.618, 5},  {-0.139, 3},
                                     {-0.382, 3}, {-1.303, 5}, {-1.438, 3}, {-1.618, 5},
                                     {-2.000, 4}, {-2.562, 4}, {-2.618, 3}};
  const SquareMatrix c60 = c60_matrix();
  ASSERT_EQ(c60.order, 60);
  for (const Path& path : fast_paths()) {
    SCOPED_TRACE(path.name);
    const HuckelResults r = fast(c60, 60, path);
    ASSERT_EQ(r.Stop, CalculationStop::kNone);
    ASSERT_EQ(r.Levels.LevelCount, static_cast<int>(published.size()));
    int orbital = 1;
    for (std::size_t level = 0; level < published.size(); ++level) {
      EXPECT_NEAR(r.Levels.entries[static_cast<std::size_t>(orbital)].Energy, published[level].x,
                  5e-4);
      EXPECT_EQ(r.Levels.LevelDegeneracy[level + 1], published[level].degeneracy);
      orbital += published[level].degeneracy;
    }
    EXPECT_EQ(r.Homo, 30);
    EXPECT_EQ(r.Lumo, 31);
    EXPECT_NEAR(r.Levels.entries[30].Energy, 0.618, 5e-4);
    EXPECT_NEAR(r.PiEnergyBeta, 93.162, 5e-4);
  }
}

// Only what does not depend on the basis inside a degenerate level is compared.
void expect_same_as_classic(const SquareMatrix& m, int electrons, const Path& path) {
  const HuckelResults classic = calculate(m, electrons, {.solver = Solver::kClassic});
  const HuckelResults r = fast(m, electrons, path);
  ASSERT_EQ(r.Stop, classic.Stop);
  EXPECT_LT(largest_difference(r.Eigenvalues, classic.Eigenvalues), kTolerance);
  EXPECT_EQ(r.Levels.LevelCount, classic.Levels.LevelCount);
  EXPECT_EQ(r.Levels.LevelDegeneracy, classic.Levels.LevelDegeneracy);
  EXPECT_EQ(r.Homo, classic.Homo);
  EXPECT_EQ(r.Lumo, classic.Lumo);
  EXPECT_NEAR(r.PiEnergyBeta, classic.PiEnergyBeta, kTolerance);
  EXPECT_EQ(r.Messages, classic.Messages);
  EXPECT_EQ(r.PerformanceIndex > 100.0, classic.PerformanceIndex > 100.0);
  if (classic.Stop != CalculationStop::kNone) return;
  EXPECT_LT(largest_difference(r.BondOrder, classic.BondOrder), kTolerance);
  EXPECT_LT(largest_difference(r.FreeValence, classic.FreeValence), kTolerance);
  EXPECT_LT(largest_difference(r.SelfPolarizability, classic.SelfPolarizability), 1e-9);
}

TEST(LargeCalculation, AgreesWithTheClassicCalculationUpToFiftyAtoms) {
  for (const Path& path : fast_paths()) {
    SCOPED_TRACE(path.name);
    for (int n : {1, 2, 5, 17, 32, 50}) {
      SCOPED_TRACE("n = " + std::to_string(n));
      expect_same_as_classic(random_molecule(n, 7u + static_cast<unsigned>(n)), n, path);
      expect_same_as_classic(random_molecule(n, 11u), n + 1, path);
      expect_same_as_classic(chain_matrix(n, n > 2), n, path);
      expect_same_as_classic(chain_matrix(n, n > 2), n - 2, path);
    }
    // No empty orbital: the indices are not computed.
    expect_same_as_classic(chain_matrix(4, true), 8, path);
    // A negative off-diagonal entry is no bond, and one given above the diagonal only is.
    SquareMatrix m = random_molecule(20, 4u);
    m(1, 2) = m(2, 1) = -0.8;
    m(3, 9) = 1.1;
    expect_same_as_classic(m, 20, path);
  }
}

// DEPISF's scaled residual of the calculation's own pairs, the full products written out.
double direct_performance_index(const SquareMatrix& a, const HuckelResults& r) {
  const int n = a.order;
  double norm = 0.0;
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int k = 1; k <= n; ++k)
      sum += std::fabs(a(i, k));
    norm = std::max(norm, sum);
  }
  double index = 0.0;
  for (int j = 1; j <= n; ++j) {
    double residual = 0.0;
    double length = 0.0;
    for (int i = 1; i <= n; ++i) {
      double product = 0.0;
      for (int k = 1; k <= n; ++k)
        product += a(i, k) * r.Eigenvectors(k, j);
      residual += std::fabs(product -
                            r.Eigenvalues[static_cast<std::size_t>(j) - 1] * r.Eigenvectors(i, j));
      length += std::fabs(r.Eigenvectors(i, j));
    }
    index = std::max(index, residual / (n * length * kMachineEpsilon * norm) * 0.1);
  }
  return index;
}

// The residuals over the few nonzero entries of a Hückel matrix, and by DSYMM for a dense one.
// They are rounding errors, so the order of the sums moves them by a few per cent.
TEST(LargeCalculation, PerformanceIndexOfSparseAndDenseMatrices) {
  SquareMatrix dense = chain_matrix(90, true);
  for (double& v : dense.values)
    v += 1e-3;
  for (const SquareMatrix& m : {graphene_flake(4), dense}) {
    for (const Path& path : fast_paths()) {
      SCOPED_TRACE(path.name + ", n = " + std::to_string(m.order));
      const HuckelResults r = fast(m, m.order, path);
      const double expected = direct_performance_index(m, r);
      EXPECT_NEAR(r.PerformanceIndex, expected, 0.05 * expected);
    }
  }
}

// A lent matrix gives the same results as a copied one and comes back entry for entry, whether
// it is sparse (its storage used) or dense (copied as before), and when no orbital is left empty.
TEST(LargeCalculation, LentMatrixGivesTheSameResultsAndComesBackWhole) {
  SquareMatrix dense = chain_matrix(90, true);
  for (double& v : dense.values)
    v += 1e-3;
  const SquareMatrix flake = graphene_flake(6);
  const std::vector<std::pair<SquareMatrix, int>> cases{
      {flake, flake.order}, {flake, 2 * flake.order}, {dense, 90}};
  for (const auto& [original, electrons] : cases) {
    for (const Path& path : fast_paths()) {
      SCOPED_TRACE(path.name + ", n = " + std::to_string(original.order));
      const CalculationOptions options{.solver = path.solver,
                                       .atom_atom_polarizabilities = Wanted::kAlways,
                                       .routines = path.routines};
      const HuckelResults copied = calculate(original, electrons, options);
      SquareMatrix lent = original;
      const HuckelResults from_lent = calculate_lending(lent, electrons, options);
      EXPECT_EQ(lent.order, original.order);
      EXPECT_EQ(lent.values, original.values);
      EXPECT_EQ(from_lent.Stop, copied.Stop);
      EXPECT_EQ(from_lent.Eigenvalues, copied.Eigenvalues);
      EXPECT_EQ(from_lent.BondOrder.values, copied.BondOrder.values);
      EXPECT_EQ(from_lent.FreeValence, copied.FreeValence);
      EXPECT_EQ(from_lent.AtomAtomPolarizability.values, copied.AtomAtomPolarizability.values);
      EXPECT_EQ(from_lent.PerformanceIndex, copied.PerformanceIndex);
    }
  }
}

TEST(LargeCalculation, InvariantsOfALargeFlake) {
  const SquareMatrix m = graphene_flake(14);  // 29 x 15 = 435 atoms
  const int n = m.order;
  for (const Path& path : fast_paths()) {
    SCOPED_TRACE(path.name);
    const HuckelResults r = fast(m, n, path);
    ASSERT_EQ(r.Stop, CalculationStop::kNone);
    EXPECT_LT(r.PerformanceIndex, 1.0);
    EXPECT_TRUE(std::is_sorted(r.Eigenvalues.rbegin(), r.Eigenvalues.rend()));
    const SquareMatrix& c = r.Eigenvectors;
    double orthogonality = 0.0;
    for (int j = 1; j <= n; j += 7) {
      for (int k = 1; k <= n; ++k) {
        double dot = 0.0;
        for (int i = 1; i <= n; ++i)
          dot += c(i, j) * c(i, k);
        orthogonality = std::max(orthogonality, std::fabs(dot - (j == k ? 1.0 : 0.0)));
      }
    }
    EXPECT_LT(orthogonality, 1e-12);
    double electrons = 0.0;
    for (int i = 1; i <= n; ++i) {
      electrons += r.BondOrder(i, i);
      // The sign rule: the first component of largest magnitude is not negative.
      const double* v = c.data() + static_cast<std::size_t>(i - 1) * n;
      EXPECT_GE(*std::max_element(v, v + n,
                                  [](double a, double b) { return std::fabs(a) < std::fabs(b); }),
                0.0);
    }
    EXPECT_NEAR(electrons, n, 1e-9);
  }
}

// Past a thousand atoms the reordering, the performance index and the mirroring of the bond
// orders run on every core: each still gives every column and entry what one thread gives.
TEST(LargeCalculation, ThreadedPassesOfAThousandAtoms) {
  const SquareMatrix m = graphene_flake(22);  // 45 x 23 = 1035 atoms
  const int n = m.order;
  const Path path = fast_paths().back();
  const HuckelResults r = fast(m, n + 1, path);  // a radical: one orbital half filled
  ASSERT_EQ(r.Stop, CalculationStop::kNone);
  ASSERT_TRUE(std::is_sorted(r.Eigenvalues.rbegin(), r.Eigenvalues.rend()));
  const SquareMatrix& c = r.Eigenvectors;
  double norm = 0.0;
  for (int i = 1; i <= n; ++i) {
    double row = 0.0;
    for (int j = 1; j <= n; ++j)
      row += std::fabs(m(i, j));
    norm = std::max(norm, row);
  }
  // The index as DEPISF defines it, from each column and its own eigenvalue, the products over
  // each row's few nonzero entries.
  std::vector<std::vector<std::pair<int, double>>> rows(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (m(i, j) != 0.0) rows[static_cast<std::size_t>(i)].emplace_back(j, m(i, j));
  double index = 0.0;
  for (int k = 1; k <= n; ++k) {
    const double* v = c.data() + static_cast<std::size_t>(k - 1) * n;
    EXPECT_GE(
        *std::max_element(v, v + n, [](double a, double b) { return std::fabs(a) < std::fabs(b); }),
        0.0)
        << "sign rule, column " << k;
    double residual = 0.0;
    double length = 0.0;
    for (int i = 1; i <= n; ++i) {
      double product = 0.0;
      for (const auto& [j, value] : rows[static_cast<std::size_t>(i)])
        product += value * c(j, k);
      residual += std::fabs(product - r.Eigenvalues[static_cast<std::size_t>(k - 1)] * c(i, k));
      length += std::fabs(c(i, k));
    }
    index = std::max(index,
                     residual / (n * length * std::numeric_limits<double>::epsilon() * norm) * 0.1);
  }
  EXPECT_LT(index, 1.0);  // every column with its own eigenvalue
  EXPECT_NEAR(r.PerformanceIndex, index, 1e-9 * index);
  // Bond orders: exactly symmetric, and a sample of entries in every tile row against the sum.
  double worst = 0.0;
  for (int i = 1; i <= n; i += 37) {
    for (int j = 1; j <= n; ++j) {
      ASSERT_EQ(r.BondOrder(i, j), r.BondOrder(j, i)) << i << ", " << j;
      double sum = 0.0;
      for (int k = 1; k <= n; ++k)
        sum += r.Levels.entries[static_cast<std::size_t>(k)].Occupation * c(i, k) * c(j, k);
      worst = std::max(worst, std::fabs(r.BondOrder(i, j) - std::max(sum, 0.0)));
    }
  }
  EXPECT_LT(worst, 1e-12);
}

TEST(LargeCalculation, AtomAtomPolarizabilitiesByProductsMatchTheDirectSum) {
  struct Case {
    std::string name;
    SquareMatrix m;
    int electrons;
  };
  SquareMatrix charged_c60 = c60_matrix();
  charged_c60(1, 1) = 0.5;  // a heteroatom breaks the icosahedral degeneracies
  const std::vector<Case> cases{
      {"C60", c60_matrix(), 60},
      {"C60 with a heteroatom, anion", charged_c60, 61},
      {"random 40", random_molecule(40, 3u), 40},
      {"random 97, odd", random_molecule(97, 5u), 96},
      {"flake of 45", graphene_flake(4), 45},
      {"ring of 30, half-filled level", chain_matrix(30, true), 28},
  };
  const Path path = fast_paths().back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HuckelResults r = fast(c.m, c.electrons, path);
    ASSERT_EQ(r.Stop, CalculationStop::kNone);
    const SquareMatrix direct = atom_atom_polarizabilities(r);
    const SquareMatrix products = atom_atom_polarizabilities(r, *path.routines);
    EXPECT_LT(largest_difference(products, direct), 1e-10 * largest(direct));
    for (int i = 1; i <= c.m.order; ++i)
      EXPECT_NEAR(products(i, i), r.SelfPolarizability[static_cast<std::size_t>(i - 1)], 1e-9);
  }
}

// Bond orders past one 64 x 64 tile of the mirroring, with doubly, partly and not occupied
// orbitals, against the sum over the occupied orbitals (negative ones count as zero, as in the
// classic calculation), and exactly symmetric.
TEST(LargeCalculation, BondOrdersMatchTheSumOverOccupiedOrbitals) {
  const std::vector<std::pair<SquareMatrix, int>> cases{{random_molecule(130, 9u), 131},
                                                        {chain_matrix(132, true), 130},
                                                        {chain_matrix(70, false), 2},
                                                        {random_molecule(65, 4u), 1}};
  for (const Path& path : fast_paths()) {
    SCOPED_TRACE(path.name);
    for (const auto& [m, electrons] : cases) {
      SCOPED_TRACE("n = " + std::to_string(m.order) + ", " + std::to_string(electrons) +
                   " electrons");
      const HuckelResults r = fast(m, electrons, path);
      ASSERT_EQ(r.Stop, CalculationStop::kNone);
      const int n = m.order;
      double worst = 0.0;
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
          double sum = 0.0;
          for (int k = 1; k <= n; ++k)
            sum += r.Levels.entries[static_cast<std::size_t>(k)].Occupation * r.Eigenvectors(i, k) *
                   r.Eigenvectors(j, k);
          worst = std::max(worst, std::fabs(r.BondOrder(i, j) - std::max(sum, 0.0)));
          ASSERT_EQ(r.BondOrder(i, j), r.BondOrder(j, i)) << i << ", " << j;
        }
      }
      EXPECT_LT(worst, 1e-12);
    }
  }
}

// The factorised self-polarizabilities against the direct sum over every occupied-empty pair,
// down to a gap of 3e-6, where the kernel's factor needs the most terms.
TEST(LargeCalculation, FactorisedSelfPolarizabilitiesMatchTheDirectSum) {
  // A ring of 4k atoms has a pair of nonbonding orbitals; alpha raised on one atom splits them.
  SquareMatrix narrow = chain_matrix(64, true);
  narrow(1, 1) = 1e-4;  // a gap of 3e-6 between them
  const std::vector<std::pair<SquareMatrix, int>> cases{{c60_matrix(), 60},
                                                        {random_molecule(97, 5u), 96},
                                                        {graphene_flake(4), 45},
                                                        {random_molecule(120, 8u), 121},
                                                        {chain_matrix(301, false), 302},
                                                        {narrow, 64}};
  const Path path = fast_paths().back();
  for (const auto& [m, electrons] : cases) {
    SCOPED_TRACE("n = " + std::to_string(m.order));
    const HuckelResults r = fast(m, electrons, path);
    ASSERT_EQ(r.Stop, CalculationStop::kNone);
    ASSERT_TRUE(has_clear_gap(r));
    const SquareMatrix direct = atom_atom_polarizabilities(r);
    const std::vector<double> factorised = self_polarizabilities(r, *path.routines);
    double largest_entry = 0.0;
    for (int i = 1; i <= m.order; ++i)
      largest_entry = std::max(largest_entry, std::fabs(direct(i, i)));
    for (int i = 1; i <= m.order; ++i)
      EXPECT_NEAR(factorised[static_cast<std::size_t>(i - 1)], direct(i, i), 1e-12 * largest_entry);
  }
}

TEST(LargeCalculation, AskedForAtomAtomPolarizabilitiesOnly) {
  const SquareMatrix m = random_molecule(80, 9u);
  const Path path = fast_paths().front();
  EXPECT_EQ(fast(m, 80, path).AtomAtomPolarizability.order, 0);
  EXPECT_EQ(fast(m, 80, path, true).AtomAtomPolarizability.order, 80);
}

TEST(LargeCalculation, LoadingOpenBlasLeavesTheClassicDecompositionAlone) {
  const SquareMatrix m = random_molecule(30, 13u);
  const HuckelResults before = calculate(m, 30);
  const LoadedLinearAlgebra& loaded = openblas_linear_algebra();
  EXPECT_EQ(loaded.optimized, loaded.warning.empty());
  if (loaded.optimized) {
    fast(m, 30, {"OpenBLAS", kFastSolver, &loaded.routines});
  }
  const HuckelResults after = calculate(m, 30);
  EXPECT_EQ(after.Eigenvectors.values, before.Eigenvectors.values);
  EXPECT_EQ(after.Eigenvalues, before.Eigenvalues);
  EXPECT_EQ(after.PerformanceIndex, before.PerformanceIndex);
}

}  // namespace
}  // namespace tavolen
