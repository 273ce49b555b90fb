#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "sparse/matrix.h"

namespace tavolen {

/// Reads a Matrix Market file of a real symmetric matrix in coordinate form (as SciPy's mmwrite
/// writes it): "symmetric" files with one triangle, or "general" ones whose entries come in equal
/// mirror pairs. Throws SparseError "line L: reason" for a file that is not such a matrix: a
/// pattern-only or complex one, one that is not square or not symmetric, an index out of range,
/// an entry given twice, a value that is not a finite number, fewer or more entries than said.
SparseSymmetricMatrix read_matrix_market(std::istream& in);

/// Writes the matrix as a symmetric coordinate Matrix Market file (lower triangle, 1-based),
/// with `comment` as a comment line after the header when not empty.
void write_matrix_market(std::ostream& out, const SparseSymmetricMatrix& matrix,
                         const std::string& comment);

}  // namespace tavolen
