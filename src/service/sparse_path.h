#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pictures/orbital_raster.h"
#include "service/document.h"
#include "service/process.h"
#include "sparse/frontier.h"
#include "sparse/kpm.h"
#include "sparse/matrix.h"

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

/// The sparse path's results of one molecule.
struct SparseCalculation {
  SparseInput input;
  std::int64_t bonds = 0;  ///< nonzero pairs off the diagonal
  FrontierWindow window;
  std::optional<DensityOfStates> dos;    ///< with --dos
  std::optional<EnergyEstimate> energy;  ///< the pi energy from the moments, with --dos
  bool coefficients = false;             ///< the window's coefficients are written
};

/// Whether a .mtx or .xyz file.
bool is_sparse_kind(InputKind kind);

/// Whether the molecule goes on the sparse path: the run asked for it (--frontier, --dos), or the
/// .mtx or .xyz file's own count of rows or atoms (hydrogens included) passes --max-atoms. (A
/// structure's pi atoms are counted once it is read: its dense model's PastDenseLimit sends it on.)
bool takes_sparse_path(const MoleculeJob& job, const CalcSettings& settings);

/// Reads a molecule for the sparse path: a structure of any size from its atoms and bonds, a
/// classic file through its dense model (so within --max-atoms). Throws StructureError or
/// SparseError with the place and the reason.
SparseInput sparse_input_of(const MoleculeJob& job, const CalcSettings& settings);

/// The dense model of a small .mtx or .xyz file, for the calculation every other input has;
/// refused past --max-atoms.
HuckelModel dense_model_of(const MoleculeJob& job, const CalcSettings& settings);

/// The frontier window (and with --dos the density of states and the pi energy's estimate) of a
/// molecule read for the sparse path, `electrons` replacing its own count when given.
SparseCalculation calculate_sparse(SparseInput input, const CalcSettings& settings);

/// Appends the JSON document of a sparse calculation (one line, no line end).
void append_sparse_json(std::string& out, const MoleculeOrigin& origin,
                        const SparseCalculation& calculation);

/// Appends the readable summary of a sparse calculation.
void append_sparse_summary(std::string& out, const MoleculeOrigin& origin,
                           const SparseCalculation& calculation);

/// The pictures of a sparse calculation: the density of states (dos.svg) when it has one, the
/// HOMO and the LUMO over the atoms (homo.png, lumo.png) when their places are known.
MoleculePictures sparse_pictures(const MoleculeOrigin& origin,
                                 const SparseCalculation& calculation);

}  // namespace tavolen
