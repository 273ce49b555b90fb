#include "textio/append_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tavolen {

void append_format(std::string& out, const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length > 0)
    out.append(line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1));
}

}  // namespace tavolen
