/*
 * Prints a check that the eigenpairs satisfy H v = E v. The inputs go out first, then the product
 * H V, then that product divided component by component by V, so the ratios on a line should equal
 * the eigenvalue at its end. One work matrix holds the product and later the ratios, so the
 * product has to be printed before it is overwritten. Judging the agreement is left to the reader
 * of the window.
 */
#include "report/eigentest.h"

#include <cmath>
#include <string_view>

namespace tavolen {
namespace {

std::vector<Value> by_rows(const SquareMatrix& m, std::int32_t n) {
  std::vector<Value> values;
  values.reserve(m.values.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j)
      values.emplace_back(m(i, j));
  }
  return values;
}

std::vector<Value> by_columns(const SquareMatrix& m) {
  return std::vector<Value>(m.values.begin(), m.values.end());
}

SquareMatrix product(const SquareMatrix& H, const SquareMatrix& V, std::int32_t n) {
  SquareMatrix W(n);
  for (std::int32_t k = 1; k <= n; ++k) {
    for (std::int32_t i = 1; i <= n; ++i) {
      double sum = 0.0;
      for (std::int32_t l = 1; l <= n; ++l)
        sum += H(i, l) * V(l, k);
      W(i, k) = sum;
    }
  }
  return W;
}

void replace_by_ratios(SquareMatrix& W, const SquareMatrix& V) {
  // One flat index serves both matrices, so they must have the same size and storage order. A
  // product component of 1.0 over an eigenvector component of 0.5 becomes the ratio 2.0.
  for (std::size_t idx = 0; idx < W.values.size(); ++idx) {
    const double v = V.values[idx];
    W.values[idx] = std::fabs(v) > kNonZeroThreshold ? W.values[idx] / v : kZeroComponentMarker;
  }
}

}  // namespace

void EIGENTEST(Destination& window, const SquareMatrix& H, const SquareMatrix& V,
               const std::vector<double>& E, std::int32_t N) {
  FORMATWRITE(window, "(/1x,a)", {std::string_view("Eigenvector Test")});
  // N supplies the repeat count written as ^, so each record takes N values.
  FORMATWRITE(window, "(' Matriz de Huckel ',/,/,^(2X,F6.3))", by_rows(H, N), N);
  FREEWRITE(window);
  FREEWRITE(window);
  const std::vector<Value> eigenvalues(E.begin(), E.end());
  FORMATWRITE(window, "(2X,' Autovalores ',/,^(2X,F6.3))", eigenvalues, N);
  FORMATWRITE(window, "(/,2X,'Matriz de autovectores',/,^(2X,F6.3))", by_columns(V), N);
  FREEWRITE(window);
  FREEWRITE(window);

  SquareMatrix W = product(H, V, N);
  // The window speaks Windows-1252: 0xFC is the u with diaeresis of "Hückel".
  FORMATWRITE(window,
              "(/,2X,'Matriz H\xFC"
              "ckel x Matriz autovectores',/,^(2X,F6.3))",
              by_columns(W), N);
  replace_by_ratios(W, V);
  FORMATWRITE(window, "(/,2x,\" Los elementos de cada fila deben coincidir con el ultimo\"/)", {});
  // One slot more than the ratios: with N = 3, three ratios fill the repeated field and the fourth
  // value lands after 'Autovalor'.
  std::vector<Value> ratio_line(static_cast<std::size_t>(N) + 1);
  for (std::int32_t k = 1; k <= N; ++k) {
    for (std::int32_t i = 1; i <= N; ++i)
      ratio_line[i - 1] = W(i, k);
    // Matrix indices start at 1 and E at 0; eigenvalue k must belong to column k of V.
    ratio_line[N] = E[static_cast<std::size_t>(k - 1)];
    FORMATWRITE(window, "(/,2X,^(2X,F6.3),' Autovalor',(2X,F6.3))", ratio_line, N);
  }
  FORMATWRITE(window, "(\" Fin del test\",//)", {});
}

}  // namespace tavolen
