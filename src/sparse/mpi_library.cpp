#include "sparse/mpi_library.h"

#include <dlfcn.h>
#include <mpi.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "sparse/matrix.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// Open MPI is loaded only when mpirun started the program: an ordinary run neither needs the
// library installed nor pays for its start-up. The header gives the functions' types; the
// predefined handles (MPI_COMM_WORLD, MPI_DOUBLE, ...) are the addresses of the library's own
// objects, looked up by the names Open MPI's header takes them from.
struct Mpi {
  decltype(&MPI_Init_thread) init_thread = nullptr;
  decltype(&MPI_Finalize) finalize = nullptr;
  decltype(&MPI_Abort) abort = nullptr;
  decltype(&MPI_Comm_rank) comm_rank = nullptr;
  decltype(&MPI_Comm_size) comm_size = nullptr;
  decltype(&MPI_Bcast) bcast = nullptr;
  decltype(&MPI_Ibcast) ibcast = nullptr;
  decltype(&MPI_Test) test = nullptr;
  decltype(&MPI_Ireduce) ireduce = nullptr;
  decltype(&MPI_Iallreduce) iallreduce = nullptr;
  decltype(&MPI_Comm_c2f) comm_c2f = nullptr;
  MPI_Comm world = nullptr;
  MPI_Comm self = nullptr;
  MPI_Datatype byte = nullptr;
  MPI_Datatype int32 = nullptr;
  MPI_Datatype real = nullptr;
  MPI_Op sum = nullptr;
  MPI_Op max = nullptr;
};

Mpi mpi;

// The library's name with its ABI version: Debian 12's Open MPI 4.
constexpr const char* kLibrary = "libmpi.so.40";
// One message at most this long: MPI counts in int.
constexpr std::size_t kLargestMessage = std::size_t{1} << 30;
// How long a waiting rank sleeps between looks at its message.
constexpr auto kIdleSleep = std::chrono::milliseconds(2);
// How long rank 0 waits for the others at an exchange: a few times what its own share of the
// work took since the last one, and never less than this. Past it a rank is taken for stopped
// or lost, and every rank ends.
constexpr auto kLeastPatience = std::chrono::seconds(20);
constexpr int kPatienceTimes = 4;

using Clock = std::chrono::steady_clock;
std::int32_t this_rank = 0;
Clock::time_point last_exchange = Clock::now();

std::int32_t environment_number(const char* name, std::int32_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  const std::string_view view(text);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  return error == std::errc() && end == view.data() + view.size() ? value : fallback;
}

template <typename T>
void find(void* library, const char* name, T& target) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) throw SparseError(std::string("no ") + name + " in " + kLibrary);
  if constexpr (std::is_pointer_v<T> && !std::is_function_v<std::remove_pointer_t<T>>) {
    target = static_cast<T>(symbol);
  } else {
    target = reinterpret_cast<T>(symbol);
  }
}

void load() {
  // Local: MUMPS's sequential build, loaded beside it, has an MPI_Init and MPI_Comm_rank of its
  // own that must stay its own (Open MPI's components link the library themselves).
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    throw SparseError(std::string("mpirun started tavolen, but Open MPI cannot be loaded "
                                  "(install libopenmpi3): ") +
                      ::dlerror());
  find(library, "MPI_Init_thread", mpi.init_thread);
  find(library, "MPI_Finalize", mpi.finalize);
  find(library, "MPI_Abort", mpi.abort);
  find(library, "MPI_Comm_rank", mpi.comm_rank);
  find(library, "MPI_Comm_size", mpi.comm_size);
  find(library, "MPI_Bcast", mpi.bcast);
  find(library, "MPI_Ibcast", mpi.ibcast);
  find(library, "MPI_Test", mpi.test);
  find(library, "MPI_Ireduce", mpi.ireduce);
  find(library, "MPI_Iallreduce", mpi.iallreduce);
  find(library, "MPI_Comm_c2f", mpi.comm_c2f);
  find(library, "ompi_mpi_comm_world", mpi.world);
  find(library, "ompi_mpi_comm_self", mpi.self);
  find(library, "ompi_mpi_byte", mpi.byte);
  find(library, "ompi_mpi_int", mpi.int32);
  find(library, "ompi_mpi_double", mpi.real);
  find(library, "ompi_mpi_op_sum", mpi.sum);
  find(library, "ompi_mpi_op_max", mpi.max);
}

void check(int code, const char* call) {
  if (code != MPI_SUCCESS)
    throw SparseError(std::string(call) + " failed (" + std::to_string(code) + ")");
}

