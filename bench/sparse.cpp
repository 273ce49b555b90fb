// The sparse path's figures: the frontier window of a disordered graphene patch and its density
// of states by the kernel polynomial method, each timed by phase, with the peak memory of the
// process. Prints figures; never part of the tests.
//
//   tavolen_bench_sparse frontier ATOMS [K [vectors]]  the window of K orbitals (default 10),
//                                                      with its eigenvectors after "vectors"
//   tavolen_bench_sparse flake SHAPE [K]               the window of a clean graphene flake
//                                                      (triangle:99, hexagon:58), and of a
//                                                      disordered patch of as many atoms
//   tavolen_bench_sparse chain RINGS [K]               the same for an ortho-polyphenylene chain
//   tavolen_bench_sparse solves ATOMS                  the factorization's stages alone
//   tavolen_bench_sparse kpm ATOMS [MOMENTS [R]]       the density of states (default 1024
//                                                      moments, 4 vectors) beside the time a
//                                                      triad measured here puts on its traffic
//   tavolen_bench_sparse triad                         the memory bandwidth, one core and all
//   tavolen_bench_sparse write ATOMS FILE.mtx          the same patch as a Matrix Market file
//
// Under mpirun the ranks share the factorizations and solves (MUMPS's parallel build) and the
// random vectors, rank 0 printing.

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "huckel/parallel.h"
#include "sparse/factorization.h"
#include "sparse/frontier.h"
#include "sparse/graphene.h"
#include "sparse/kpm.h"
#include "sparse/kpm_ranks.h"
#include "sparse/matrix_market.h"

