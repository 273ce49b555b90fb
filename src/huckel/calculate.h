#pragma once

#include <cstdint>

#include "huckel/matrix.h"
#include "huckel/run_data.h"

namespace tavolen {

/// The whole simple Hückel calculation of one molecule: the decomposition with its performance
/// index, the orbitals sorted by descending energy and grouped into levels, the levels filled
/// with `electrons`, the frontier orbitals, the pi energy and the reactivity indices. Every front
/// end computes through this one function. A calculation that cannot go on says why in `Stop`
/// and leaves the results after that point empty; the math library's messages come back in
/// `Messages`, nothing is written anywhere.
HuckelResults calculate(const SquareMatrix& matrix, std::int32_t electrons);

/// The row whose absolute entries sum past the largest double, or 0 when there is none: such a
/// matrix leaves the decomposition and its performance index without meaning.
std::int32_t overflowing_row(const SquareMatrix& matrix);

}  // namespace tavolen
