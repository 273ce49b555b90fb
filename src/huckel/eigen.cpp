#include "huckel/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "huckel/library_message.h"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* w, double* work, const int* lwork, int* info);

extern "C" void ilaver_(int* major, int* minor, int* patch);

// LAPACK's own error handler is Fortran: it would bring the whole Fortran I/O run time into the
// program, with its start-up and exit work on every run, for a report no run can trigger (every
// argument the program passes is valid). An illegal argument is a programming error here.
extern "C" [[noreturn]] void xerbla_(const char* routine, const int* argument,
                                     std::size_t routine_length) {
  std::fprintf(stderr, " ** On entry to %.*s parameter number %d had an illegal value\n",
               static_cast<int>(routine_length), routine, *argument);
  std::abort();
}

namespace tavolen {
namespace {

constexpr std::string_view kDevcsf = "DEVCSF";
constexpr std::string_view kDepisf = "DEPISF";

void report(LibraryMessages& messages, MessageType type, int code, std::string_view operation,
            std::string text, std::optional<double> value = std::nullopt) {
  messages.push_back({type, code, operation, std::move(text), value});
}

void report_bad_order(LibraryMessages& messages, std::string_view operation, std::int32_t n) {
  report(
      messages, MessageType::kTerminal, 1, operation,
      "The argument N = " + std::to_string(n) + ".  The order of the matrix must be at least 1.");
}

void report_no_storage(LibraryMessages& messages, std::string_view operation, std::int32_t n) {
  report(messages, MessageType::kTerminal, 2, operation,
         "The required storage cannot be allocated.  The specified N may be too large, where N = " +
             std::to_string(n) + ".");
}

double* column(double* matrix, std::int32_t ld, std::int32_t k) {
  return matrix + static_cast<std::size_t>(k) * ld;
}

bool all_zero(const double* a, std::int32_t n, std::int32_t lda) {
  for (std::int32_t j = 0; j < n; ++j) {
    for (std::int32_t i = 0; i < n; ++i) {
      if (a[static_cast<std::size_t>(j) * lda + i] != 0.0) return false;
    }
  }
  return true;
}

// LAPACK hands the pairs back ascending; the library's own order is by decreasing magnitude.
void order_by_magnitude(double* eval, double* evec, std::int32_t n, std::int32_t ld,
                        std::vector<double>& scratch) {
  std::vector<std::int32_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [eval](std::int32_t x, std::int32_t y) {
    return std::fabs(eval[x]) > std::fabs(eval[y]);
  });
  scratch.assign(evec, evec + static_cast<std::size_t>(ld) * n);
  const std::vector<double> values(eval, eval + n);
  for (std::int32_t k = 0; k < n; ++k) {
    eval[k] = values[static_cast<std::size_t>(order[k])];
    std::copy_n(scratch.data() + static_cast<std::size_t>(order[k]) * ld, n, column(evec, ld, k));
  }
}

// Eigenvectors whose residuals are formed together.
constexpr std::size_t kBlock = 4;

// products[b * order + i] = sum over k, in ascending order, of full(i, k) × v[b][k]: the sums a
// dot product per component gives, bit for bit, formed a column of the matrix at a time for all
// components and four vectors, so that the independent sums overlap instead of each add waiting
// for the one before.
void multiply_block(const double* full, std::size_t order, const double* const* v,
                    double* products) {
  std::fill(products, products + kBlock * order, 0.0);
  double* p0 = products;
  double* p1 = p0 + order;
  double* p2 = p1 + order;
  double* p3 = p2 + order;
  for (std::size_t k = 0; k < order; ++k) {
    const double* column = full + k * order;
    const double x0 = v[0][k];
    const double x1 = v[1][k];
    const double x2 = v[2][k];
    const double x3 = v[3][k];
    for (std::size_t i = 0; i < order; ++i) {
      const double entry = column[i];
      p0[i] += entry * x0;
      p1[i] += entry * x1;
      p2[i] += entry * x2;
      p3[i] += entry * x3;
    }
  }
}

}  // namespace

bool sign_rule_flips(const double* v, std::int32_t n) {
  std::int32_t largest = 0;
  for (std::int32_t i = 1; i < n; ++i) {
    if (std::fabs(v[i]) > std::fabs(v[largest])) largest = i;
  }
  return v[largest] < 0.0;
}

void apply_sign_rule(double* evec, std::int32_t n, std::int32_t ld) {
  for (std::int32_t k = 0; k < n; ++k) {
    double* v = column(evec, ld, k);
    if (sign_rule_flips(v, n)) {
      for (std::int32_t i = 0; i < n; ++i)
        v[i] = -v[i];
    }
  }
}

