/*
 * Turns the eigenvectors and the occupations of a filled level table into bond orders and two
 * indices for each atom. FREEVALENCES subtracts what BONDORDERS stored, so the bond orders must be
 * formed first, while SELFPOLAR needs only the table and the eigenvectors. Matrices and table
 * entries count from 1, the result vectors from 0, and the caller sizes the results.
 */
#include "huckel/indices.h"

#include <algorithm>
#include <vector>

namespace tavolen {

void BONDORDERS(const LevelTable& table, const SquareMatrix& Eigenvectors, std::int32_t n,
                SquareMatrix& BondOrder) {
  const auto& e = table.entries;
  const SquareMatrix& c = Eigenvectors;
  std::vector<double> sums(static_cast<std::size_t>(n > 0 ? n : 0) + 1, 0.0);
  for (std::int32_t i = 1; i <= n; ++i) {
    // Orbitals outermost, so the sums of one row run side by side; each p_ij still adds its
    // terms in orbital order, exactly as a sum per pair would.
    std::fill(sums.begin(), sums.end(), 0.0);
    for (std::int32_t k = 1; k <= n; ++k) {
      if (!(e[k].Occupation > 0.0)) continue;
      const double weighted = c(i, k);
      const double occupation = e[k].Occupation;
      // Only j >= i is summed; the store below mirrors each value, so the result is exactly
      // symmetric.
      for (std::int32_t j = i; j <= n; ++j) {
        sums[j] = sums[j] + weighted * c(j, k) * occupation;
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
    double f = kFreeValenceMax;
    for (std::int32_t j = 1; j <= n; ++j) {
      if (j == i) continue;
      // A bond counts once even when both entries are positive: bond orders 0.5 and 0.5 leave
      // about 0.732.
      if (HuckelMatrix(i, j) > 0.0 || HuckelMatrix(j, i) > 0.0) f = f - BondOrder(i, j);
    }
    FreeValence[static_cast<std::size_t>(i - 1)] = f;
  }
}

void SELFPOLAR(const LevelTable& table, const SquareMatrix& Eigenvectors, std::int32_t n,
               std::int32_t Homo, std::int32_t Lumo, std::vector<double>& SelfPolarizability) {
  const auto& e = table.entries;
  const SquareMatrix& c = Eigenvectors;
  for (std::int32_t i = 1; i <= n; ++i) {
    double p = 0.0;
    for (std::int32_t j = 1; j <= Homo; ++j) {
      // Homo must lie below Lumo, or an orbital could pair with itself and divide by zero. With
      // energies 1 and -1 and both squared coefficients 0.5, the term is 4 * 0.25 / -2 = -0.5.
      for (std::int32_t k = Lumo; k <= n; ++k) {
        const double term =
            c(i, k) / (e[k].Energy - e[j].Energy) * c(i, k) * c(i, j) * c(i, j) * 4.0;
        p += term;
      }
    }
    SelfPolarizability[static_cast<std::size_t>(i - 1)] = p;
  }
}

}  // namespace tavolen
