/*
 * Moves the diagonal of a Hückel matrix step by step until it agrees with the pi densities that
 * the matrix itself yields. Each pass of omega_technique solves its working copy anew through
 * omega_change and pi_densities, then adds a fraction of the proposed change; the off-diagonal
 * elements stay as given.
 */
#include "analysis/omega.h"

#include <algorithm>
#include <cmath>

#include "analysis/filling.h"
#include "huckel/levels.h"

namespace tavolen {
namespace {

// Six halvings from 1 reach this floor, which keeps a damped run moving.
constexpr double kSmallestStep = 1.0 / 64.0;

// F(h) - h for the current matrix: the change the plain iteration would make.
std::vector<double> omega_change(const SquareMatrix& matrix, const std::vector<double>& h0,
                                 int electrons, const std::vector<int>& core_charges, double w) {
  const std::vector<double> q = pi_densities(matrix, electrons);
  std::vector<double> change(h0.size());
  for (std::size_t r = 0; r < h0.size(); ++r) {
    // Built on the starting h0, so corrections do not pile up over the passes: h0 = 0, w = 1.4,
    // charge 1 and q = 1.2 give -0.28 whatever the diagonal holds now.
    const double target = h0[r] + w * (static_cast<double>(core_charges[r]) - q[r]);
    change[r] = target - matrix(static_cast<int>(r) + 1, static_cast<int>(r) + 1);
  }
  return change;
}

double largest(const std::vector<double>& values) {
  double most = 0.0;
  for (double v : values)
    most = std::max(most, std::fabs(v));
  return most;
}

}  // namespace

std::vector<double> pi_densities(const SquareMatrix& matrix, int electrons) {
  std::vector<double> eigenvalues;
  SquareMatrix vectors;
  decompose_symmetric(matrix, eigenvalues, vectors);
  const int n = matrix.order;
  LevelTable levels;
  BUILDLEVELS(eigenvalues, n, levels);
  FILLLEVELS(electrons, n, levels);
  const std::vector<double> occupations = exact_occupations(levels, n);
  std::vector<double> q(static_cast<std::size_t>(n), 0.0);
  for (int k = 1; k <= n; ++k) {
    const double held = occupations[static_cast<std::size_t>(k) - 1];
    if (held == 0.0) continue;
    for (int r = 1; r <= n; ++r)
      q[static_cast<std::size_t>(r) - 1] += held * vectors(r, k) * vectors(r, k);
  }
  return q;
}

// `core_charges` needs an entry for each row of `matrix`, as it is indexed unchecked.
OmegaRun omega_technique(const SquareMatrix& matrix, int electrons,
                         const std::vector<int>& core_charges, double w) {
  OmegaRun run;
  run.w = w;
  run.matrix = matrix;
  const int n = matrix.order;
  std::vector<double> h0(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r)
    h0[static_cast<std::size_t>(r) - 1] = matrix(r, r);
  double step = 1.0;
  // Infinite, so that the first change never counts as growth and the first step is a full one.
  double previous = HUGE_VAL;
  while (run.iterations < kOmegaMaxSteps) {
    const std::vector<double> change = omega_change(run.matrix, h0, electrons, core_charges, w);
    const double size = largest(change);
    run.last_change = size;
    // Tested before the diagonal moves: a converged run returns the very matrix whose change was
    // measured.
    if (size < kOmegaTolerance) {
      run.converged = true;
      break;
    }
    // A change that grows means the plain iteration overshoots: shorter steps from here on.
    if (size > previous) step = std::max(kSmallestStep, step / 2.0);
    previous = size;
    for (int r = 1; r <= n; ++r)
      run.matrix(r, r) += step * change[static_cast<std::size_t>(r) - 1];
    ++run.iterations;
  }
  return run;
}

}  // namespace tavolen
