#pragma once

#include <optional>
#include <string>

#include "compute/model_changes.h"

namespace tavolen::python {

/// The JSON document of the sparse calculation of a matrix given as Matrix Market text: its
/// frontier window of at least `frontier` orbitals and, with `dos_moments`, its density of
/// states; `electrons` replaces the row count, or `changes.charge` takes from it (twists and omega
/// are refused: they need the dense model). Throws pybind11's ValueError for a matrix the sparse
/// path refuses, with the line and the reason.
std::string sparse_calc(const std::string& matrix_market, std::optional<int> electrons,
                        int frontier, std::optional<int> dos_moments, bool coefficients,
                        const ModelChanges& changes);

}  // namespace tavolen::python
