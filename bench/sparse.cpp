// The sparse path's figures: the frontier window of a disordered graphene patch and its density
// of states by the kernel polynomial method, each timed by phase, with the peak memory of the
// process. Prints figures; never part of the tests.
//
//   tavolen_bench_sparse frontier ATOMS [K [vectors]]  the window of K orbitals (default 10),
//                                                      with its eigenvectors after "vectors"
//   tavolen_bench_sparse solves ATOMS                  the factorization's stages alone
//   tavolen_bench_sparse kpm ATOMS [MOMENTS]           the density of states (default 1024 moments)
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

#include "sparse/factorization.h"
#include "sparse/frontier.h"
#include "sparse/graphene.h"
#include "sparse/kpm.h"
#include "sparse/kpm_ranks.h"
#include "sparse/matrix_market.h"

namespace {

using Clock = std::chrono::steady_clock;

// The disorder of the benchmark patches, in beta, and their seed.
constexpr double kDisorder = 0.5;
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

int frontier(long atoms, int orbitals, bool vectors) {
  double build = 0.0;
  const tavolen::SparseSymmetricMatrix matrix = patch_matrix(atoms, build);
  tavolen::FrontierOptions options;
  options.orbitals = orbitals;
  options.vectors = vectors;
  const Clock::time_point start = Clock::now();
  const tavolen::FrontierWindow window = tavolen::frontier_window(matrix, matrix.order(), options);
  const double took = seconds_since(start);
  std::printf(
      "frontier  N=%d  K=%d  window=%zu (orbitals %lld-%lld)  HOMO x=%.6f  LUMO x=%.6f  "
      "factorizations=%d  factor=%lld MB  build %.2f s  window %.2f s  peak %.0f MB\n"
      "  of it: analysis %.2f s, factorizations %.2f s, %lld solves in %lld passes %.2f s, "
      "%d search rounds\n",
      matrix.order(), orbitals, window.x.size(), static_cast<long long>(window.first),
      static_cast<long long>(window.first + static_cast<long long>(window.x.size()) - 1),
      window.homo_x, window.lumo_x, window.factorizations,
      static_cast<long long>(window.factor_megabytes), build, took, peak_megabytes(),
      window.cost.analysis_seconds, window.cost.factorization_seconds,
      static_cast<long long>(window.cost.solved_vectors),
      static_cast<long long>(window.cost.solve_calls), window.cost.solve_seconds,
      window.search_rounds);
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

int kpm(long atoms, int moments) {
  double build = 0.0;
  const tavolen::SparseSymmetricMatrix matrix = patch_matrix(atoms, build);
  tavolen::KpmOptions options;
  options.moments = moments;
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
  if (argc < 3) {
    std::fputs(
        "usage: tavolen_bench_sparse frontier ATOMS [K [vectors]] | solves ATOMS | kpm ATOMS "
        "[MOMENTS] | write ATOMS FILE\n",
        stderr);
    return 64;
  }
  const std::string mode = argv[1];
  const long atoms = std::atol(argv[2]);
  try {
    if (mode == "frontier")
      return frontier(atoms, argc > 3 ? std::atoi(argv[3]) : 10,
                      argc > 4 && std::string(argv[4]) == "vectors");
    if (mode == "solves") return solves(atoms);
    if (mode == "kpm") return kpm(atoms, argc > 3 ? std::atoi(argv[3]) : 1024);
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