bool DEVCSF(std::int32_t n, const double* a, std::int32_t lda, double* eval, double* evec,
            std::int32_t ldevec, LibraryMessages& messages) {
  if (n < 1) {
    report_bad_order(messages, kDevcsf, n);
    return false;
  }
  for (std::int32_t j = 0; j < n; ++j) {
    std::copy_n(a + static_cast<std::size_t>(j) * lda, n, column(evec, ldevec, j));
  }
  if (all_zero(a, n, lda)) {
    // Nothing to rotate: the atoms' own unit vectors, in atom order.
    for (std::int32_t j = 0; j < n; ++j) {
      eval[j] = 0.0;
      std::fill_n(column(evec, ldevec, j), n, 0.0);
      column(evec, ldevec, j)[j] = 1.0;
    }
    return true;
  }

  std::vector<double> work;
  int info = 0;
  try {
    const int order = n;
    const int ld = ldevec;
    int query = -1;
    double optimal = 0.0;
    dsyev_("V", "U", &order, evec, &ld, eval, &optimal, &query, &info);
    const int lwork = std::max(3 * order, static_cast<int>(optimal));
    // Large enough to serve as the scratch copy of the vectors afterwards as well.
    work.resize(std::max(static_cast<std::size_t>(lwork),
                         static_cast<std::size_t>(ld) * static_cast<std::size_t>(order)));
    dsyev_("V", "U", &order, evec, &ld, eval, work.data(), &lwork, &info);
  } catch (const std::bad_alloc&) {
    report_no_storage(messages, kDevcsf, n);
    return false;
  }
  apply_sign_rule(evec, n, ldevec);
  order_by_magnitude(eval, evec, n, ldevec, work);
  if (info > 0) {
    report(messages, MessageType::kWarning, 1, kDevcsf,
           "The iteration for the eigenvalue failed  to converge in 100 iterations before"
           "               deflating");
  }
  return true;
}

double DEPISF(std::int32_t n, std::int32_t neval, const double* a, std::int32_t lda,
              const double* eval, const double* evec, std::int32_t ldevec,
              LibraryMessages& messages) {
  if (n < 1) {
    report_bad_order(messages, kDepisf, n);
    return 0.0;
  }
  const auto order = static_cast<std::size_t>(n);
  // The whole matrix, each entry below the diagonal taken from its mirror image above, so that
  // every product below runs along contiguous columns. As it is symmetric, its column i is also
  // row i.
  std::vector<double> full(order * order);
  for (std::size_t k = 0; k < order; ++k) {
    for (std::size_t i = 0; i < order; ++i) {
      full[k * order + i] = i <= k ? a[k * static_cast<std::size_t>(lda) + i]
                                   : a[i * static_cast<std::size_t>(lda) + k];
    }
  }
  double norm = 0.0;
  for (std::size_t i = 0; i < order; ++i) {
    const double* row = full.data() + i * order;
    double row_sum = 0.0;
    for (std::size_t k = 0; k < order; ++k)
      row_sum += std::fabs(row[k]);
    if (i == 0 || row_sum > norm) norm = row_sum;
  }
  constexpr double kLargest = std::numeric_limits<double>::max();
  if (norm == 0.0) {
    report(messages, MessageType::kWarning, 3, kDepisf, "The argument matrix A is zero.");
    return kLargest;
  }

  // A × v for several eigenvectors at once (multiply_block).
  std::vector<double> products(kBlock * order);
  const auto pairs = static_cast<std::size_t>(std::max(neval, 0));
  double index = 0.0;
  for (std::size_t first = 0; first < pairs; first += kBlock) {
    const std::size_t count = std::min(kBlock, pairs - first);
    const double* v[kBlock];
    for (std::size_t b = 0; b < kBlock; ++b)
      v[b] = evec + (first + std::min(b, count - 1)) * static_cast<std::size_t>(ldevec);
    multiply_block(full.data(), order, v, products.data());
    for (std::size_t b = 0; b < count; ++b) {
      const std::size_t j = first + b;
      const double* vector = v[b];
      const double* product = products.data() + b * order;
      double residual = 0.0;
      double length = 0.0;
      for (std::size_t i = 0; i < order; ++i) {
        residual += std::fabs(product[i] - eval[j] * vector[i]);
        length += std::fabs(vector[i]);
      }
      if (length == 0.0) {
        report(messages, MessageType::kWarning, 2, kDepisf,
               "Eigenvector number " + std::to_string(j + 1) + " is zero.");
        return kLargest;
      }
      const double scale = static_cast<double>(n) * length * kMachineEpsilon * norm;
      const double rho = residual / scale * 0.1;
      if (rho > index) index = rho;
    }
  }
  if (index > 100.0) {
    report(messages, MessageType::kWarning, 1, kDepisf,
           "The performance index = " + std::string(kRealPlaceholder) +
               ".  A value greater than 100 is considered poor.",
           index);
  }
  return index;
}

void SORTEIGEN(double* eval, double* evec, std::int32_t n, std::int32_t ld) {
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    std::int32_t k = i;
    double m = eval[i];
    for (std::int32_t j = i + 1; j < n; ++j) {
      if (eval[j] >= m) {
        m = eval[j];
        k = j;
      }
    }
    if (k != i) {
      std::swap(eval[i], eval[k]);
      std::swap_ranges(column(evec, ld, i), column(evec, ld, i) + n, column(evec, ld, k));
    }
  }
}

std::string lapack_version() {
  int major = 0;
  int minor = 0;
  int patch = 0;
  ilaver_(&major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace tavolen