namespace {

using Clock = std::chrono::steady_clock;

// The disorder of the benchmark patches, in beta (site energies within +-0.15), and their seed.
constexpr double kDisorder = 0.3;
constexpr std::uint64_t kSeed = 1;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The square patch of about `atoms` atoms: W = H = sqrt(atoms / 2) two-atom cells.
std::string patch_of(long atoms) {
  const long side = std::lround(std::sqrt(static_cast<double>(atoms) / 2.0));
  return "patch:" + std::to_string(side) + ":" + std::to_string(side);
}

tavolen::SparseSymmetricMatrix patch_matrix(long atoms, double& build_seconds) {
  const Clock::time_point start = Clock::now();
  const tavolen::SparseSymmetricMatrix matrix =
      tavolen::flake_matrix(tavolen::build_graphene(patch_of(atoms)), kDisorder, kSeed);
  build_seconds = seconds_since(start);
  return matrix;
}

// The window of `matrix` timed, one line of figures (and one of where the time went) under
// `name`; returns the seconds.
double timed_window(const char* name, const tavolen::SparseSymmetricMatrix& matrix, int orbitals,
                    bool vectors, double build) {
  tavolen::FrontierOptions options;
  options.orbitals = orbitals;
  options.vectors = vectors;
  const Clock::time_point start = Clock::now();
  const tavolen::FrontierWindow window = tavolen::frontier_window(matrix, matrix.order(), options);
  const double took = seconds_since(start);
  std::printf(
      "%s  N=%d  K=%d  window=%zu (orbitals %lld-%lld)  HOMO x=%.6f  LUMO x=%.6f  "
      "factorizations=%d  factor=%lld MB  build %.2f s  window %.2f s  peak %.0f MB\n"
      "  of it: analysis %.2f s, factorizations %.2f s, %lld solves in %lld passes %.2f s, "
      "%d search rounds\n",
      name, matrix.order(), orbitals, window.x.size(), static_cast<long long>(window.first),
      static_cast<long long>(window.first + static_cast<long long>(window.x.size()) - 1),
      window.homo_x, window.lumo_x, window.factorizations,
      static_cast<long long>(window.factor_megabytes), build, took, peak_megabytes(),
      window.cost.analysis_seconds, window.cost.factorization_seconds,
      static_cast<long long>(window.cost.solved_vectors),
      static_cast<long long>(window.cost.solve_calls), window.cost.solve_seconds,
      window.search_rounds);
  return took;
}

int frontier(long atoms, int orbitals, bool vectors) {
  double build = 0.0;
  const tavolen::SparseSymmetricMatrix matrix = patch_matrix(atoms, build);
  timed_window("frontier", matrix, orbitals, vectors, build);
  return 0;
}

// The window of `matrix` (`name`), then of a disordered patch of as many atoms, and the ratio.
int beside_a_patch(const char* name, const tavolen::SparseSymmetricMatrix& matrix, int orbitals,
                   double build) {
  const double took = timed_window(name, matrix, orbitals, false, build);
  double patch_build = 0.0;
  const tavolen::SparseSymmetricMatrix patch = patch_matrix(matrix.order(), patch_build);
  const double patch_took = timed_window("patch", patch, orbitals, false, patch_build);
  std::printf("%s window / disordered patch of %d atoms: %.2f\n", name, patch.order(),
              took / patch_took);
  return 0;
}

int flake(const std::string& shape, int orbitals) {
  const Clock::time_point start = Clock::now();
  const tavolen::SparseSymmetricMatrix matrix =
      tavolen::flake_matrix(tavolen::build_graphene(shape), 0.0, kSeed);
  return beside_a_patch(shape.c_str(), matrix, orbitals, seconds_since(start));
}

// Ortho-polyphenylene, the SMILES c1ccccc1 repeated: each ring's last atom bonded to the next
// ring's first, its neighbour in that ring.
int chain(long rings, int orbitals) {
  const Clock::time_point start = Clock::now();
  std::vector<tavolen::SparseEntry> entries;
  for (long ring = 0; ring < rings; ++ring) {
    const auto first = static_cast<std::int32_t>(6 * ring);
    for (std::int32_t k = 0; k < 6; ++k)
      entries.push_back({first + std::max(k, (k + 1) % 6), first + std::min(k, (k + 1) % 6), 1.0});
    if (ring + 1 < rings) entries.push_back({first + 6, first + 5, 1.0});
  }
  const tavolen::SparseSymmetricMatrix matrix =
      tavolen::SparseSymmetricMatrix::from_entries(static_cast<std::int32_t>(6 * rings), entries);
  const std::string name = "ortho-polyphenylene:" + std::to_string(rings);
  return beside_a_patch(name.c_str(), matrix, orbitals, seconds_since(start));
}

// The memory bandwidth a triad a = b + s c sustains over arrays far past the caches, in bytes a
// second: on this thread alone, or on every core.
double triad_bandwidth(bool every_core) {
  constexpr std::int32_t kLength = 1 << 25;  // 256 MB an array
  constexpr std::int32_t kChunk = 1 << 16;
  std::vector<double> a(kLength, 0.0);
  std::vector<double> b(kLength, 1.0);
  std::vector<double> c(kLength, 2.0);
  const auto triad = [&](std::int32_t begin, std::int32_t end) {
    for (std::int32_t chunk = begin; chunk < end; ++chunk)
      for (std::int32_t i = chunk * kChunk; i < (chunk + 1) * kChunk; ++i)
        a[static_cast<std::size_t>(i)] =
            b[static_cast<std::size_t>(i)] + 3.0 * c[static_cast<std::size_t>(i)];
  };
  const std::int32_t chunks = kLength / kChunk;
  double best = 1e30;
  for (int pass = 0; pass < 5; ++pass) {
    const Clock::time_point start = Clock::now();
    if (every_core) {
      tavolen::on_every_core(chunks, 1, triad);
    } else {
      triad(0, chunks);
    }
    best = std::min(best, seconds_since(start));
  }
  if (a[12345] != 7.0) std::puts("triad: wrong sum");
  return 3.0 * sizeof(double) * kLength / best;
}

int triad() {
  std::printf("triad  one core %.1f GB/s  every core %.1f GB/s\n", triad_bandwidth(false) / 1e9,
              triad_bandwidth(true) / 1e9);
  return 0;
}

// The factorization's stages alone: the analysis, one factorization near the middle of the
// spectrum, and solves of blocks of right-hand sides, each figure a vector's share.
int solves(long atoms) {
  double build = 0.0;
  const tavolen::SparseSymmetricMatrix matrix = patch_matrix(atoms, build);
  Clock::time_point start = Clock::now();
  tavolen::ShiftedFactorization factorization(matrix);
  const double analysis = seconds_since(start);
  start = Clock::now();
  tavolen::eigenvalues_below(factorization, 1.0e-3);
  const double factorize = seconds_since(start);
  std::printf("solves  N=%d  analysis %.2f s  factorization %.2f s  factor %lld MB\n",
              matrix.order(), analysis, factorize,
              static_cast<long long>(factorization.megabytes()));
  const auto n = static_cast<std::size_t>(matrix.order());
  for (const int block : {1, 4, 8, 16, 32, 64}) {
    std::vector<double> vectors(n * static_cast<std::size_t>(block), 1.0);
    start = Clock::now();
    const int passes = block == 1 ? 8 : 2;
    for (int pass = 0; pass < passes; ++pass)
      factorization.solve_block(vectors.data(), block);
    const double each = seconds_since(start) / passes;
    std::printf("  block %2d: %.3f s a pass, %.4f s a vector\n", block, each, each / block);
  }
  return 0;
}

// The bytes one Chebyshev step moves at the least: the matrix once (a row start, a column and a
// value each entry) and, for each vector, its current entries read and the previous ones read
// and written.
double step_bytes(const tavolen::SparseSymmetricMatrix& matrix, int vectors) {
  const double n = matrix.order();
  return 4.0 * n + 12.0 * static_cast<double>(matrix.stored()) + 24.0 * vectors * n;
}

int kpm(long atoms, int moments, int vectors) {
  double build = 0.0;
  const tavolen::SparseSymmetricMatrix matrix = patch_matrix(atoms, build);
  tavolen::KpmOptions options;
  options.moments = moments;
  options.vectors = vectors;
  const Clock::time_point start = Clock::now();
  const tavolen::DensityOfStates dos = tavolen::kpm_density(matrix, options);
  const double took = seconds_since(start);
  const tavolen::EnergyEstimate energy = tavolen::kpm_pi_energy(dos, 0.0, matrix.order());
  std::printf(
      "kpm  N=%d  M=%d  R=%d  E_pi=%.1f +- %.1f beta  build %.2f s  moments %.2f s  "
      "(%.1f ns a row and product)  peak %.0f MB\n",
      matrix.order(), moments, dos.vectors, energy.value, energy.error, build, took,
      1e9 * took / (static_cast<double>(matrix.order()) * dos.vectors * moments / 2.0),
      peak_megabytes());
  const double bandwidth = triad_bandwidth(true);
  const double bound = step_bytes(matrix, dos.vectors) * (moments / 2) / bandwidth;
  std::printf("  bandwidth-bound: %.2f s at the triad's %.1f GB/s; moments / bound: %.2f\n", bound,
              bandwidth / 1e9, took / bound);
  return 0;
}

int write(long atoms, const char* path) {
  double build = 0.0;
  const tavolen::SparseSymmetricMatrix matrix = patch_matrix(atoms, build);
  std::ofstream out(path);
  tavolen::write_matrix_market(out, matrix, "benchmark " + patch_of(atoms));
  return out ? 0 : 1;
}

int run(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "triad") return triad();
  if (argc < 3) {
    std::fputs(
        "usage: tavolen_bench_sparse frontier ATOMS [K [vectors]] | flake SHAPE [K] | chain RINGS "
        "[K] | solves ATOMS | kpm ATOMS [MOMENTS [R]] | triad | write ATOMS FILE\n",
        stderr);
    return 64;
  }
  const std::string mode = argv[1];
  const long atoms = std::atol(argv[2]);
  try {
    if (mode == "frontier")
      return frontier(atoms, argc > 3 ? std::atoi(argv[3]) : 10,
                      argc > 4 && std::string(argv[4]) == "vectors");
    if (mode == "flake") return flake(argv[2], argc > 3 ? std::atoi(argv[3]) : 10);
    if (mode == "chain") return chain(atoms, argc > 3 ? std::atoi(argv[3]) : 10);
    if (mode == "solves") return solves(atoms);
    if (mode == "kpm")
      return kpm(atoms, argc > 3 ? std::atoi(argv[3]) : 1024, argc > 4 ? std::atoi(argv[4]) : 4);
    if (mode == "write" && argc > 3) return write(atoms, argv[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavolen_bench_sparse: %s\n", error.what());
    return 2;
  }
  std::fprintf(stderr, "tavolen_bench_sparse: unknown mode '%s'\n", mode.c_str());
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (tavolen::join_ranks() == tavolen::RankRole::kHelper) return tavolen::help_rank0();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavolen_bench_sparse: %s\n", error.what());
    return 2;
  }
  return tavolen::leave_ranks(run(argc, argv));
}
