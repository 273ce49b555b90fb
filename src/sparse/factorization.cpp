#include "sparse/factorization.h"

#include <dlfcn.h>
#include <dmumps_c.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace tavolen {
namespace {

constexpr MUMPS_INT kUseCommWorld = -987654;
constexpr MUMPS_INT kSymmetricIndefinite = 2;
constexpr MUMPS_INT kNumericallySingular = -10;
// Work space too small: the estimate is raised and the step repeated, up to a few times.
constexpr int kMemoryRetries = 4;

// MUMPS is loaded by the first factorization, with the BLAS it was built on: a program that
// never calculates a sparse molecule starts without it and without that BLAS's threads (whose
// signal masks would be those of a library's constructor, not of the program).
using MumpsEntry = void (*)(DMUMPS_STRUC_C*);

MumpsEntry mumps_entry() {
  static const std::pair<MumpsEntry, std::string> loaded = [] {
    std::string why;
    for (const char* name : {"libdmumps_seq-5.5.so", "libdmumps_seq.so"}) {
      void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (library == nullptr) {
        if (why.empty()) why = ::dlerror();
        continue;
      }
      if (void* entry = ::dlsym(library, "dmumps_c"))
        return std::pair(reinterpret_cast<MumpsEntry>(entry), std::string());
      why = "no dmumps_c in " + std::string(name);
    }
    return std::pair(MumpsEntry{nullptr}, why);
  }();
  if (loaded.first == nullptr)
    throw SparseError("the sparse solver MUMPS cannot be loaded (install libmumps-seq-5.5): " +
                      loaded.second);
  return loaded.first;
}

// The BLAS MUMPS calls: on OpenBLAS, the number of its threads. MUMPS's fronts are mostly small,
// and OpenBLAS spreading each call over every core costs ten times the call itself (a 10^5-atom
// flake factorizes in 0.1 s on four threads, in 1.5 s on fifteen).
struct BlasThreads {
  int (*get)() = nullptr;
  void (*set)(int) = nullptr;
};

const BlasThreads& blas_threads() {
  static const BlasThreads threads = [] {
    BlasThreads found;
    if (void* library = ::dlopen("libopenblas.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
      found.get = reinterpret_cast<int (*)()>(::dlsym(library, "openblas_get_num_threads"));
      found.set = reinterpret_cast<void (*)(int)>(::dlsym(library, "openblas_set_num_threads"));
    }
    return found;
  }();
  return threads;
}

// MUMPS's BLAS calls go to at most this many threads.
constexpr int kMumpsBlasThreads = 4;

// MUMPS keeps state of its own between calls into one instance and shares some among
// instances; one call at a time keeps several molecules' calculations apart.
std::mutex& mumps_mutex() {
  static std::mutex mutex;
  return mutex;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool short_of_memory(MUMPS_INT code) {
  return code == -8 || code == -9 || code == -14 || code == -15 || code == -17 || code == -20;
}

}  // namespace

struct ShiftedFactorization::Solver {
  DMUMPS_STRUC_C id{};
  std::vector<MUMPS_INT> rows;
  std::vector<MUMPS_INT> columns;
  std::vector<double> original;  ///< the upper triangle's values of H
  std::vector<double> shifted;   ///< the same less sigma on the diagonal
  std::vector<std::size_t> diagonal;

  void call(int job) {
    const MumpsEntry entry = mumps_entry();
    std::lock_guard lock(mumps_mutex());
    const BlasThreads& threads = blas_threads();
    const int before = threads.get != nullptr && threads.set != nullptr ? threads.get() : 0;
    if (before > kMumpsBlasThreads) threads.set(kMumpsBlasThreads);
    id.job = job;
    entry(&id);
    if (before > kMumpsBlasThreads) threads.set(before);
  }
  void run(int job, const char* step) {
    for (int attempt = 0;; ++attempt) {
      call(job);
      if (id.infog[0] >= 0) return;
      if (!short_of_memory(id.infog[0]) || attempt == kMemoryRetries) {
        if (id.infog[0] == kNumericallySingular) return;
        throw SparseError(std::string("the sparse factorization failed in its ") + step +
                          " (MUMPS INFOG(1) = " + std::to_string(id.infog[0]) +
                          ", INFOG(2) = " + std::to_string(id.infog[1]) + ")");
      }
      id.icntl[13] = id.icntl[13] * 2 + 20;  // ICNTL(14): the work space's margin, in percent
    }
  }
};

ShiftedFactorization::ShiftedFactorization(const SparseSymmetricMatrix& matrix)
    : matrix_(matrix), solver_(std::make_unique<Solver>()) {
  Solver& s = *solver_;
  s.id.comm_fortran = kUseCommWorld;
  s.id.par = 1;
  s.id.sym = kSymmetricIndefinite;
  s.call(-1);
  if (s.id.infog[0] < 0)
    throw SparseError("the sparse factorization could not start (MUMPS INFOG(1) = " +
                      std::to_string(s.id.infog[0]) + ")");
  // ICNTL(1..4): no messages. ICNTL(7) = 7: MUMPS picks the ordering (SCOTCH, PORD or AMF).
  // ICNTL(13) = 1: the root front is factorized like the others, so that its pivots count.
  s.id.icntl[0] = -1;
  s.id.icntl[1] = -1;
  s.id.icntl[2] = -1;
  s.id.icntl[3] = 0;
  s.id.icntl[6] = 7;
  s.id.icntl[12] = 1;
  matrix.upper_triangle(s.rows, s.columns, s.original);
  s.shifted = s.original;
  for (std::size_t at = 0; at < s.rows.size(); ++at)
    if (s.rows[at] == s.columns[at]) s.diagonal.push_back(at);
  s.id.n = matrix.order();
  s.id.nnz = static_cast<MUMPS_INT8>(s.rows.size());
  s.id.irn = s.rows.data();
  s.id.jcn = s.columns.data();
  s.id.a = s.shifted.data();
  const auto start = std::chrono::steady_clock::now();
  s.run(1, "analysis");
  cost_.analysis_seconds = seconds_since(start);
}

ShiftedFactorization::~ShiftedFactorization() {
  solver_->call(-2);
}

bool ShiftedFactorization::factorize(double sigma) {
  Solver& s = *solver_;
  for (const std::size_t at : s.diagonal)
    s.shifted[at] = s.original[at] - sigma;
  sigma_ = sigma;
  ++factorizations_;
  const auto start = std::chrono::steady_clock::now();
  s.run(2, "factorization");
  cost_.factorization_seconds += seconds_since(start);
  if (s.id.infog[0] == kNumericallySingular) return false;
  below_ = s.id.infog[11];  // INFOG(12): the negative pivots
  return true;
}

void ShiftedFactorization::solve(double* vector) {
  solve_block(vector, 1);
}

void ShiftedFactorization::solve_block(double* vectors, int count) {
  Solver& s = *solver_;
  s.id.rhs = vectors;
  s.id.nrhs = count;
  s.id.lrhs = matrix_.order();
  s.id.icntl[26] = count;  // ICNTL(27): every right-hand side in one block
  const auto start = std::chrono::steady_clock::now();
  s.run(3, "solution");
  cost_.solve_seconds += seconds_since(start);
  cost_.solved_vectors += count;
  ++cost_.solve_calls;
}

std::int64_t ShiftedFactorization::factor_entries() const {
  const MUMPS_INT entries = solver_->id.infog[28];
  return entries >= 0 ? entries : static_cast<std::int64_t>(-entries) * 1000000;
}

std::int64_t ShiftedFactorization::megabytes() const {
  return solver_->id.infog[21];
}

std::int64_t eigenvalues_below(ShiftedFactorization& factorization, double sigma) {
  double shift = sigma;
  for (int attempt = 1; !factorization.factorize(shift); ++attempt) {
    if (attempt > 8)
      throw SparseError("H - sigma I stays singular near sigma = " + std::to_string(sigma));
    shift = sigma + std::ldexp(std::fmax(1.0, std::fabs(sigma)), -40 + 4 * attempt);
  }
  return factorization.eigenvalues_below();
}

}  // namespace tavolen
