#include "textio/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tavolen {

Progress::Progress()
    : shown_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

void Progress::update(std::size_t done, std::optional<double> fraction) {
  if (!shown_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (seconds < 0.5) return;
  const double rate = static_cast<double>(done) / seconds;
  std::string left;
  if (fraction && *fraction > 0.0 && *fraction <= 1.0) {
    left = ", " + std::to_string(static_cast<long long>(seconds * (1.0 - *fraction) / *fraction)) +
           " s left";
  }
  std::fprintf(stderr, "\r%zu molecules, %.0f/s%s\033[K", done, rate, left.c_str());
  written_ = true;
}

void Progress::finish() {
  if (written_) std::fputs("\r\033[K", stderr);
}

}  // namespace tavolen
