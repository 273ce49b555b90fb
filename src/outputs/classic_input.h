#pragma once

#include <string>

#include "structure/model.h"

namespace tavolen {

/// The classic input file of a model, as Windows-1252 bytes: the title quoted (at most 72
/// characters), the atom count with the atom labels as a comment after it, the electron count,
/// the matrix row by row and test flag 0.
std::string classic_input_text(const HuckelModel& model);

}  // namespace tavolen
