#pragma once

#include <vector>

#include "huckel/matrix.h"

namespace tavolen {

/// The omega of Wheland and Mann unless another is given.
inline constexpr double kDefaultOmega = 1.4;
/// Self-consistency: the largest change of an h_r from one step to the next.
inline constexpr double kOmegaTolerance = 1e-10;
/// Steps after which a run that has not converged is given up.
inline constexpr int kOmegaMaxSteps = 1000;

/// Where the omega technique ended.
struct OmegaRun {
  bool converged = false;
  int iterations = 0;
  double w = kDefaultOmega;
  double last_change = 0.0;  ///< the largest change of an h_r in the last step
  SquareMatrix matrix;       ///< the last matrix, its diagonal the h_r
};

/// Pi-electron densities of `electrons` in the pi system of `matrix`, each level's electrons
/// spread evenly over its orbitals.
std::vector<double> pi_densities(const SquareMatrix& matrix, int electrons);

/// The omega technique: h_r = h_r0 + w (Z_r - q_r) iterated to self-consistency, each step
/// damped (the step shortened while the change grows, as plain iteration oscillates for many
/// molecules). `core_charges` are the Z_r in matrix order.
OmegaRun omega_technique(const SquareMatrix& matrix, int electrons,
                         const std::vector<int>& core_charges, double w);

}  // namespace tavolen
