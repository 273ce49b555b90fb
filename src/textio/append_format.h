#pragma once

#include <string>

namespace tavolen {

/// Appends printf-formatted text to `out`, at most 511 bytes of it: the lines of the readable
/// summaries.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace tavolen
