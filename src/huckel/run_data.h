#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "huckel/library_message.h"
#include "huckel/matrix.h"

namespace tavolen {

/// Capacity of the level table: the largest molecule a run can take.
inline constexpr int kMaxAtoms = 50;
/// Length of the title and of the file names, blank padded.
inline constexpr std::size_t kNameLength = 72;

/// A 72-character blank-padded text (title or file name).
using FixedText = std::array<char, kNameLength>;

/// A fixed text holding `text` cut or blank-padded to 72 characters.
FixedText make_fixed_text(std::string_view text);
/// The text without its trailing blanks.
std::string_view trimmed_right(const FixedText& text);

/// One molecular orbital of the level table; its coefficients are column k of the eigenvectors.
struct OrbitalLevel {
  double Energy = 0.0;           ///< eigenvalue x, E = alfa + x beta
  std::int32_t LevelNumber = 1;  ///< level ("Tipo") the orbital belongs to
  std::int32_t Degeneracy = 1;   ///< orbitals in that level
  double Occupation = 0.0;       ///< electrons per orbital of the level
};

/// The orbitals in descending energy with their grouping into levels; indices from 1.
struct LevelTable {
  std::vector<OrbitalLevel> entries;  ///< entry k is orbital k; index 0 unused
  std::int32_t LevelCount = 0;
  std::vector<std::int32_t> LevelDegeneracy;  ///< size of level L at index L
  std::vector<std::int32_t> LevelElectrons;   ///< electrons placed in level L
};

/// Why a calculation was not carried to its end.
enum class CalculationStop {
  kNone,                 ///< every result is there
  kOverflowingRow,       ///< a row of the matrix sums past the largest double (overflowing_row)
  kDecompositionFailed,  ///< the decomposition ended with a TERMINAL message
  kNoOccupiedOrbital,    ///< the electrons leave no orbital occupied (levels, Homo, Lumo set)
  kNoEmptyOrbital,       ///< the electrons leave no orbital empty (levels, Homo, Lumo set)
  kNotFinite,  ///< the pi energy or an index the report prints overflowed (every result set)
};

/// One molecule as the classic input file gives it.
struct HuckelInput {
  FixedText Title = make_fixed_text("");
  std::int32_t NAtoms = 0;
  std::int32_t NPiel = 0;
  std::int32_t TestFlag = 0;
  SquareMatrix HuckelMatrix;
};

/// Everything the calculation gives for a matrix and an electron count.
struct HuckelResults {
  std::vector<double> Eigenvalues;  ///< descending
  SquareMatrix Eigenvectors;        ///< column k belongs to Eigenvalues[k - 1]
  double PerformanceIndex = 0.0;
  LevelTable Levels;
  std::int32_t Homo = 0;
  std::int32_t Lumo = 0;
  double PiEnergyBeta = 0.0;
  SquareMatrix BondOrder;  ///< diagonal: pi-electron density of each atom
  std::vector<double> FreeValence;
  std::vector<double> SelfPolarizability;
  SquareMatrix AtomAtomPolarizability;  ///< only when asked (CalculationOptions); else empty
  LibraryMessages Messages;             ///< what the math library reported, in order
  CalculationStop Stop = CalculationStop::kNone;
  std::int32_t OverflowingRow = 0;  ///< the row, for CalculationStop::kOverflowingRow
};

/// A molecule with the results of its calculation.
struct HuckelRun : HuckelInput, HuckelResults {};

}  // namespace tavolen
