#pragma once

#include <string>
#include <string_view>

#include "textio/free_read.h"

namespace tavolen {

/// What a failed free-form read met, in words and without numeric status codes: "expected an
/// integer for NPiel, found '4.5x'"; `item` names what was being read.
std::string read_failure_text(int status, const ReadPlace& place, std::string_view item);

/// Where a read of `file_name` failed and on what, as one line: "in.dat:3:7: expected an integer
/// for NPiel, found '4.5x'".
std::string read_error_place(std::string_view file_name, int status, const ReadPlace& place,
                             std::string_view item);

}  // namespace tavolen
