// LAPACK's symmetric eigensolvers side by side on the matrices of a run: DSYEV (QL/QR, the one
// the program uses), DSYEVD (divide and conquer) and DSYEVR (relatively robust representations),
// all computing every eigenvalue and eigenvector. Built once against the reference LAPACK and
// BLAS and, where it is installed, once against OpenBLAS.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "stage_inputs.h"

extern "C" {
// Fortran entry points: every argument goes by pointer, and int has to match the integer width of
// the LAPACK linked in.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info);
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info);
void dsyevr_(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
             const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
             const double* abstol, int* m, double* w, double* z, const int* ldz, int* isuppz,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info);
}

namespace tavolen::bench {
namespace {

enum class Molecule { kRandom, kRing };

// Both inputs come from the stage inputs; of either, only the matrix is kept.
SquareMatrix matrix_of(Molecule molecule, int n) {
  return (molecule == Molecule::kRing ? ring_input(n) : random_input(n)).matrix;
}

// Each solver gets its workspace once, at its optimal size, as a program calling it per run
// would after one query.
void BM_Dsyev(benchmark::State& state, Molecule molecule) {
  const int n = static_cast<int>(state.range(0));
  const SquareMatrix input = matrix_of(molecule, n);
  MatrixValues a(input.values);
  std::vector<double> w(static_cast<std::size_t>(n));
  int info = 0;
  // A work length of -1 makes LAPACK a size query: it writes the best length to the first work
  // element and decomposes nothing, so one double is enough here.
  int query = -1;
  double optimal = 0;
  dsyev_("V", "U", &n, a.data(), &n, w.data(), &optimal, &query, &info);
  // DSYEV needs at least 3n - 1 doubles, and 3n keeps above that whatever the query answers: for n
  // = 50, at least 150 against 149.
  const int lwork = std::max(3 * n, static_cast<int>(optimal));
  std::vector<double> work(static_cast<std::size_t>(lwork));
  for (auto _ : state) {
    // The solver overwrites a with the eigenvectors, so each pass has to start from a fresh copy;
    // the timings include that copy.
    std::copy(input.values.begin(), input.values.end(), a.begin());
    dsyev_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(a.data());
  }
}

void BM_Dsyevd(benchmark::State& state, Molecule molecule) {
  const int n = static_cast<int>(state.range(0));
  const SquareMatrix input = matrix_of(molecule, n);
  MatrixValues a(input.values);
  std::vector<double> w(static_cast<std::size_t>(n));
  int info = 0;
  int query = -1;
  double optimal = 0;
  int ioptimal = 0;
  // The same -1 stands for both lengths, so one call yields the sizes of the double and the
  // integer workspace.
  dsyevd_("V", "U", &n, a.data(), &n, w.data(), &optimal, &query, &ioptimal, &query, &info);
  const int lwork = static_cast<int>(optimal);
  const int liwork = ioptimal;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  for (auto _ : state) {
    std::copy(input.values.begin(), input.values.end(), a.begin());
    dsyevd_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork,
            &info);
    benchmark::DoNotOptimize(a.data());
  }
}

void BM_Dsyevr(benchmark::State& state, Molecule molecule) {
  const int n = static_cast<int>(state.range(0));
  const SquareMatrix input = matrix_of(molecule, n);
  MatrixValues a(input.values);
  // DSYEVR puts the eigenvectors in z, yet it still destroys a, so the loop below restores the
  // input here too.
  std::vector<double> z(input.values.size());
  std::vector<double> w(static_cast<std::size_t>(n));
  // Two integers for each eigenvector, the first and last row where it is nonzero: 100 entries for
  // n = 50.
  std::vector<int> support(2 * static_cast<std::size_t>(n));
  // Range "A" asks for all eigenvalues, so the value bounds and the indices are not read but still
  // need addresses; a tolerance of 0 leaves the choice to LAPACK.
  const double none = 0;
  const int first = 1;
  const double tolerance = 0;
  int found = 0;
  int info = 0;
  int query = -1;
  double optimal = 0;
  int ioptimal = 0;
  dsyevr_("V", "A", "U", &n, a.data(), &n, &none, &none, &first, &n, &tolerance, &found, w.data(),
          z.data(), &n, support.data(), &optimal, &query, &ioptimal, &query, &info);
  const int lwork = static_cast<int>(optimal);
  const int liwork = ioptimal;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  for (auto _ : state) {
    std::copy(input.values.begin(), input.values.end(), a.begin());
    dsyevr_("V", "A", "U", &n, a.data(), &n, &none, &none, &first, &n, &tolerance, &found, w.data(),
            z.data(), &n, support.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
    benchmark::DoNotOptimize(z.data());
  }
}

// Registers four runs for a solver: random at orders 2, 10 and 50, ring at 50. The last statement
// has no semicolon, since each use supplies it.
#define TAVOLEN_SOLVER(solver)                                                    \
  BENCHMARK_CAPTURE(solver, random, Molecule::kRandom)->Arg(2)->Arg(10)->Arg(50); \
  BENCHMARK_CAPTURE(solver, ring, Molecule::kRing)->Arg(50)

TAVOLEN_SOLVER(BM_Dsyev);
TAVOLEN_SOLVER(BM_Dsyevd);
TAVOLEN_SOLVER(BM_Dsyevr);

}  // namespace
}  // namespace tavolen::bench

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
