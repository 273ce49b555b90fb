#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compute/modelling.h"
#include "compute/sparse_files.h"
#include "pictures/orbital_raster.h"
#include "sparse/frontier.h"
#include "sparse/kpm.h"
#include "sparse/matrix.h"

namespace tavolen {

/// The sparse path's results of one molecule.
struct SparseCalculation {
  SparseInput input;
  std::int64_t bonds = 0;  ///< nonzero pairs off the diagonal
  FrontierWindow window;
  std::optional<DensityOfStates> dos;    ///< with --dos
  std::optional<EnergyEstimate> energy;  ///< the pi energy from the moments, with --dos
  bool coefficients = false;             ///< the window's coefficients are written
};

/// Whether the molecule goes on the sparse path: the run asked for it (--frontier, --dos), or the
/// .mtx or .xyz file's own count of rows or atoms (hydrogens included) passes --max-atoms. (A
/// structure's pi atoms are counted once it is read: its dense model's PastDenseLimit sends it on.)
bool takes_sparse_path(const MoleculeJob& job, const CalcSettings& settings);

/// Reads a molecule for the sparse path: a structure of any size from its atoms and bonds, a
/// classic file through its dense model (so within --max-atoms). Throws StructureError or
/// SparseError with the place and the reason.
SparseInput sparse_input_of(const MoleculeJob& job, const CalcSettings& settings);

/// The frontier window (and with --dos the density of states and the pi energy's estimate) of a
/// molecule read for the sparse path, `electrons` replacing its own count when given.
SparseCalculation calculate_sparse(SparseInput input, const CalcSettings& settings);

}  // namespace tavolen
