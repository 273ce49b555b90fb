#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

/// Windows-1252 bytes as UTF-8; the five unassigned bytes become U+FFFD.
std::string utf8_from_cp1252(std::string_view text);

/// UTF-8 text as Windows-1252; characters it cannot hold become '?'.
std::string cp1252_from_utf8(std::string_view text);

/// The lines of a message-box text, split at carriage returns.
std::vector<std::string_view> box_lines(std::string_view text);

}  // namespace tavolen
