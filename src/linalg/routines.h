#pragma once

#include <cstddef>
#include <string>

namespace tavolen {

// The Fortran calling convention of LAPACK and BLAS: every argument by address, and the length
// of each character argument appended at the end.

/// DSYEVD: eigenvalues and eigenvectors of a symmetric matrix by divide and conquer.
using DsyevdRoutine = void (*)(const char* jobz, const char* uplo, const int* n, double* a,
                               const int* lda, double* w, double* work, const int* lwork,
                               int* iwork, const int* liwork, int* info, std::size_t, std::size_t);
/// DSYEVR: eigenvalues and eigenvectors of a symmetric matrix by relatively robust
/// representations.
using DsyevrRoutine = void (*)(const char* jobz, const char* range, const char* uplo, const int* n,
                               double* a, const int* lda, const double* vl, const double* vu,
                               const int* il, const int* iu, const double* abstol, int* m,
                               double* w, double* z, const int* ldz, int* isuppz, double* work,
                               const int* lwork, int* iwork, const int* liwork, int* info,
                               std::size_t, std::size_t, std::size_t);
/// DSYRK: C = alpha A A' + beta C (or A' A) on one triangle of the symmetric C.
using DsyrkRoutine = void (*)(const char* uplo, const char* trans, const int* n, const int* k,
                              const double* alpha, const double* a, const int* lda,
                              const double* beta, double* c, const int* ldc, std::size_t,
                              std::size_t);
/// DGEMM: C = alpha op(A) op(B) + beta C.
using DgemmRoutine = void (*)(const char* transa, const char* transb, const int* m, const int* n,
                              const int* k, const double* alpha, const double* a, const int* lda,
                              const double* b, const int* ldb, const double* beta, double* c,
                              const int* ldc, std::size_t, std::size_t);
/// DSYMM: C = alpha A B + beta C with A symmetric, one triangle of it read.
using DsymmRoutine = void (*)(const char* side, const char* uplo, const int* m, const int* n,
                              const double* alpha, const double* a, const int* lda, const double* b,
                              const int* ldb, const double* beta, double* c, const int* ldc,
                              std::size_t, std::size_t);

/// ZHEEVD: eigenvalues (and eigenvectors) of a complex Hermitian matrix by divide and conquer.
using ZheevdRoutine = void (*)(const char* jobz, const char* uplo, const int* n, void* a,
                               const int* lda, double* w, void* work, const int* lwork,
                               double* rwork, const int* lrwork, int* iwork, const int* liwork,
                               int* info, std::size_t, std::size_t);

/// The LAPACK and BLAS routines a large calculation calls, from whichever library provides
/// them. The classic decomposition never goes through this table: it keeps the reference DSYEV
/// the program is linked with.
struct LinearAlgebra {
  DsyevdRoutine dsyevd = nullptr;
  DsyevrRoutine dsyevr = nullptr;
  DsyrkRoutine dsyrk = nullptr;
  DgemmRoutine dgemm = nullptr;
  DsymmRoutine dsymm = nullptr;
  ZheevdRoutine zheevd = nullptr;  ///< the band structures' Bloch matrices
  std::string name;                ///< where the routines come from, for reports and benchmarks
};

/// The reference LAPACK and BLAS linked into the program.
const LinearAlgebra& reference_linear_algebra();

}  // namespace tavolen
