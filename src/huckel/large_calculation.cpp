// The calculation of molecules past the classic capacity, on the routines of a LinearAlgebra
// table: the fast strategy calculate() takes for them.
//
// Memory. Besides the input matrix (one N x N matrix, or only its nonzero entries while a sparse
// one is lent as the eigenvectors' storage) and the results (the eigenvectors, the bond orders
// and, when asked, the atom-atom polarizabilities), each stage holds at most three N x N
// matrices of work space:
//   decomposition      DSYEVD's work space, 2 N^2 (DSYEVR: the destroyed copy, N^2)
//   performance index  one block of N x 256 products (and the nonzero entries, few)
//   bond orders        the scaled occupied columns, N x occ
//   self-polarizab.    the squared coefficients N^2 and two N x rank products (with no clear
//                      gap: the weights occ x vir and sums N x occ instead)
//   atom-atom          the scaled columns N x max(occ, vir), two rank-k updates N^2 each
// so that a lent matrix's calculation peaks at three N x N matrices, a copied one's at four
// (bench/large.cpp checks the bound through the peak resident size).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "huckel/calculate.h"
#include "huckel/eigen.h"
#include "huckel/fast_calculation.h"
#include "huckel/fast_indices.h"
#include "huckel/levels.h"
#include "huckel/parallel.h"
#include "huckel/polarizability.h"
#include "linalg/routines.h"

