#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compute/calculation.h"
#include "compute/modelling.h"
#include "huckel/matrix.h"
#include "inputs/sources.h"
#include "outputs/document.h"

namespace RDKit {
class ROMol;
}

namespace tavolen::python {

/// What kind of Python exception a refused source raises.
enum class ErrorKind { kNone, kValue, kFile, kType };

/// A source of one calculation, taken from its Python object while the GIL is held, so that the
/// calculation itself needs no Python object.
struct Source {
  enum class Kind { kSmiles, kFile, kMolecule, kMatrix, kRefused };
  Kind kind = Kind::kRefused;
  std::string text;  ///< the SMILES, or the file's name
  /// The molecule of an RDKit Mol: a copy of the Python object's, made under the GIL, or one
  /// read from its pickle.
  std::shared_ptr<const RDKit::ROMol> molecule;
  SquareMatrix matrix;  ///< a NumPy matrix, already checked square
  std::string error;    ///< why the object is no source (kRefused)
  ErrorKind error_kind = ErrorKind::kNone;
};

/// What the pictures need of a structure: how to read it again.
struct StructureText {
  InputKind kind = InputKind::kSmiles;
  std::string text;
};

/// One source's calculation, or why there is none.
struct Outcome {
  MoleculeOrigin origin;
  std::optional<Calculation> calculation;
  std::vector<double> occupations;         ///< electrons in each orbital, in the orbitals' order
  std::optional<StructureText> structure;  ///< a SMILES or molfile source
  std::shared_ptr<const RDKit::ROMol> molecule;  ///< an RDKit Mol source: a copy of its own
  std::string error;
  ErrorKind error_kind = ErrorKind::kNone;
  int error_number = 0;  ///< errno of a file that cannot be read
};

/// A message as Python shows it: the limits named by their keyword arguments.
std::string python_message(std::string message);

/// Calculates one source; never throws: a refusal is the outcome's error.
Outcome compute(const Source& source, const CalcSettings& settings);

}  // namespace tavolen::python
