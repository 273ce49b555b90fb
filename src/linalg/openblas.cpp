#include "linalg/openblas.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>

namespace tavolen {
namespace {

constexpr const char* kLibrary = "libopenblas.so.0";

// Kept to itself (RTLD_LOCAL), so that no later lookup of the program finds OpenBLAS's LAPACK in
// place of the reference one it is linked with; its own calls still find its own routines, as
// the program exports none of its LAPACK. Not RTLD_DEEPBIND: that would bind OpenBLAS and its
// Fortran run time to the C library's malloc while the program allocates with another (jemalloc),
// and memory freed by the other allocator aborts the program at exit.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;

template <typename Routine>
bool find(void* library, const char* name, const char* symbol, Routine& routine,
          std::string& warning) {
  void* address = dlsym(library, symbol);
  if (address == nullptr) {
    warning = std::string(name) + " has no '" + symbol + "'";
    return false;
  }
  routine = reinterpret_cast<Routine>(address);
  return true;
}

}  // namespace

LoadedLinearAlgebra load_linear_algebra(const char* name) {
  LoadedLinearAlgebra loaded{reference_linear_algebra(), false, ""};
  // Own symbols first only when the process exports a LAPACK of its own that could stand in for
  // the library's: deep binding also gives the library's runtime (libgfortran) glibc's malloc
  // beside a program's jemalloc, and the two allocators then free each other's blocks at exit.
  const int flags =
      dlsym(RTLD_DEFAULT, "dsyevd_") != nullptr ? kOpenFlags : kOpenFlags & ~RTLD_DEEPBIND;
  void* library = dlopen(name, flags);
  if (library == nullptr) {
    const char* reason = dlerror();
    loaded.warning = std::string("cannot load '") + name +
                     "': " + (reason != nullptr ? reason : "unknown reason") +
                     "; the reference LAPACK stands in";
    return loaded;
  }
  LinearAlgebra routines;
  if (!find(library, name, "dsyevd_", routines.dsyevd, loaded.warning) ||
      !find(library, name, "dsyevr_", routines.dsyevr, loaded.warning) ||
      !find(library, name, "dsyrk_", routines.dsyrk, loaded.warning) ||
      !find(library, name, "dgemm_", routines.dgemm, loaded.warning) ||
      !find(library, name, "dsymm_", routines.dsymm, loaded.warning) ||
      !find(library, name, "zheevd_", routines.zheevd, loaded.warning)) {
    loaded.warning += "; the reference LAPACK stands in";
    dlclose(library);
    return loaded;
  }
  routines.name = name;
  loaded.stop_threads = reinterpret_cast<int (*)()>(dlsym(library, "blas_thread_shutdown_"));
  loaded.set_threads = reinterpret_cast<void (*)(int)>(dlsym(library, "openblas_set_num_threads"));
  using ConfigRoutine = char* (*)();
  if (void* config = dlsym(library, "openblas_get_config"); config != nullptr)
    routines.name += std::string(" (") + reinterpret_cast<ConfigRoutine>(config)() + ")";
  // The library stays loaded for the life of the process: the table points into it.
  loaded.routines = std::move(routines);
  loaded.optimized = true;
  return loaded;
}

namespace {
std::atomic<bool> openblas_loaded = false;
}  // namespace

const LoadedLinearAlgebra& openblas_linear_algebra() {
  static const LoadedLinearAlgebra loaded = [] {
    LoadedLinearAlgebra library = load_linear_algebra(kLibrary);
    openblas_loaded = true;
    return library;
  }();
  return loaded;
}

std::string openblas_config() {
  const LoadedLinearAlgebra& loaded = openblas_linear_algebra();
  if (!loaded.optimized) return {};
  // The name is "libopenblas.so.0 (CONFIG)" when the library describes itself.
  const std::string& name = loaded.routines.name;
  const std::size_t open = name.find(" (");
  if (open == std::string::npos || name.back() != ')') return {};
  return name.substr(open + 2, name.size() - open - 3);
}

const BlasThreadRoutines& loaded_blas_threads() {
  static const BlasThreadRoutines threads = [] {
    BlasThreadRoutines found;
    if (void* library = dlopen(kLibrary, RTLD_LAZY | RTLD_NOLOAD)) {
      found.get = reinterpret_cast<int (*)()>(dlsym(library, "openblas_get_num_threads"));
      found.set = reinterpret_cast<void (*)(int)>(dlsym(library, "openblas_set_num_threads"));
    }
    return found;
  }();
  return threads;
}

void limit_openblas_threads(int threads) {
  threads = std::max(1, threads);
  // OpenBLAS starts its threads as it is loaded, as many as this says (else one a core).
  ::setenv("OPENBLAS_NUM_THREADS", std::to_string(threads).c_str(), 1);
  if (!openblas_loaded) return;
  if (const LoadedLinearAlgebra& loaded = openblas_linear_algebra(); loaded.set_threads != nullptr)
    loaded.set_threads(threads);
}

void release_openblas_threads() {
  if (!openblas_loaded) return;
  if (const LoadedLinearAlgebra& loaded = openblas_linear_algebra(); loaded.stop_threads != nullptr)
    loaded.stop_threads();
}

}  // namespace tavolen
