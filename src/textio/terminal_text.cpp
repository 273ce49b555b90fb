#include "textio/terminal_text.h"

#include <unistd.h>
#include <cstdio>

#include "textio/encoding.h"

namespace tavolen {

void tell(std::string_view message) {
  static const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const std::string shown = terminal ? visible_controls_in_lines(message) : std::string(message);
  // Written whole: a NUL in a name would end a %s.
  const std::string line = "tavolen: " + shown + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace tavolen
