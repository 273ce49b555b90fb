#pragma once

#include <cstdint>
#include <vector>

#include "huckel/matrix.h"
#include "textio/layout.h"

namespace tavolen {

// EIGENTEST: historical routine name (docs/ARCHITECTURE.md, "Names in the code").

/// Components at or below this magnitude (1.0E-12 in single precision) count as zero.
inline constexpr double kNonZeroThreshold = static_cast<double>(1.0e-12f);
/// Stands in for the ratio of a zero component; too wide for its field, so it prints asterisks.
inline constexpr double kZeroComponentMarker = static_cast<double>(1.0e16f);

/// Writes the eigenvector test to the window: the matrix, the eigenpairs, the matrix times the
/// eigenvectors, and for each eigenvector the ratios (H v)_i / v_i next to its eigenvalue.
void EIGENTEST(Destination& window, const SquareMatrix& H, const SquareMatrix& V,
               const std::vector<double>& E, std::int32_t N);

}  // namespace tavolen
