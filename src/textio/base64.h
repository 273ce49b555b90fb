#pragma once

#include <string>
#include <string_view>

namespace tavolen {

/// `bytes` in base64 (RFC 4648, with padding, no line breaks), as a data: URL carries them.
std::string base64(std::string_view bytes);

}  // namespace tavolen
