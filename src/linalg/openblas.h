#pragma once

#include <string>

#include "linalg/routines.h"

namespace tavolen {

/// The routines a large calculation runs on, and whether they are the optimized ones.
struct LoadedLinearAlgebra {
  LinearAlgebra routines;
  bool optimized = false;  ///< false: the reference routines stand in
  std::string warning;     ///< why the optimized library could not be used; empty when it is
};

/// The routines of the shared library `library` (a name the dynamic loader searches for, or a
/// path), opened with its symbols kept to itself and never closed; the reference routines with
/// a warning when it cannot be opened or lacks one of them.
LoadedLinearAlgebra load_linear_algebra(const char* library);

/// OpenBLAS (libopenblas.so.0), loaded once with its symbols kept to itself so that the
/// reference DSYEV the classic calculation is linked with stays the one it calls. When it
/// cannot be loaded, the reference routines with a warning that says why.
const LoadedLinearAlgebra& openblas_linear_algebra();

}  // namespace tavolen
