// The density of states of a disordered graphene patch with its random vectors shared among MPI
// ranks: run it under `mpirun -np P` (bench/mpi_kpm.sh does, for several P). Rank 0 prints the
// time of the moments and a digest of them, the same digest on any number of ranks.
//
//   tavolen_bench_kpm_ranks ATOMS [MOMENTS [VECTORS]]

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "huckel/parallel.h"
#include "sparse/graphene.h"
#include "sparse/kpm.h"
#include "sparse/kpm_ranks.h"

namespace {

using Clock = std::chrono::steady_clock;

// The patch bench/sparse.cpp times: disorder 0.5 beta, seed 1.
constexpr double kDisorder = 0.5;
constexpr std::uint64_t kSeed = 1;

// FNV-1a over the moments' bytes: equal digests, equal moments bit for bit.
std::uint64_t digest(const std::vector<double>& values) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const double value : values) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    for (const unsigned char byte : bytes)
      hash = (hash ^ byte) * 1099511628211ULL;
  }
  return hash;
}

int run(long atoms, int moments, int vectors) {
  const long side = std::lround(std::sqrt(static_cast<double>(atoms) / 2.0));
  const tavolen::SparseSymmetricMatrix matrix = tavolen::flake_matrix(
      tavolen::build_graphene("patch:" + std::to_string(side) + ":" + std::to_string(side)),
      kDisorder, kSeed);
  tavolen::KpmOptions options;
  options.moments = moments;
  options.vectors = vectors;
  const Clock::time_point start = Clock::now();
  const tavolen::DensityOfStates dos = tavolen::kpm_density(matrix, options);
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("kpm  N=%d  M=%d  R=%d  threads a rank %d  moments %.2f s  digest %016llx\n",
              matrix.order(), moments, dos.vectors, tavolen::core_count(), took,
              static_cast<unsigned long long>(digest(dos.vector_moments)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tavolen_bench_kpm_ranks ATOMS [MOMENTS [VECTORS]]\n", stderr);
    return 64;
  }
  const tavolen::RankRole role = tavolen::join_ranks();
  if (role == tavolen::RankRole::kHelper) return tavolen::help_rank0();
  const int status = run(std::atol(argv[1]), argc > 2 ? std::atoi(argv[2]) : 1024,
                         argc > 3 ? std::atoi(argv[3]) : 0);
  return tavolen::leave_ranks(status);
}
