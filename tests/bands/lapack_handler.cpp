#include <cstddef>
#include <cstdio>
#include <cstdlib>

// The programs take LAPACK's error handler from huckel's eigen-decomposition; these tests link
// none of it, and an illegal argument is a programming error here as there.
extern "C" [[noreturn]] void xerbla_(const char* routine, const int* argument,
                                     std::size_t routine_length) {
  std::fprintf(stderr, " ** On entry to %.*s parameter number %d had an illegal value\n",
               static_cast<int>(routine_length), routine, *argument);
  std::abort();
}
