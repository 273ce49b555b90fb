#pragma once

#include <string>

#include "compute/calculation.h"

namespace tavolen {

/// Writes the classic report of a calculation to standard output, its records ended as in a
/// report file; the error message when standard output cannot take it.
std::string write_report_to_stdout(const Calculation& calculation);

}  // namespace tavolen
