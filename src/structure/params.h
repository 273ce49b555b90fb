#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavolen {

/// Coulomb and resonance parameters of one atom type: alpha_X = alpha + h beta, beta_CX = k beta.
struct AtomParameters {
  double h = 0.0;
  double k = 1.0;
};

/// A named set of Hückel parameters for heteroatoms; carbon is h = 0 and C-C is k = 1 always.
struct ParameterSet {
  std::string name;
  std::map<std::string, AtomParameters, std::less<>> atoms;     ///< by type ("N·", "Cl", ...)
  std::map<std::pair<std::string, std::string>, double> pairs;  ///< k_XY, both orders stored

  /// The parameters of a type; carbon always has some, other types only when the set lists them.
  std::optional<AtomParameters> atom(std::string_view type) const;
  /// k of a bond between two heteroatom types: the exact pair first, then the pair of elements.
  std::optional<double> pair(std::string_view type_a, std::string_view type_b) const;
};

/// The set in `text` (the documented tab-separated format), or a message naming the line.
struct ParameterReading {
  std::optional<ParameterSet> set;
  std::string error;
};

/// Reads a parameter file's text; `fallback_name` names a set that has no `set` line.
ParameterReading parse_parameter_set(std::string_view text, const std::string& fallback_name);

/// The element of a type: "N·" gives "N", "Cl" gives "Cl".
std::string element_of_type(std::string_view type);

}  // namespace tavolen
