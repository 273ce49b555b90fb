#pragma once

#include "huckel/matrix.h"

namespace tavolen::testing {

/// Hückel matrix of a chain of n carbon atoms (alfa = 0, beta = 1 between neighbours), closed
/// into a ring when asked.
inline SquareMatrix chain_matrix(int n, bool ring = false) {
  SquareMatrix m(n);
  for (int i = 1; i < n; ++i) {
    m(i, i + 1) = m(i + 1, i) = 1.0;
  }
  if (ring) m(1, n) = m(n, 1) = 1.0;
  return m;
}

}  // namespace tavolen::testing
