#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compute/settings.h"
#include "inputs/sources.h"
#include "pictures/orbital_raster.h"
#include "sparse/matrix.h"
#include "structure/model.h"
#include "textio/message.h"

namespace tavolen {

/// A molecule read for the sparse path: its matrix in units of beta, without a dense copy.
struct SparseInput {
  std::string title;
  std::string params;  ///< the parameter set's name; empty for a matrix given as such
  SparseSymmetricMatrix matrix;
  std::int64_t electrons = 0;               ///< the molecule's own count
  std::vector<Message> warnings;            ///< every assumption its model made
  std::vector<pictures::PlanePoint> plane;  ///< the atoms' places for pictures; empty for none
};

/// Whether a .mtx or .xyz file.
bool is_sparse_kind(InputKind kind);

/// The size a .mtx file's size line or an .xyz file's first line declares, without reading on;
/// 0 when it declares none.
std::int64_t declared_order(const MoleculeJob& job);

/// The model's matrix from its atoms' h and its bonds' k, the values its dense matrix holds.
SparseSymmetricMatrix sparse_of(const HuckelModel& model);

/// Reads a .mtx or .xyz file; the model of an .xyz file with heteroatoms, typed and with the
/// set's h and k, goes into `typed` too when it is not null. Throws StructureError or
/// SparseError with the place and the reason.
SparseInput read_sparse_file(const MoleculeJob& job, const CalcSettings& settings,
                             HuckelModel* typed = nullptr);

/// The dense model of a small .mtx or .xyz file, for the calculation every other input has;
/// refused past --max-atoms.
HuckelModel dense_model_of(const MoleculeJob& job, const CalcSettings& settings);

}  // namespace tavolen
