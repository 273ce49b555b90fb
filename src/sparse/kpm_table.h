#pragma once

#include <cstdint>
#include <vector>

#include "sparse/matrix.h"

namespace tavolen {

/// What the moments of a density of states's random vectors follow from.
struct KpmProblem {
  const SparseSymmetricMatrix& matrix;
  double centre = 0.0;  ///< the spectrum maps to t = (x - centre) / half_width in (-1, 1)
  double half_width = 1.0;
  std::int32_t moments = 0;  ///< Chebyshev moments per vector
  std::uint64_t seed = 1;    ///< the random vectors' seed
  std::int32_t vectors = 0;  ///< random vectors in all
};

/// The moments mu_n of the random vectors first .. last - 1, each in its row of a vectors x
/// moments table whose other rows are zero; a row is the same whatever other rows are asked.
std::vector<double> kpm_vector_table(const KpmProblem& problem, std::int32_t first,
                                     std::int32_t last);

}  // namespace tavolen
