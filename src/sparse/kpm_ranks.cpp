#include "sparse/kpm_ranks.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "huckel/parallel.h"
#include "sparse/factorization.h"
#include "sparse/mpi_library.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

enum class Order : std::int32_t { kStop = 0, kMoments = 1, kMumps = 2 };

// What rank 0 sends before each share of work; the same program on the same machine type
// reads it back as it was written.
struct Instruction {
  Order order = Order::kStop;
  std::int32_t status = 0;
  std::int32_t rows = 0;
  std::int32_t moments = 0;
  std::int32_t vectors = 0;
  std::int32_t first_rank = 0;  ///< the lowest rank that takes vectors
  std::uint64_t seed = 0;
  std::int64_t stored = 0;
  double centre = 0.0;
  double half_width = 1.0;
  MumpsOrder mumps;
};

RankPlace place;
bool joined = false;
// Set while this thread's density of states is out with the helpers.
thread_local bool helpers_busy = false;

// The calculations of several molecules (-j) take turns at the ranks.
std::mutex& turn() {
  static std::mutex mutex;
  return mutex;
}

std::pair<std::int32_t, std::int32_t> share_of(std::int32_t rank, std::int32_t vectors,
                                               std::int32_t first_rank) {
  return kpm_vector_share(rank, place.size, first_rank, vectors);
}

template <typename T>
void broadcast_vector(std::vector<T>& values, std::size_t count) {
  values.resize(count);
  broadcast_bytes(values.data(), count * sizeof(T));
}

// Every rank's own share, summed into rank 0's table; each row comes from one rank and is
// zero on the others, so that the sums are that rank's values exactly.
std::vector<double> exchange_table(const KpmProblem& problem, std::int32_t first_rank) {
  std::vector<double> table;
  std::string failure;
  try {
    const auto [first, last] = share_of(place.rank, problem.vectors, first_rank);
    table = kpm_vector_table(problem, first, last);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (largest_over_ranks(failure.empty() ? 0 : 1) != 0) {
    if (!failure.empty()) throw SparseError(failure);
    throw SparseError("the density of states failed on another MPI rank");
  }
  std::vector<double> sums(place.rank == 0 ? table.size() : 0);
  sum_on_rank0(table.data(), place.rank == 0 ? sums.data() : nullptr, table.size());
  return sums;
}

void help_with_moments(const Instruction& instruction) {
  std::vector<std::int64_t> starts;
  std::vector<std::int32_t> columns;
  std::vector<double> values;
  broadcast_vector(starts, static_cast<std::size_t>(instruction.rows) + 1);
  broadcast_vector(columns, static_cast<std::size_t>(instruction.stored));
  broadcast_vector(values, static_cast<std::size_t>(instruction.stored));
  const SparseSymmetricMatrix matrix = SparseSymmetricMatrix::from_rows(
      instruction.rows, std::move(starts), std::move(columns), std::move(values));
  const KpmProblem problem{
      matrix,           instruction.centre, instruction.half_width, instruction.moments,
      instruction.seed, instruction.vectors};
  try {
    exchange_table(problem, instruction.first_rank);
  } catch (const SparseError&) {
    // Rank 0 reports it; this rank waits for the next share.
  }
}

}  // namespace

std::pair<std::int32_t, std::int32_t> kpm_vector_share(std::int32_t rank, std::int32_t ranks,
                                                       std::int32_t first_rank,
                                                       std::int32_t vectors) {
  if (rank < first_rank || rank >= ranks) return {0, 0};
  const std::int64_t sharing = ranks - first_rank;
  const auto split = [&](std::int32_t r) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(vectors) * (r - first_rank) /
                                     sharing);
  };
  return {split(rank), split(rank + 1)};
}

RankRole join_ranks() {
  if (!launched_by_mpi()) return RankRole::kAlone;
  place = start_mpi();
  joined = true;
  if (place.size <= 1) return RankRole::kAlone;
  // The ranks on one machine divide its cores rather than each taking them all.
  if (place.local_size > 1) limit_cores(std::max(1, core_count() / place.local_size));
  return place.rank == 0 ? RankRole::kWriter : RankRole::kHelper;
}

int help_rank0() {
  for (;;) {
    Instruction instruction;
    broadcast_bytes_idly(&instruction, sizeof instruction);
    if (instruction.order == Order::kStop) {
      stop_mpi();
      return instruction.status;
    }
    try {
      if (instruction.order == Order::kMumps) {
        follow_mumps_order(instruction.mumps);
      } else {
        help_with_moments(instruction);
      }
    } catch (const std::exception& error) {
      // Without the matrix this rank cannot take part in the exchanges rank 0 waits for.
      std::fprintf(stderr, tr("tavolen: MPI rank %d stops every rank: %s\n"), place.rank,
                   error.what());
      abort_ranks(1);
    }
  }
}

int leave_ranks(int status) {
  if (!joined) return status;
  if (place.size > 1) {
    std::lock_guard lock(turn());
    Instruction instruction;
    instruction.order = Order::kStop;
    instruction.status = status;
    broadcast_bytes_idly(&instruction, sizeof instruction);
  }
  stop_mpi();
  joined = false;
  return status;
}

bool ranks_share_work() {
  return joined && place.size > 1 && place.rank == 0;
}

void call_on_ranks(const MumpsOrder& order, const std::function<void()>& call) {
  std::lock_guard lock(turn());
  Instruction instruction;
  instruction.order = Order::kMumps;
  instruction.mumps = order;
  broadcast_bytes_idly(&instruction, sizeof instruction);
  call();
}

bool ranks_busy_for_this_thread() {
  return helpers_busy;
}

SharedKpmTable::SharedKpmTable(const KpmProblem& problem, bool rank0_busy)
    : problem_(problem), turn_(turn()), first_rank_(rank0_busy ? 1 : 0) {
  Instruction instruction;
  instruction.order = Order::kMoments;
  instruction.rows = problem.matrix.order();
  instruction.moments = problem.moments;
  instruction.vectors = problem.vectors;
  instruction.first_rank = first_rank_;
  instruction.seed = problem.seed;
  instruction.stored = problem.matrix.stored();
  instruction.centre = problem.centre;
  instruction.half_width = problem.half_width;
  // Sent the way the helpers wait for it: a non-blocking broadcast matches only its own kind.
  broadcast_bytes_idly(&instruction, sizeof instruction);
  const SparseSymmetricMatrix& matrix = problem.matrix;
  send_to_ranks(matrix.row_starts().data(), matrix.row_starts().size() * sizeof(std::int64_t));
  send_to_ranks(matrix.columns().data(), matrix.columns().size() * sizeof(std::int32_t));
  send_to_ranks(matrix.values().data(), matrix.values().size() * sizeof(double));
  helpers_busy = true;
}

SharedKpmTable::~SharedKpmTable() {
  // The helpers wait for the exchange whatever became of rank 0's other work.
  if (!taken_) {
    try {
      take();
    } catch (const std::exception&) {
      // What failed on the way out has no one to be told to.
    }
  }
  helpers_busy = false;
}

std::vector<double> SharedKpmTable::take() {
  taken_ = true;
  return exchange_table(problem_, first_rank_);
}

std::vector<double> shared_kpm_table(const KpmProblem& problem) {
  return SharedKpmTable(problem, false).take();
}

}  // namespace tavolen
