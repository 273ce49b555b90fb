#pragma once

#include <string>
#include <string_view>

namespace tavolen {

/// Writes "tavolen: MESSAGE" and a line end to standard error; on a terminal, the control
/// characters of names and titles in it are shown escaped (`\e`, `\xNN`) instead of obeyed.
void tell(std::string_view message);

}  // namespace tavolen
