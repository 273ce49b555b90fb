#pragma once

#include <optional>
#include <string>

#include "structure/params.h"

namespace tavolen {

/// The parameter set a --params argument names: a shipped set's name or a file of one's own.
/// Returns nothing and sets `error` (and `usage` when the argument names no set or file).
std::optional<ParameterSet> load_parameter_set(const std::string& argument, std::string& error,
                                               bool& usage);

}  // namespace tavolen
