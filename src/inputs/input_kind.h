#pragma once

namespace tavolen {

/// What a piece of input is, as its file's extension or its first lines tell.
enum class InputKind {
  kSmiles,
  kMolBlock,
  kClassic,
  kMatrixMarket,  ///< .mtx: the Hückel matrix itself, sparse, in units of beta
  kXyz,           ///< .xyz: a carbon pi system's geometry, bonds found by distance
};

}  // namespace tavolen