namespace tavolen {
namespace {

constexpr std::string_view kDevcsf = "DEVCSF";
constexpr std::string_view kDepisf = "DEPISF";
// Eigenvectors whose residuals are formed by one product.
constexpr int kResidualBlock = 256;
// Below this many columns a pass over the eigenvectors stays on one thread: starting the
// threads would cost more than it saves.
constexpr std::int32_t kThreadedColumns = 512;
// Up to this order the atom-atom polarizabilities come from the direct sum over orbital pairs,
// which is exact and, for so few atoms, quick.
constexpr std::int32_t kDirectPolarizabilityOrder = 64;

std::size_t at(std::int32_t row, std::int32_t column, std::int32_t ld) {
  return static_cast<std::size_t>(column) * static_cast<std::size_t>(ld) +
         static_cast<std::size_t>(row);
}

void warn_not_converged(HuckelResults& results) {
  results.Messages.push_back({MessageType::kWarning, 1, kDevcsf,
                              "The iteration for the eigenvalue failed  to converge in 100 "
                              "iterations before               deflating",
                              std::nullopt});
}

// DSYEVD on the matrix the eigenvectors hold, which it overwrites with them.
bool divide_and_conquer(const LinearAlgebra& routines, HuckelResults& results) {
  const int n = results.Eigenvectors.order;
  int query = -1;
  double work_size = 0.0;
  int iwork_size = 0;
  int info = 0;
  routines.dsyevd("V", "U", &n, results.Eigenvectors.data(), &n, results.Eigenvalues.data(),
                  &work_size, &query, &iwork_size, &query, &info, 1, 1);
  // 2 N^2 doubles no longer count in LAPACK's 32-bit sizes past about 32,000 atoms.
  if (!(work_size < static_cast<double>(std::numeric_limits<int>::max()))) throw std::bad_alloc();
  int lwork = static_cast<int>(work_size);
  int liwork = iwork_size;
  // Scratch that DSYEVD writes before it reads: 2 N^2 doubles left unfilled.
  const auto work = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(lwork));
  advise_huge_pages(work.get(), static_cast<std::size_t>(lwork) * sizeof(double));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  routines.dsyevd("V", "U", &n, results.Eigenvectors.data(), &n, results.Eigenvalues.data(),
                  work.get(), &lwork, iwork.data(), &liwork, &info, 1, 1);
  return info == 0;
}

// DSYEVR on `start` (the input matrix, which it destroys), the eigenvectors into a new matrix.
bool relatively_robust(SquareMatrix start, const LinearAlgebra& routines, HuckelResults& results) {
  const int n = start.order;
  MatrixValues& copy = start.values;
  results.Eigenvectors = SquareMatrix(n);
  const double bound = 0.0;
  const int index = 0;
  const double tolerance = 0.0;
  int found = 0;
  std::vector<int> support(2 * static_cast<std::size_t>(n));
  int query = -1;
  double work_size = 0.0;
  int iwork_size = 0;
  int info = 0;
  routines.dsyevr("V", "A", "U", &n, copy.data(), &n, &bound, &bound, &index, &index, &tolerance,
                  &found, results.Eigenvalues.data(), results.Eigenvectors.data(), &n,
                  support.data(), &work_size, &query, &iwork_size, &query, &info, 1, 1, 1);
  int lwork = static_cast<int>(work_size);
  int liwork = iwork_size;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  routines.dsyevr("V", "A", "U", &n, copy.data(), &n, &bound, &bound, &index, &index, &tolerance,
                  &found, results.Eigenvalues.data(), results.Eigenvectors.data(), &n,
                  support.data(), work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1, 1);
  return info == 0 && found == n;
}

// Columns k in [begin, end) and their mirrors n - 1 - k change places, each under the sign rule
// of the classic decomposition, in one pass over the two just after their largest entries are
// found, while both are still in cache.
void exchange_under_sign_rule(double* c, std::int32_t n, std::int32_t begin, std::int32_t end) {
  for (std::int32_t k = begin; k < end; ++k) {
    double* left = c + at(0, k, n);
    double* right = c + at(0, n - 1 - k, n);
    // Multiplying by -1 negates exactly, as the classic rule does.
    const double left_sign = sign_rule_flips(left, n) ? -1.0 : 1.0;
    if (left == right) {
      for (std::int32_t i = 0; i < n; ++i)
        left[i] *= left_sign;
      continue;
    }
    const double right_sign = sign_rule_flips(right, n) ? -1.0 : 1.0;
    for (std::int32_t i = 0; i < n; ++i) {
      const double moving_right = left_sign * left[i];
      left[i] = right_sign * right[i];
      right[i] = moving_right;
    }
  }
}

// LAPACK's ascending pairs turned into the descending order of the results.
void to_descending(HuckelResults& results) {
  const std::int32_t n = results.Eigenvectors.order;
  double* c = results.Eigenvectors.data();
  std::reverse(results.Eigenvalues.begin(), results.Eigenvalues.end());
  const std::int32_t pairs = (n + 1) / 2;
  on_every_core(
      pairs, n >= kThreadedColumns ? 1 : pairs + 1,
      [c, n](std::int32_t begin, std::int32_t end) { exchange_under_sign_rule(c, n, begin, end); });
}

// Row sums of |a| for the symmetric matrix the upper triangle gives: the norm DEPISF scales by.
double upper_norm(const SquareMatrix& matrix) {
  const std::int32_t n = matrix.order;
  std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
  for (std::int32_t k = 0; k < n; ++k) {
    for (std::int32_t i = 0; i <= k; ++i) {
      const double v = std::fabs(matrix.values[at(i, k, n)]);
      sums[static_cast<std::size_t>(k)] += v;
      if (i < k) sums[static_cast<std::size_t>(i)] += v;
    }
  }
  return *std::max_element(sums.begin(), sums.end());
}

// The nonzero entries of the symmetric matrix the upper triangle gives, row by row, or nothing
// when more than one in kSparseShare is nonzero: a Hückel matrix has some three a row, so that
// its products with the eigenvectors cost O(N^2) instead of DSYMM's 2 N^3.
constexpr std::size_t kSparseShare = 16;

struct SparseRows {
  std::vector<std::size_t> first;  ///< row i at [first[i], first[i + 1])
  std::vector<std::int32_t> column;
  std::vector<double> value;
};

// What the stages after the decomposition need of the input matrix: the norm DEPISF scales by,
// its nonzero entries when it has few (else the dense matrix itself) and its bonds (with their
// signs for the Coulson form's free valences).
struct MatrixFacts {
  std::int32_t order = 0;
  double norm = 0.0;
  bool sparse = false;
  SparseRows rows;
  BondList bonds;
  const SquareMatrix* dense = nullptr;  ///< the input, when it is not sparse
};

// The nonzero entries of a matrix in memory order (column by column), where they are and their
// values: what a sparse matrix's facts are formed from, and what puts a lent matrix back.
struct NonzeroEntries {
  std::int32_t order = 0;
  std::vector<std::size_t> place;
  std::vector<double> value;
};

// One pass along the matrix's memory; false as soon as more than `limit` entries are nonzero.
bool collect_nonzero(const SquareMatrix& matrix, std::size_t limit, NonzeroEntries& entries) {
  entries.order = matrix.order;
  const std::size_t size = matrix.values.size();
  for (std::size_t e = 0; e < size; ++e) {
    if (matrix.values[e] == 0.0) continue;
    if (entries.place.size() == limit) return false;
    entries.place.push_back(e);
    entries.value.push_back(matrix.values[e]);
  }
  return true;
}

void put_back(const NonzeroEntries& entries, SquareMatrix& matrix) {
  matrix = SquareMatrix(entries.order);
  for (std::size_t k = 0; k < entries.place.size(); ++k)
    matrix.values[entries.place[k]] = entries.value[k];
}

// The facts of a matrix from its nonzero entries alone: the row sums of upper_norm added in its
// order (the upper triangle column by column, so the norm has the same bits), the sparse rows in
// that order too, and the bonds of bond_list, each row's in ascending order as it lists them. One
// pass over the matrix instead of one for each.
MatrixFacts facts_of_entries(const NonzeroEntries& entries, BondOrderForm form) {
  MatrixFacts facts;
  const std::int32_t n = entries.order;
  const auto size = static_cast<std::size_t>(n);
  facts.order = n;
  std::vector<double> sums(size, 0.0);
  std::vector<std::size_t> count(size, 0);
  std::vector<std::vector<std::int32_t>> neighbours(size);
  // The Coulson form's bonds are every entry of a row with its sign, the columns ascending as the
  // entries come column by column.
  const bool with_signs = form == BondOrderForm::kCoulson;
  std::vector<std::vector<std::pair<std::int32_t, bool>>> signed_neighbours(with_signs ? size : 0);
  std::size_t total = 0;
  for (std::size_t e = 0; e < entries.place.size(); ++e) {
    const std::size_t k = entries.place[e] / size;  // column
    const std::size_t i = entries.place[e] % size;  // row
    const double v = entries.value[e];
    if (with_signs && i != k)
      signed_neighbours[i].emplace_back(static_cast<std::int32_t>(k) + 1, v < 0.0);
    if (!with_signs && v > 0.0 && i != k) {
      neighbours[i].push_back(static_cast<std::int32_t>(k) + 1);
      neighbours[k].push_back(static_cast<std::int32_t>(i) + 1);
    }
    if (i > k) continue;  // the upper triangle gives the symmetric matrix
    sums[k] += std::fabs(v);
    if (i < k) sums[i] += std::fabs(v);
    ++count[i];
    if (i != k) ++count[k];
    total += i != k ? 2 : 1;
  }
  facts.norm = size > 0 ? *std::max_element(sums.begin(), sums.end()) : 0.0;
  facts.bonds.first.reserve(size + 1);
  facts.bonds.first.push_back(0);
  for (std::vector<std::int32_t>& row : neighbours) {
    std::sort(row.begin(), row.end());
    row.erase(std::unique(row.begin(), row.end()), row.end());
    facts.bonds.neighbours.insert(facts.bonds.neighbours.end(), row.begin(), row.end());
    facts.bonds.first.push_back(static_cast<std::int32_t>(facts.bonds.neighbours.size()));
  }
  if (with_signs) {
    facts.bonds.neighbours.clear();
    facts.bonds.first.assign(1, 0);
    for (const auto& row : signed_neighbours) {
      for (const auto& [column, negative] : row) {
        facts.bonds.neighbours.push_back(column);
        facts.bonds.negative.push_back(negative);
      }
      facts.bonds.first.push_back(static_cast<std::int32_t>(facts.bonds.neighbours.size()));
    }
  }
  facts.sparse = total <= size * size / kSparseShare;
  if (!facts.sparse) return facts;
  SparseRows& rows = facts.rows;
  rows.first.assign(size + 1, 0);
  for (std::size_t i = 0; i < size; ++i)
    rows.first[i + 1] = rows.first[i] + count[i];
  rows.column.resize(total);
  rows.value.resize(total);
  std::vector<std::size_t> next(rows.first.begin(), rows.first.end() - 1);
  const auto place = [&](std::size_t row, std::size_t column, double v) {
    const std::size_t e = next[row]++;
    rows.column[e] = static_cast<std::int32_t>(column);
    rows.value[e] = v;
  };
  for (std::size_t e = 0; e < entries.place.size(); ++e) {
    const std::size_t k = entries.place[e] / size;
    const std::size_t i = entries.place[e] % size;
    if (i > k) continue;
    place(i, k, entries.value[e]);
    if (i != k) place(k, i, entries.value[e]);
  }
  return facts;
}

// A matrix with more nonzero entries than this is handled as dense.
std::size_t sparse_limit(std::int32_t n) {
  const auto size = static_cast<std::size_t>(n);
  return 2 * (size * size / kSparseShare) + size;
}

MatrixFacts facts_of(const SquareMatrix& matrix, BondOrderForm form, NonzeroEntries& entries) {
  if (collect_nonzero(matrix, sparse_limit(matrix.order), entries)) {
    MatrixFacts facts = facts_of_entries(entries, form);
    if (facts.sparse) return facts;
  }
  MatrixFacts facts;
  facts.order = matrix.order;
  facts.norm = upper_norm(matrix);
  facts.bonds = form == BondOrderForm::kCoulson ? signed_bond_list(matrix) : bond_list(matrix);
  facts.dense = &matrix;
  return facts;
}

// A times `count` eigenvectors from `first`, into `products` (N x count).
void products_of(const MatrixFacts& facts, const LinearAlgebra& routines, const double* c,
                 std::int32_t first, int count, std::vector<double>& products) {
  const std::int32_t n = facts.order;
  const SparseRows* rows = facts.sparse ? &facts.rows : nullptr;
  if (rows == nullptr) {
    const SquareMatrix& matrix = *facts.dense;
    const double one = 1.0;
    const double zero = 0.0;
    routines.dsymm("L", "U", &n, &count, &one, matrix.data(), &n, c + at(0, first, n), &n, &zero,
                   products.data(), &n, 1, 1);
    return;
  }
  for (std::int32_t b = 0; b < count; ++b) {
    const double* v = c + at(0, first + b, n);
    for (std::int32_t i = 0; i < n; ++i) {
      double sum = 0.0;
      for (std::size_t e = rows->first[static_cast<std::size_t>(i)];
           e < rows->first[static_cast<std::size_t>(i) + 1]; ++e)
        sum += rows->value[e] * v[rows->column[e]];
      products[at(i, b, n)] = sum;
    }
  }
}

// DEPISF's index, the residuals A v - x v formed a block of eigenvectors at a time: by DSYMM,
// or over the nonzero entries when the matrix has few.
double performance_index(const MatrixFacts& facts, const LinearAlgebra& routines,
                         HuckelResults& results) {
  const std::int32_t n = facts.order;
  if (facts.norm == 0.0) {
    results.Messages.push_back(
        {MessageType::kWarning, 3, kDepisf, "The argument matrix A is zero.", std::nullopt});
    return std::numeric_limits<double>::max();
  }
  const int block = std::min(n, kResidualBlock);
  const double* c = results.Eigenvectors.data();
  // Blocks [begin, end) of eigenvectors; the largest of their indices.
  const auto index_of_blocks = [&](std::int32_t begin, std::int32_t end) {
    std::vector<double> products(static_cast<std::size_t>(n) * static_cast<std::size_t>(block));
    double index = 0.0;
    for (std::int32_t first = begin * block; first < std::min(n, end * block); first += block) {
      const int count = std::min(block, n - first);
      products_of(facts, routines, c, first, count, products);
      for (std::int32_t b = 0; b < count; ++b) {
        const std::int32_t j = first + b;
        const double x = results.Eigenvalues[static_cast<std::size_t>(j)];
        double residual = 0.0;
        double length = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
          const double v = c[at(i, j, n)];
          residual += std::fabs(products[at(i, b, n)] - x * v);
          length += std::fabs(v);
        }
        const double scale = static_cast<double>(n) * length * kMachineEpsilon * facts.norm;
        index = std::max(index, residual / scale * 0.1);
      }
    }
    return index;
  };
  const std::int32_t blocks = (n + block - 1) / block;
  double index = 0.0;
  if (facts.sparse && n >= kThreadedColumns) {
    // Over the few nonzero entries the blocks are independent of one another, and of BLAS.
    std::mutex largest;
    on_every_core(blocks, 1, [&](std::int32_t begin, std::int32_t end) {
      const double share = index_of_blocks(begin, end);
      const std::scoped_lock lock(largest);
      index = std::max(index, share);
    });
  } else {
    index = index_of_blocks(0, blocks);  // a dense matrix's DSYMM runs on every core itself
  }
  if (index > 100.0) {
    results.Messages.push_back({MessageType::kWarning, 1, kDepisf,
                                "The performance index = " + std::string(kRealPlaceholder) +
                                    ".  A value greater than 100 is considered poor.",
                                index});
  }
  return index;
}

