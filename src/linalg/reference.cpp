/*
 * Fills the table of LAPACK and BLAS routines with the ones linked into the program, so that a
 * caller uses them just as it would a table found in a shared library. The Fortran symbols are
 * declared by hand, and each declaration has to agree with its pointer type in routines.h, or the
 * table no longer compiles. One function of the Fortran run time is defined beside them.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "linalg/routines.h"

extern "C" {
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info, std::size_t,
             std::size_t);
// Three lengths end the list, one for each of jobz, range and uplo; the other routines here have
// two character arguments and so two lengths.
void dsyevr_(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
             const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
             const double* abstol, int* m, double* w, double* z, const int* ldz, int* isuppz,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info, std::size_t,
             std::size_t, std::size_t);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc,
            std::size_t, std::size_t);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
void dsymm_(const char* side, const char* uplo, const int* m, const int* n, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta,
            double* c, const int* ldc, std::size_t, std::size_t);
void zheevd_(const char* jobz, const char* uplo, const int* n, void* a, const int* lda, double* w,
             void* work, const int* lwork, double* rwork, const int* lrwork, int* iwork,
             const int* liwork, int* info, std::size_t, std::size_t);

// The reference DSYEVD builds an option string for ILAENV with Fortran's string concatenation,
// the one piece of the Fortran run time it needs. Defined here, it spares the program the whole
// run time (and its start-up work) for a blank-padded copy.
void _gfortran_concat_string(std::size_t destination_length, char* destination,
                             std::size_t first_length, const char* first, std::size_t second_length,
                             const char* second) {
  // Both copies are clipped to the destination and no terminator is written. For a destination of
  // 8, "AB" and "CDEF" fill 2 + 4 characters and 2 blanks follow; for one of 5 only "CDE" of the
  // second fits and nothing is padded.
  const std::size_t from_first = std::min(first_length, destination_length);
  std::memcpy(destination, first, from_first);
  // This difference cannot wrap below zero, as from_first is at most destination_length.
  const std::size_t from_second = std::min(second_length, destination_length - from_first);
  std::memcpy(destination + from_first, second, from_second);
  std::memset(destination + from_first + from_second, ' ',
              destination_length - from_first - from_second);
}
}

namespace tavolen {

const LinearAlgebra& reference_linear_algebra() {
  // Filled by position, so the order is that of LinearAlgebra's members. Built once, at the first
  // call; load_linear_algebra copies it as its starting value.
  static const LinearAlgebra routines{dsyevd_, dsyevr_, dsyrk_,     dgemm_,
                                      dsymm_,  zheevd_, "reference"};
  return routines;
}

}  // namespace tavolen
