#include "sparse/factorization.h"

#include <dlfcn.h>
#include <dmumps_c.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "linalg/openblas.h"
#include "sparse/kpm_ranks.h"
#include "sparse/mpi_library.h"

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

struct LoadedMumps {
  MumpsEntry entry = nullptr;
  bool parallel = false;  ///< the MPI build, whose calls rank 0 shares with the helpers
  std::string why;        ///< what went wrong when it could not be loaded
};

LoadedMumps load_mumps(std::initializer_list<const char*> names, bool parallel) {
  LoadedMumps loaded;
  loaded.parallel = parallel;
  for (const char* name : names) {
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      if (loaded.why.empty()) loaded.why = ::dlerror();
      continue;
    }
    if (void* entry = ::dlsym(library, "dmumps_c")) {
      loaded.entry = reinterpret_cast<MumpsEntry>(entry);
      return loaded;
    }
    loaded.why = "no dmumps_c in " + std::string(name);
  }
  return loaded;
}

LoadedMumps load_parallel_mumps() {
  return load_mumps({"libdmumps-5.5.so", "libdmumps.so"}, true);
}

// One build per process: the sequential one brings MPI functions of its own that do nothing, the
// parallel one Open MPI's. Rank 0 of several takes the parallel build when it is installed and its
// first factorization finds the helpers free (the helpers then take it too). A run whose density
// of states is out with the helpers during its windows keeps the sequential build: the parallel
// one on rank 0 alone takes half as long again (analysis, factorization and solves alike).
const LoadedMumps& mumps() {
  static const LoadedMumps loaded = [] {
    if (ranks_share_work() && !ranks_busy_for_this_thread()) {
      LoadedMumps parallel = load_parallel_mumps();
      if (parallel.entry != nullptr) return parallel;
    }
    return load_mumps({"libdmumps_seq-5.5.so", "libdmumps_seq.so"}, false);
  }();
  if (loaded.entry == nullptr)
    throw SparseError("the sparse solver MUMPS cannot be loaded (install libmumps-seq-5.5): " +
                      loaded.why);
  return loaded;
}

const LoadedMumps& helper_mumps() {
  static const LoadedMumps loaded = load_parallel_mumps();
  if (loaded.entry == nullptr)
    throw SparseError("the parallel sparse solver MUMPS cannot be loaded (install libmumps-5.5): " +
                      loaded.why);
  return loaded;
}

// The BLAS MUMPS calls: on OpenBLAS, the number of its threads. MUMPS's fronts are mostly small,
// and OpenBLAS spreading each call over every core costs ten times the call itself (a 10^5-atom
// flake factorizes in 0.1 s on four threads, in 1.5 s on fifteen).
// MUMPS's BLAS calls go to at most this many threads.
constexpr int kMumpsBlasThreads = 4;

// MUMPS keeps state of its own between calls into one instance and shares some among
// instances; one call at a time keeps several molecules' calculations apart.
std::mutex& mumps_mutex() {
  static std::mutex mutex;
  return mutex;
}

// One MUMPS call with `job` on `id`, MUMPS's BLAS held to a few threads.
void call_mumps(MumpsEntry entry, DMUMPS_STRUC_C& id, int job) {
  std::lock_guard lock(mumps_mutex());
  const BlasThreadRoutines& threads = loaded_blas_threads();
  const int before = threads.get != nullptr && threads.set != nullptr ? threads.get() : 0;
  if (before > kMumpsBlasThreads) threads.set(kMumpsBlasThreads);
  id.job = job;
  entry(&id);
  if (before > kMumpsBlasThreads) threads.set(before);
}

// Rank 0's factorizations shared with the helpers, numbered for them.
std::atomic<std::int32_t> next_instance{0};

// The helpers' instances of the parallel build, by rank 0's numbers.
std::map<std::int32_t, std::unique_ptr<DMUMPS_STRUC_C>>& helper_instances() {
  static std::map<std::int32_t, std::unique_ptr<DMUMPS_STRUC_C>> instances;
  return instances;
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
  std::int32_t instance = -1;  ///< the helpers' number for it, when they share its calls

  void call(int job) {
    const MumpsEntry entry = mumps().entry;
    if (instance < 0) {
      call_mumps(entry, id, job);
      return;
    }
    MumpsOrder order;
    order.instance = instance;
    order.job = job;
    std::copy(std::begin(id.icntl), std::begin(id.icntl) + std::size(order.controls),
              std::begin(order.controls));
    call_on_ranks(order, [&] { call_mumps(entry, id, job); });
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
  if (mumps().parallel) {
    // The helpers factorize with rank 0 unless they are computing its density of states.
    if (ranks_busy_for_this_thread()) {
      s.id.comm_fortran = self_for_fortran();
    } else {
      s.id.comm_fortran = world_for_fortran();
      s.instance = next_instance++;
    }
  }
  // The matrix and the right-hand sides stay on rank 0 (ICNTL(18) = 0, ICNTL(20) = ICNTL(21) =
  // 0, MUMPS's defaults), which works too (PAR = 1): the helpers need no data.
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

void follow_mumps_order(const MumpsOrder& order) {
  const MumpsEntry entry = helper_mumps().entry;
  auto& instances = helper_instances();
  if (order.job == -1) {
    auto id = std::make_unique<DMUMPS_STRUC_C>();
    id->comm_fortran = world_for_fortran();
    id->par = 1;
    id->sym = kSymmetricIndefinite;
    call_mumps(entry, *id, -1);
    instances[order.instance] = std::move(id);
    return;
  }
  const auto found = instances.find(order.instance);
  if (found == instances.end())
    throw SparseError("no MUMPS instance " + std::to_string(order.instance) + " on this rank");
  DMUMPS_STRUC_C& id = *found->second;
  std::copy(std::begin(order.controls), std::end(order.controls), std::begin(id.icntl));
  call_mumps(entry, id, order.job);
  if (order.job == -2) instances.erase(found);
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
