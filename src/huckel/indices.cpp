#include "huckel/indices.h"

#include <algorithm>
#include <array>

namespace tavolen {

void BONDORDERS(const LevelTable& table, std::int32_t n, SquareMatrix& BondOrder) {
  const auto& e = table.entries;
  std::array<double, MaxAtoms + 1> sums{};
  for (std::int32_t i = 1; i <= n; ++i) {
    // Orbitals outermost, so the sums of one row run side by side; each p_ij still adds its
    // terms in orbital order, exactly as a sum per pair would.
    std::fill(sums.begin(), sums.end(), 0.0);
    for (std::int32_t k = 1; k <= n; ++k) {
      if (!(e[k].Occupation > 0.0)) continue;
      const double weighted = e[k].Coef[i];
      for (std::int32_t j = i; j <= n; ++j) {
        sums[j] = sums[j] + weighted * e[k].Coef[j] * e[k].Occupation;
      }
    }
    for (std::int32_t j = i; j <= n; ++j) {
      const double s = sums[j] <= 0.0 ? 0.0 : sums[j];
      BondOrder(i, j) = s;
      BondOrder(j, i) = s;
    }
  }
}

void FREEVALENCES(const SquareMatrix& HuckelMatrix, const SquareMatrix& BondOrder, std::int32_t n,
                  std::vector<double>& FreeValence) {
  for (std::int32_t i = 1; i <= n; ++i) {
    double f = FreeValenceMax;
    for (std::int32_t j = 1; j <= n; ++j) {
      if (j == i) continue;
      if (HuckelMatrix(i, j) > 0.0 || HuckelMatrix(j, i) > 0.0) f = f - BondOrder(i, j);
    }
    FreeValence[static_cast<std::size_t>(i - 1)] = f;
  }
}

void SELFPOLAR(const LevelTable& table, std::int32_t n, std::int32_t Homo, std::int32_t Lumo,
               std::vector<double>& SelfPolarizability) {
  const auto& e = table.entries;
  for (std::int32_t i = 1; i <= n; ++i) {
    double p = 0.0;
    for (std::int32_t j = 1; j <= Homo; ++j) {
      for (std::int32_t k = Lumo; k <= n; ++k) {
        const double term = e[k].Coef[i] / (e[k].Energy - e[j].Energy) * e[k].Coef[i] *
                            e[j].Coef[i] * e[j].Coef[i] * 4.0;
        p += term;
      }
    }
    SelfPolarizability[static_cast<std::size_t>(i - 1)] = p;
  }
}

}  // namespace tavolen
