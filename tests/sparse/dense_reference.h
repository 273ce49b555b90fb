#pragma once

#include <cstdint>

#include "huckel/run_data.h"
#include "sparse/matrix.h"

namespace tavolen::testing {

/// The dense calculation of huckel (LAPACK) on the same matrix: every eigenvalue, descending,
/// with the classic levels and frontier orbitals.
HuckelResults dense_reference(const SparseSymmetricMatrix& matrix, std::int32_t electrons);

}  // namespace tavolen::testing
