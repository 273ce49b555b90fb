/*
 * Solves a sparse matrix as a full one with the OpenBLAS routines, as a yardstick for the sparse
 * solvers' tests.
 */
#include "sparse/dense_reference.h"

#include "huckel/calculate.h"
#include "linalg/openblas.h"

namespace tavolen::testing {

HuckelResults dense_reference(const SparseSymmetricMatrix& matrix, std::int32_t electrons) {
  // The full copy takes n * n values.
  SquareMatrix dense(matrix.order());
  const std::vector<double> values = matrix.dense();
  dense.values.assign(values.begin(), values.end());
  CalculationOptions options;
  options.performance_index = false;
  options.routines = &openblas_linear_algebra().routines;
  return calculate(dense, electrons, options);
}

}  // namespace tavolen::testing
