#pragma once

#include <functional>
#include <string>

#include "compute/calculation.h"
#include "inputs/molecule_origin.h"

namespace tavolen {

/// Appends the JSON document of a calculation (one line, no line end) to `out`.
void append_calculation_json(std::string& out, const MoleculeOrigin& origin,
                             const Calculation& calculation);

/// Writes the same document a piece at a time: `drain` receives the text so far, `bytes` or more
/// of it (less at the end), and empties it, so that no more than that is held at once.
void write_calculation_json(const MoleculeOrigin& origin, const Calculation& calculation,
                            const std::function<void(std::string&)>& drain, std::size_t bytes);

/// Appends the JSON object that stands in for a refused molecule: source, name and error.
void append_error_json(std::string& out, const MoleculeOrigin& origin, const std::string& error);

}  // namespace tavolen
