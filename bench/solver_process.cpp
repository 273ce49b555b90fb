// A whole process that starts, decomposes the 50-atom cyclic polyene once with DSYEV and exits:
// built against the reference LAPACK (static) and against OpenBLAS (shared), it shows what each
// choice costs a run that is over in a millisecond, loading and thread start-up included.

#include <cstddef>
#include <cstdlib>
#include <vector>

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* w, double* work, const int* lwork, int* info);

// As in the program: LAPACK's own error handler would bring in the Fortran I/O run time.
extern "C" [[noreturn]] void xerbla_(const char* /*routine*/, const int* /*argument*/,
                                     std::size_t /*routine_length*/) {
  std::abort();
}

int main() {
  constexpr int kAtoms = 50;
  std::vector<double> a(kAtoms * kAtoms, 0.0);
  for (int i = 0; i < kAtoms; ++i) {
    const int j = (i + 1) % kAtoms;
    a[i * kAtoms + j] = a[j * kAtoms + i] = 1.0;
  }
  std::vector<double> w(kAtoms);
  const int n = kAtoms;
  const int lwork = 64 * kAtoms;
  std::vector<double> work(lwork);
  int info = 0;
  dsyev_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
  return info == 0 ? 0 : 1;
}