// Waits for `request` with short sleeps between looks, leaving the cores to the ranks that work.
// Rank 0 waits for the others no longer than its patience; the others wait for rank 0 as long
// as it reads and writes.
void wait_idly(MPI_Request& request) {
  const Clock::time_point start = Clock::now();
  const Clock::duration patience =
      std::max<Clock::duration>(kLeastPatience, kPatienceTimes * (start - last_exchange));
  for (int finished = 0;;) {
    check(mpi.test(&request, &finished, MPI_STATUS_IGNORE), "MPI_Test");
    if (finished != 0) break;
    if (this_rank == 0 && Clock::now() - start > patience) {
      const auto waited = std::chrono::duration_cast<std::chrono::seconds>(patience).count();
      std::fprintf(stderr,
                   tr("tavolen: MPI rank 0 stops every rank: the others gave no answer in %s s\n"),
                   std::to_string(waited).c_str());
      abort_ranks(1);
    }
    std::this_thread::sleep_for(kIdleSleep);
  }
  last_exchange = Clock::now();
}

int part_of(std::size_t bytes) {
  return static_cast<int>(std::min(bytes, kLargestMessage));
}

}  // namespace

bool launched_by_mpi() {
  if (std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr)
    return environment_number("OMPI_COMM_WORLD_SIZE", 1) > 1;
  return std::getenv("PMIX_RANK") != nullptr;
}

std::int32_t launcher_rank() {
  return environment_number("OMPI_COMM_WORLD_RANK", environment_number("PMIX_RANK", 0));
}

RankPlace start_mpi() {
  load();
  int provided = 0;
  // Calls come from one thread at a time (the calculations that share work take turns), not
  // always from the main one.
  check(mpi.init_thread(nullptr, nullptr, MPI_THREAD_SERIALIZED, &provided), "MPI_Init_thread");
  if (provided < MPI_THREAD_SERIALIZED)
    throw SparseError("Open MPI does not allow calls from several threads in turn");
  RankPlace place;
  check(mpi.comm_rank(mpi.world, &place.rank), "MPI_Comm_rank");
  check(mpi.comm_size(mpi.world, &place.size), "MPI_Comm_size");
  this_rank = place.rank;
  last_exchange = Clock::now();
  place.local_size = std::max(1, environment_number("OMPI_COMM_WORLD_LOCAL_SIZE", 1));
  return place;
}

void stop_mpi() {
  if (mpi.finalize != nullptr) mpi.finalize();
}

void abort_ranks(std::int32_t status) {
  mpi.abort(mpi.world, status);
  std::_Exit(status);
}

void broadcast_bytes(void* data, std::size_t bytes) {
  // Non-blocking and waited for idly: a blocking broadcast spins a core on rank 0 while a rank
  // that is stopped never takes its part.
  broadcast_bytes_idly(data, bytes);
}

void send_to_ranks(const void* data, std::size_t bytes) {
  // The root's buffer of a broadcast is only read.
  broadcast_bytes(const_cast<void*>(data), bytes);
}

void broadcast_bytes_idly(void* data, std::size_t bytes) {
  auto* at = static_cast<char*>(data);
  for (std::size_t done = 0; done < bytes; done += kLargestMessage) {
    MPI_Request request = nullptr;
    check(mpi.ibcast(at + done, part_of(bytes - done), mpi.byte, 0, mpi.world, &request),
          "MPI_Ibcast");
    wait_idly(request);
  }
}

void sum_on_rank0(const double* values, double* sums, std::size_t count) {
  constexpr std::size_t kLargestPart = kLargestMessage / sizeof(double);
  for (std::size_t done = 0; done < count; done += kLargestPart) {
    const int part = static_cast<int>(std::min(count - done, kLargestPart));
    MPI_Request request = nullptr;
    check(mpi.ireduce(values + done, sums == nullptr ? nullptr : sums + done, part, mpi.real,
                      mpi.sum, 0, mpi.world, &request),
          "MPI_Ireduce");
    wait_idly(request);
  }
}

std::int32_t world_for_fortran() {
  return mpi.comm_c2f(mpi.world);
}

std::int32_t self_for_fortran() {
  return mpi.comm_c2f(mpi.self);
}

std::int32_t largest_over_ranks(std::int32_t value) {
  int largest = value;
  MPI_Request request = nullptr;
  check(mpi.iallreduce(&value, &largest, 1, mpi.int32, mpi.max, mpi.world, &request),
        "MPI_Iallreduce");
  wait_idly(request);
  return largest;
}

}  // namespace tavolen
