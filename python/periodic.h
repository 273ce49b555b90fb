#pragma once

#include <optional>
#include <string>

#include "compute/model_changes.h"
#include "structure/params.h"

namespace tavolen::python {

/// What a periodic calculation of Python's is asked for.
struct BandQuery {
  std::optional<int> path_steps;  ///< bands=N (True: the default); none: no band path
  std::string kpath;              ///< kpath=, as --kpath takes it
  std::optional<int> mesh;        ///< kmesh=
};

/// The JSON document of a periodic cell's bands: `xyz` an extended XYZ file's text (an ASE Atoms'
/// or a file's), else `text` a SMILES repeat unit with two [*] ends; the set's h and k for its
/// heteroatoms (an .xyz cell's only when `named`), `electrons` or `changes.charge` a cell.
/// Throws pybind11's ValueError with the place and the reason of a refused cell.
std::string periodic_calc(const std::string& text, bool xyz, const std::string& name,
                          const ParameterSet& params, bool named, std::optional<int> electrons,
                          const ModelChanges& changes, const BandQuery& query);

}  // namespace tavolen::python
