#pragma once

#include <cstdint>
#include <string>

#include "huckel/library_message.h"

namespace tavolen {

// DEVCSF, DEPISF and SORTEIGEN: historical routine names (docs/ARCHITECTURE.md, "Names in the
// code").

/// Largest relative spacing of 64-bit floats, 2^-52.
inline constexpr double kMachineEpsilon = 2.220446049250313e-16;

/// Eigenvalues and orthonormal eigenvectors of the symmetric matrix `a` (n x n, leading dimension
/// lda, read only). Each column's first component of largest magnitude is made non-negative;
/// pairs come in order of decreasing |eigenvalue|. Messages are added to `messages`. Returns false
/// after a TERMINAL message (n below 1, no storage): the run must stop.
bool DEVCSF(std::int32_t n, const double* a, std::int32_t lda, double* eval, double* evec,
            std::int32_t ldevec, LibraryMessages& messages);

/// Performance index of the first `neval` eigenpairs of `a`: the largest scaled residual, 0 for
/// exact pairs, above 100 for a poor decomposition. Messages are added to `messages`.
double DEPISF(std::int32_t n, std::int32_t neval, const double* a, std::int32_t lda,
              const double* eval, const double* evec, std::int32_t ldevec,
              LibraryMessages& messages);

/// Re-sorts the pairs into descending eigenvalue, moving the eigenvector columns with them;
/// among equal values the one with the highest index is taken first.
void SORTEIGEN(double* eval, double* evec, std::int32_t n, std::int32_t ld);

/// Version of the LAPACK the decompositions are linked with, as major.minor.patch.
std::string lapack_version();

/// Whether the first component of largest magnitude of the n values at `v` is negative.
bool sign_rule_flips(const double* v, std::int32_t n);

/// Makes the first component of largest magnitude of each column non-negative.
void apply_sign_rule(double* evec, std::int32_t n, std::int32_t ld);

}  // namespace tavolen
