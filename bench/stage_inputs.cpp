/*
 * Builds matched pairs of a symmetric matrix and the input file text that spells it: random_input
 * and ring_input fill the matrix, then pass it with an electron count to with_text, which formats
 * the text and moves both into the result.
 */
#include "stage_inputs.h"

#include <cstdio>
#include <random>

namespace tavolen::bench {
namespace {

BenchInput with_text(SquareMatrix matrix, std::int32_t electrons, const char* title) {
  const int n = matrix.order;
  std::string text = std::string("'") + title + "'\n" + std::to_string(n) + "\n" +
                     std::to_string(electrons) + "\n";
  char number[32];
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // Three decimals lose nothing here because the entries are whole thousandths, 0 or 1; a
      // finer entry would make text and matrix differ.
      std::snprintf(number, sizeof number, " %7.3f", matrix(i, j));
      text += number;
    }
    text += '\n';
  }
  text += "0\n";
  return {std::move(matrix), electrons, std::move(text)};
}

}  // namespace

BenchInput random_input(int n) {
  std::mt19937_64 generator(static_cast<std::uint64_t>(n) * 7919u + 1965u);
  std::uniform_int_distribution<int> thousandths(-1000, 1000);
  SquareMatrix matrix(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j)
      matrix(i, j) = matrix(j, i) = thousandths(generator) / 1000.0;
  }
  // A closed shell: random spectra have no degenerate levels, so every orbital above half is
  // empty.
  return with_text(std::move(matrix), n - n % 2, "Aleatoria");
}

BenchInput ring_input(int n) {
  SquareMatrix matrix(n);
  for (int i = 1; i <= n; ++i) {
    // Closes the ring: with n = 50, i = 49 gives j = 50 and i = 50 gives j = 1.
    const int j = i % n + 1;
    matrix(i, j) = matrix(j, i) = 1.0;
  }
  return with_text(std::move(matrix), n, "Polieno ciclico");
}

}  // namespace tavolen::bench