// The self-polarizabilities first: their N^2 squared coefficients are gone before the bond
// orders take their N^2, so that the input, the eigenvectors and the work of one index stay
// within four N x N matrices.
void compute_indices(const MatrixFacts& facts, BondOrderForm form, const LinearAlgebra& routines,
                     HuckelResults& results) {
  if (has_clear_gap(results)) {
    results.SelfPolarizability = self_polarizabilities(results, routines);
  } else {
    self_polarizabilities_by_product(results.Levels, results.Eigenvectors, results.Homo,
                                     results.Lumo, routines, results.SelfPolarizability);
  }
  results.BondOrder = SquareMatrix(facts.order);
  bond_orders_by_update(results.Levels, results.Eigenvectors, routines, results.BondOrder, form);
  free_valences_over_bonds(facts.bonds, results.BondOrder, results.FreeValence);
}

// The calculation of the matrix `facts` describes, `start` holding its values to decompose (a
// copy, or the input's own storage when it is lent).
void calculate_large(const MatrixFacts& facts, SquareMatrix start, std::int32_t electrons,
                     FastChoices choices, const LinearAlgebra& routines, HuckelResults& results) {
  const std::int32_t n = facts.order;
  results.Eigenvalues.assign(static_cast<std::size_t>(n), 0.0);
  bool solved = false;
  if (choices.solver == Solver::kRelativelyRobust) {
    solved = relatively_robust(std::move(start), routines, results);
  } else {
    results.Eigenvectors = std::move(start);
    solved = divide_and_conquer(routines, results);
  }
  if (!solved) warn_not_converged(results);
  to_descending(results);
  if (choices.performance_index)
    results.PerformanceIndex = performance_index(facts, routines, results);
  results.Stop = fill_levels(n, electrons, results);
  if (results.Stop != CalculationStop::kNone) return;
  compute_indices(facts, choices.bond_orders, routines, results);
}

}  // namespace

void add_atom_atom_polarizabilities(const LinearAlgebra& routines, HuckelResults& results) {
  results.AtomAtomPolarizability = results.Eigenvectors.order <= kDirectPolarizabilityOrder
                                       ? atom_atom_polarizabilities(results)
                                       : atom_atom_polarizabilities(results, routines);
}

void calculate_fast(const SquareMatrix& matrix, SquareMatrix* lendable, std::int32_t electrons,
                    FastChoices choices, const LinearAlgebra& routines, HuckelResults& results) {
  NonzeroEntries entries;
  const MatrixFacts facts = facts_of(matrix, choices.bond_orders, entries);
  if (lendable == nullptr || !facts.sparse) {
    calculate_large(facts, matrix, electrons, choices, routines, results);
    return;
  }
  // The few nonzero entries are kept aside, and the storage goes to the decomposition; it comes
  // back whatever the calculation throws.
  try {
    calculate_large(facts, std::move(*lendable), electrons, choices, routines, results);
  } catch (...) {
    put_back(entries, *lendable);
    throw;
  }
  put_back(entries, *lendable);
}

}  // namespace tavolen
