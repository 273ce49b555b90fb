/*
 * Checks the choice between an optimized linear algebra library loaded at run time and the
 * built-in reference routines. Routine pointers are compared to tell which set is in use.
 */
#include "linalg/openblas.h"

#include <gtest/gtest.h>

#include <string>

#include "linalg/routines.h"

namespace tavolen {
namespace {

TEST(LinearAlgebraLoader, FallsBackToTheReferenceRoutinesWithAWarning) {
  struct Case {
    const char* library;
    std::string warning;
  };
  const Case cases[] = {
      {"libtavolen-no-such-blas.so", "cannot load 'libtavolen-no-such-blas.so'"},
      {"libm.so.6", "libm.so.6 has no 'dsyevd_'"},
  };
  for (const Case& c : cases) {
    // The first name fails at loading; the second loads but lacks a needed symbol. Both must end
    // with the reference set.
    const LoadedLinearAlgebra loaded = load_linear_algebra(c.library);
    EXPECT_FALSE(loaded.optimized);
    // rfind with position 0 is a prefix test, so whatever follows in the message may vary.
    EXPECT_EQ(loaded.warning.rfind(c.warning, 0), 0u) << loaded.warning;
    EXPECT_EQ(loaded.routines.dsyevd, reference_linear_algebra().dsyevd);
    EXPECT_EQ(loaded.routines.dgemm, reference_linear_algebra().dgemm);
  }
}

TEST(LinearAlgebraLoader, OpenBlasRoutinesAreItsOwnWhenInstalled) {
  const LoadedLinearAlgebra& loaded = openblas_linear_algebra();
  // A machine without the library is no failure; the warning gives the reason for the skip.
  if (!loaded.optimized) GTEST_SKIP() << loaded.warning;
  EXPECT_NE(loaded.routines.dsyevd, reference_linear_algebra().dsyevd);
  EXPECT_NE(loaded.routines.dsyrk, reference_linear_algebra().dsyrk);
  EXPECT_EQ(loaded.routines.name.rfind("libopenblas.so.0", 0), 0u);
}

}  // namespace
}  // namespace tavolen
