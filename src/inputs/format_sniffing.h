#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "inputs/input_kind.h"

namespace tavolen {

/// How much of a file's beginning `sniffed_kind` is given.
inline constexpr std::size_t kSniffedBytes = std::size_t{64} << 10;

/// The kind of an input whose name does not tell, from its first bytes: `%%MatrixMarket` on the
/// first line, an SD file's `$$$$`, a molfile's counts line (V2000 or V3000 on line 4), an XYZ
/// frame (a count, a comment, an element and three coordinates), a classic input file (a quoted
/// title, or a title over the atom and electron counts), or lines that each start with a SMILES.
/// Nothing when none of them fits. `many_records` says whether the kind holds several molecules.
std::optional<InputKind> sniffed_kind(std::string_view head, bool& many_records);

}  // namespace tavolen
