#pragma once

#include "report/output_file.h"

namespace tavolen {

/// Where a stream of results goes: standard output ("-"), or a file written beside the old one
/// that replaces it whole when finished; the first write error is kept and reported by finish().
using Sink = OutputFile;

}  // namespace tavolen
