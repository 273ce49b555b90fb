/*
 * Solves the symmetric eigenvalue problem and distributes electrons over the resulting orbitals.
 * LAPACK returns eigenvalues in ascending order; both public solvers reverse them, so that orbital
 * 1 is the most bonding, the order aufbau_energy expects. The remaining functions work from a
 * finished level table, whose orbitals and levels count from 1.
 */
#include "analysis/filling.h"

#include <algorithm>
#include <stdexcept>

#include "linalg/routines.h"

namespace tavolen {
namespace {

// DSYEVD of the reference LAPACK on a copy of `matrix`; eigenvalues ascending on return.
void reference_dsyevd(const SquareMatrix& matrix, bool vectors, std::vector<double>& ascending,
                      SquareMatrix& work_matrix) {
  const int n = matrix.order;
  // DSYEVD overwrites the matrix it is given, with the eigenvectors when they are asked for, so it
  // works on a copy.
  work_matrix = matrix;
  ascending.assign(static_cast<std::size_t>(n), 0.0);
  if (n == 0) return;
  const char* job = vectors ? "V" : "N";
  int info = 0;
  // A size of -1 makes the first call a workspace query: it only reports the sizes needed, and the
  // second call does the work.
  int lwork = -1;
  int liwork = -1;
  double work_size = 0.0;
  int iwork_size = 0;
  const LinearAlgebra& routines = reference_linear_algebra();
  routines.dsyevd(job, "U", &n, work_matrix.data(), &n, ascending.data(), &work_size, &lwork,
                  &iwork_size, &liwork, &info, 1, 1);
  // The size comes back as a double; the extra element makes up for a fraction lost in the cast.
  lwork = static_cast<int>(work_size) + 1;
  liwork = std::max(iwork_size, 1);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  routines.dsyevd(job, "U", &n, work_matrix.data(), &n, ascending.data(), work.data(), &lwork,
                  iwork.data(), &liwork, &info, 1, 1);
  if (info != 0) throw std::runtime_error("the eigenvalue decomposition failed");
}

}  // namespace

std::vector<double> descending_eigenvalues(const SquareMatrix& matrix) {
  std::vector<double> values;
  SquareMatrix work;
  reference_dsyevd(matrix, false, values, work);
  std::reverse(values.begin(), values.end());
  return values;
}

void decompose_symmetric(const SquareMatrix& matrix, std::vector<double>& eigenvalues,
                         SquareMatrix& eigenvectors) {
  SquareMatrix ascending_vectors;
  reference_dsyevd(matrix, true, eigenvalues, ascending_vectors);
  const int n = matrix.order;
  std::reverse(eigenvalues.begin(), eigenvalues.end());
  eigenvectors = SquareMatrix(n);
  // Columns are reversed along with the eigenvalues to keep each pair together: for n = 3, column
  // 1 comes from column 3.
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i)
      eigenvectors(i, k) = ascending_vectors(i, n + 1 - k);
}

// Values 2, 1, -1 with 3 electrons give 2 * 2 + 1 * 1 = 5. Electrons beyond two per value add
// nothing, so the caller has to make sure that they fit.
double aufbau_energy(const std::vector<double>& descending, int electrons) {
  long double energy = 0.0L;
  int left = electrons;
  for (std::size_t k = 0; k < descending.size() && left > 0; ++k) {
    const int placed = std::min(left, 2);
    energy += static_cast<long double>(placed) * descending[k];
    left -= placed;
  }
  return static_cast<double>(energy);
}

bool electrons_fit(int electrons, int orbitals) {
  return electrons >= 0 && electrons <= 2 * orbitals;
}

std::vector<double> exact_occupations(const LevelTable& levels, int orbitals) {
  std::vector<double> occupations(static_cast<std::size_t>(orbitals), 0.0);
  for (int k = 1; k <= orbitals; ++k) {
    // A level of two orbitals with 3 electrons gives each of them 3 / 2 = 1.5.
    const OrbitalLevel& orbital = levels.entries[static_cast<std::size_t>(k)];
    occupations[static_cast<std::size_t>(k) - 1] =
        static_cast<double>(levels.LevelElectrons[static_cast<std::size_t>(orbital.LevelNumber)]) /
        static_cast<double>(orbital.Degeneracy);
  }
  return occupations;
}

std::vector<std::vector<int>> level_orbitals(const LevelTable& levels, int orbitals) {
  std::vector<std::vector<int>> members(static_cast<std::size_t>(levels.LevelCount));
  // Orbitals are visited in ascending order, so each list is sorted: level numbers 1, 2, 2, 3 give
  // {1}, {2, 3}, {4}.
  for (int k = 1; k <= orbitals; ++k) {
    const int level = levels.entries[static_cast<std::size_t>(k)].LevelNumber;
    members[static_cast<std::size_t>(level) - 1].push_back(k);
  }
  return members;
}

}  // namespace tavolen
