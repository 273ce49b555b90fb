#pragma once

#include <optional>
#include <string>
#include <vector>

#include "structure/params.h"

namespace tavolen {

/// The names of the parameter sets shipped in the resource folders' params/ (a file NAME.tsv
/// each), in alphabetical order: a new set is one file there.
std::vector<std::string> shipped_parameter_sets();

/// The parameter set a --params argument names: a shipped set's name or a file of one's own.
/// Returns nothing and sets `error` (and `usage` when the argument names no set or file).
std::optional<ParameterSet> load_parameter_set(const std::string& argument, std::string& error,
                                               bool& usage);

}  // namespace tavolen
