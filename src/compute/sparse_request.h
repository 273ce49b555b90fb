#pragma once

#include <cstdint>
#include <optional>

namespace tavolen {

/// The frontier window's orbitals past the dense limit when --frontier is not given.
inline constexpr std::int32_t kDefaultFrontierOrbitals = 10;
/// Chebyshev moments of --dos without a number.
inline constexpr std::int32_t kDefaultDosMoments = 1024;

/// What the sparse path of a run computes: the frontier window always, the density of states
/// on demand. Asking for either sends every molecule on that path, whatever its size.
struct SparseRequest {
  std::optional<std::int32_t> frontier;     ///< --frontier K: at least K orbitals
  std::optional<std::int32_t> dos_moments;  ///< --dos [M]
  std::optional<std::int32_t> dos_vectors;  ///< --dos-vectors R
  std::optional<double> dos_tolerance;      ///< --dos-tolerance T (beta)
  bool coefficients = false;                ///< the window's orbitals' coefficients
  /// Whether the run asked for the density of states (--dos-vectors and --dos-tolerance imply it).
  bool dos() const {
    return dos_moments.has_value() || dos_vectors.has_value() || dos_tolerance.has_value();
  }
  /// Whether the run asked for the sparse path.
  bool asked() const { return frontier.has_value() || dos(); }
};

}  // namespace tavolen
