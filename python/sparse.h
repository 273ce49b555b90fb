#pragma once

#include <optional>
#include <string>

#include "compute/model_changes.h"

namespace tavolen::python {

/// What of the density of states a sparse calculation is asked for: any of them asks for it.
struct SparseDos {
  std::optional<int> moments;       ///< Chebyshev moments
  std::optional<int> vectors;       ///< random vectors
  std::optional<double> tolerance;  ///< the pi energy's bound wanted, in beta
};

/// The JSON document of the sparse calculation of a matrix given as Matrix Market text: its
/// frontier window of at least `frontier` orbitals and, when `dos` asks for anything, its density
/// of states; `electrons` replaces the row count, or `changes.charge` takes from it (twists and
/// omega are refused: they need the dense model). Throws pybind11's ValueError for a matrix the
/// sparse path refuses, with the line and the reason.
std::string sparse_calc(const std::string& matrix_market, std::optional<int> electrons,
                        int frontier, const SparseDos& dos, bool coefficients,
                        const ModelChanges& changes);

}  // namespace tavolen::python
