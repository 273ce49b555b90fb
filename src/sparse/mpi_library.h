#pragma once

#include <cstddef>
#include <cstdint>

namespace tavolen {

/// This process's place among the processes mpirun started.
struct RankPlace {
  std::int32_t rank = 0;        ///< 0 for the process that reads and writes
  std::int32_t size = 1;        ///< the processes in all
  std::int32_t local_size = 1;  ///< those on this machine, which share its cores
};

/// Whether an MPI launcher (Open MPI's mpirun, or a PMIx one) started this process as one of
/// several; read from the environment the launcher sets, without loading MPI.
bool launched_by_mpi();

/// The rank the launcher gave this process, from the environment (0 when it names none).
std::int32_t launcher_rank();

/// Loads Open MPI (libmpi.so.40) and joins the processes mpirun started; SparseError when the
/// library cannot be loaded or will not start.
RankPlace start_mpi();

/// Leaves MPI (every process calls it once, after its last exchange).
void stop_mpi();

/// Ends every rank at once with `status`: for a rank that can no longer follow rank 0.
[[noreturn]] void abort_ranks(std::int32_t status);

/// Sends `bytes` bytes at `data` from rank 0 to every rank (into `data` on the others).
void broadcast_bytes(void* data, std::size_t bytes);

/// Rank 0's side of broadcast_bytes, from data it only reads.
void send_to_ranks(const void* data, std::size_t bytes);

/// The same, waiting for rank 0 with short sleeps instead of a spinning core: a rank between
/// two pieces of work leaves the machine to rank 0.
void broadcast_bytes_idly(void* data, std::size_t bytes);

/// Adds every rank's `count` values at `values` into `sums` on rank 0, element by element, the
/// ranks that come early waiting idly.
void sum_on_rank0(const double* values, double* sums, std::size_t count);

/// MPI_COMM_WORLD as Fortran code sees it (MPI_Comm_c2f), for MUMPS's parallel build.
std::int32_t world_for_fortran();

/// MPI_COMM_SELF as Fortran code sees it: MUMPS's parallel build on this rank alone.
std::int32_t self_for_fortran();

/// The largest of every rank's `value`, on every rank, the ranks that come early waiting idly.
std::int32_t largest_over_ranks(std::int32_t value);

}  // namespace tavolen
