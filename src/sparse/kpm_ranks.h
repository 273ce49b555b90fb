#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "sparse/kpm_table.h"

namespace tavolen {

/// One call of MUMPS's parallel build that every rank makes on its own instance, rank 0 holding
/// the matrix and the right-hand sides.
struct MumpsOrder {
  std::int32_t instance = 0;       ///< which of rank 0's factorizations
  std::int32_t job = 0;            ///< MUMPS's JOB
  std::int32_t controls[60] = {};  ///< ICNTL(1..60) as rank 0 set them
};

/// What this process does in a run of `tavolen calc`.
enum class RankRole {
  kAlone,   ///< no mpirun (or one process): everything here, MPI never loaded
  kWriter,  ///< rank 0 of several: reads, calculates, writes, and hands out shares of work
  kHelper,  ///< another rank: computes the shares rank 0 hands out, reads and writes nothing
};

/// The vectors [first, last) that rank `rank` of `ranks` computes: consecutive ones, spread as
/// evenly as they divide over the ranks from `first_rank` on; none for a rank below it.
std::pair<std::int32_t, std::int32_t> kpm_vector_share(std::int32_t rank, std::int32_t ranks,
                                                       std::int32_t first_rank,
                                                       std::int32_t vectors);

/// Joins the other processes when mpirun started several (loading Open MPI then only) and
/// gives each of a machine's ranks its part of the cores; SparseError when MPI will not start.
RankRole join_ranks();

/// A helper rank's life: computes the shares rank 0 sends until it says stop, then leaves MPI;
/// returns the exit status rank 0 stops with, so that every rank ends alike.
int help_rank0();

/// Rank 0's end: tells the helpers to stop with `status`, leaves MPI, and returns `status`.
/// Without MPI it returns `status` alone.
int leave_ranks(int status);

/// Whether the work of a calculation is shared among ranks (rank 0 of several, ranks joined).
bool ranks_share_work();

/// Rank 0: sends `order` to the helpers and runs `call`, rank 0's own MUMPS call, while they make
/// theirs; in turn with the other calculations' work on the ranks.
void call_on_ranks(const MumpsOrder& order, const std::function<void()>& call);

/// Whether this thread has handed the helpers a density of states it has not yet taken: they are
/// busy, and its factorizations run on rank 0 alone.
bool ranks_busy_for_this_thread();

/// The random vectors' moments table of `problem` with the vectors shared among the ranks, each
/// rank taking consecutive ones; the table is the one a single process computes, bit for bit.
/// Rank 0 only; SparseError when a rank failed.
std::vector<double> shared_kpm_table(const KpmProblem& problem);

/// The random vectors' moments table of a problem, handed to the helper ranks at once and taken
/// later, rank 0 holding the ranks' turn in between: rank 0 goes on with other work meanwhile.
class SharedKpmTable {
 public:
  /// Sends `problem` to the helpers, which begin their shares; with `rank0_busy` they share all
  /// the vectors, else rank 0 computes a share of its own when the table is taken. The matrix
  /// must outlive this. Rank 0 of several only.
  SharedKpmTable(const KpmProblem& problem, bool rank0_busy);
  /// Completes the exchange the helpers wait for when the table was never taken.
  ~SharedKpmTable();
  SharedKpmTable(const SharedKpmTable&) = delete;
  SharedKpmTable& operator=(const SharedKpmTable&) = delete;

  /// The table, once: the one a single process computes, bit for bit; SparseError when a rank
  /// failed.
  std::vector<double> take();

 private:
  KpmProblem problem_;
  std::unique_lock<std::mutex> turn_;
  std::int32_t first_rank_ = 0;
  bool taken_ = false;
};

}  // namespace tavolen
