#pragma once

#include <string>

#include "linalg/routines.h"

namespace tavolen {

/// The routines a large calculation runs on, and whether they are the optimized ones.
struct LoadedLinearAlgebra {
  LinearAlgebra routines;
  bool optimized = false;  ///< false: the reference routines stand in
  std::string warning;     ///< why the optimized library could not be used; empty when it is
  /// Stops the library's worker threads, when it has a way to (OpenBLAS's
  /// blas_thread_shutdown_); its next call starts them again.
  int (*stop_threads)() = nullptr;
  /// Sets how many threads the library computes on (openblas_set_num_threads), when it can.
  void (*set_threads)(int) = nullptr;
};

/// The routines of the shared library `library` (a name the dynamic loader searches for, or a
/// path), opened with its symbols kept to itself and never closed; the reference routines with
/// a warning when it cannot be opened or lacks one of them.
LoadedLinearAlgebra load_linear_algebra(const char* library);

/// OpenBLAS (libopenblas.so.0), loaded once with its symbols kept to itself so that the
/// reference DSYEV the classic calculation is linked with stays the one it calls. When it
/// cannot be loaded, the reference routines with a warning that says why.
const LoadedLinearAlgebra& openblas_linear_algebra();

/// Lets OpenBLAS's worker threads go once a process has no more linear algebra to do for a
/// while: after each call they spin for a tenth of a second or so, taking every core from
/// whatever the process does next (a large molecule's JSON is written on every core). Nothing
/// when OpenBLAS was never loaded. Only for a process with no BLAS call running on another
/// thread meanwhile.
void release_openblas_threads();

/// OpenBLAS's own description ("OpenBLAS 0.3.21 DYNAMIC_ARCH ..."), loading it as a large
/// calculation would; empty when it cannot be loaded.
std::string openblas_config();

/// The thread count of the OpenBLAS that another library loaded as its BLAS (MUMPS's), found
/// without loading it: both routines null when the process has none loaded.
struct BlasThreadRoutines {
  int (*get)() = nullptr;
  void (*set)(int) = nullptr;
};
const BlasThreadRoutines& loaded_blas_threads();

/// Caps the threads OpenBLAS runs at `threads` (at least 1): before it is loaded, so that it
/// starts no more than that, and on the loaded library. Only before other threads run, as it
/// sets the process's environment (OPENBLAS_NUM_THREADS) for the library's start.
void limit_openblas_threads(int threads);

}  // namespace tavolen
