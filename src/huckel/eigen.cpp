#include "huckel/eigen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "huckel/library_message.h"

extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* w, double* work, const int* lwork, int* info);

namespace tavolen {
namespace {

constexpr std::string_view kDevcsf = "DEVCSF";
constexpr std::string_view kDepisf = "DEPISF";

void report(Destination& window, MessageType type, int code, std::string_view operation,
            std::string text) {
  write_library_message(window, {type, code, operation, std::move(text)});
}

void report_bad_order(Destination& window, std::string_view operation, std::int32_t n) {
  report(
      window, MessageType::kTerminal, 1, operation,
      "The argument N = " + std::to_string(n) + ".  The order of the matrix must be at least 1.");
}

void report_no_storage(Destination& window, std::string_view operation, std::int32_t n) {
  report(window, MessageType::kTerminal, 2, operation,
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

}  // namespace

void apply_sign_rule(double* evec, std::int32_t n, std::int32_t ld) {
  for (std::int32_t k = 0; k < n; ++k) {
    double* v = column(evec, ld, k);
    std::int32_t largest = 0;
    for (std::int32_t i = 1; i < n; ++i) {
      if (std::fabs(v[i]) > std::fabs(v[largest])) largest = i;
    }
    if (v[largest] < 0.0) {
      for (std::int32_t i = 0; i < n; ++i)
        v[i] = -v[i];
    }
  }
}

bool DEVCSF(std::int32_t n, const double* a, std::int32_t lda, double* eval, double* evec,
            std::int32_t ldevec, Destination& window) {
  if (n < 1) {
    report_bad_order(window, kDevcsf, n);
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
    work.resize(static_cast<std::size_t>(lwork));
    dsyev_("V", "U", &order, evec, &ld, eval, work.data(), &lwork, &info);
  } catch (const std::bad_alloc&) {
    report_no_storage(window, kDevcsf, n);
    return false;
  }
  apply_sign_rule(evec, n, ldevec);
  order_by_magnitude(eval, evec, n, ldevec, work);
  if (info > 0) {
    report(window, MessageType::kWarning, 1, kDevcsf,
           "The iteration for the eigenvalue failed  to converge in 100 iterations before"
           "               deflating");
  }
  return true;
}

double DEPISF(std::int32_t n, std::int32_t neval, const double* a, std::int32_t lda,
              const double* eval, const double* evec, std::int32_t ldevec, Destination& window) {
  if (n < 1) {
    report_bad_order(window, kDepisf, n);
    return 0.0;
  }
  auto upper = [a, lda](std::int32_t i, std::int32_t k) {
    return i <= k ? a[static_cast<std::size_t>(k) * lda + i]
                  : a[static_cast<std::size_t>(i) * lda + k];
  };
  double norm = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    double row_sum = 0.0;
    for (std::int32_t k = 0; k < n; ++k)
      row_sum += std::fabs(upper(i, k));
    if (i == 0 || row_sum > norm) norm = row_sum;
  }
  constexpr double kLargest = std::numeric_limits<double>::max();
  if (norm == 0.0) {
    report(window, MessageType::kWarning, 3, kDepisf, "The argument matrix A is zero.");
    return kLargest;
  }

  double index = 0.0;
  for (std::int32_t j = 0; j < neval; ++j) {
    const double* v = evec + static_cast<std::size_t>(j) * ldevec;
    double residual = 0.0;
    double length = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
      double product = 0.0;
      for (std::int32_t k = 0; k < n; ++k)
        product += upper(i, k) * v[k];
      residual += std::fabs(product - eval[j] * v[i]);
      length += std::fabs(v[i]);
    }
    if (length == 0.0) {
      report(window, MessageType::kWarning, 2, kDepisf,
             "Eigenvector number " + std::to_string(j + 1) + " is zero.");
      return kLargest;
    }
    const double scale = static_cast<double>(n) * length * MachineEpsilon * norm;
    const double rho = residual / scale * 0.1;
    if (rho > index) index = rho;
  }
  if (index > 100.0) {
    report(window, MessageType::kWarning, 1, kDepisf,
           "The performance index = " + library_real_text(index) +
               ".  A value greater than 100 is considered poor.");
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

}  // namespace tavolen
