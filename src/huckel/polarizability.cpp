#include "huckel/polarizability.h"

#include <cstddef>
#include <vector>

namespace tavolen {

SquareMatrix atom_atom_polarizabilities(const HuckelResults& results) {
  const SquareMatrix& c = results.Eigenvectors;
  const std::int32_t n = c.order;
  const auto& e = results.Levels.entries;
  SquareMatrix pi(n);
  std::vector<double> products(static_cast<std::size_t>(n > 0 ? n : 0));
  for (std::int32_t j = 1; j <= results.Homo; ++j) {
    for (std::int32_t k = results.Lumo; k <= n; ++k) {
      const double weight =
          4.0 / (e[static_cast<std::size_t>(k)].Energy - e[static_cast<std::size_t>(j)].Energy);
      for (std::int32_t r = 1; r <= n; ++r)
        products[static_cast<std::size_t>(r - 1)] = c(r, j) * c(r, k);
      for (std::int32_t s = 1; s <= n; ++s) {
        const double scaled = weight * products[static_cast<std::size_t>(s - 1)];
        for (std::int32_t r = 1; r <= n; ++r)
          pi(r, s) += scaled * products[static_cast<std::size_t>(r - 1)];
      }
    }
  }
  return pi;
}

}  // namespace tavolen
