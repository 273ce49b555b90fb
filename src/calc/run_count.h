#pragma once

#include <cstddef>
#include <string>

#include "textio/progress.h"

namespace tavolen {

/// The line that closes a run of several molecules, without its line end:
/// "4,999 molecules: 3,137 computed, 1,862 refused (streitwieser)".
std::string closing_count_line(std::size_t computed, std::size_t refused,
                               const std::string& params);

}  // namespace tavolen
