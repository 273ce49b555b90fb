/*
 * Keeps one terminal line up to date with a running count, its rate and, when known, the seconds
 * left. update() stays silent until the quiet period is over, then leaves the rate in rate_ for
 * show() to print. finish() does nothing unless show() has drawn before; otherwise it draws the
 * final count and erases the line.
 */
#include "textio/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tavolen {

// A run shorter than this shows no progress at all.
constexpr double kQuietSeconds = 0.5;

Progress::Progress() : Progress(stderr, ::isatty(STDERR_FILENO) == 1, kQuietSeconds) {}

Progress::Progress(std::FILE* out, bool shown, double quiet_seconds)
    : out_(out),
      shown_(shown),
      quiet_seconds_(quiet_seconds),
      start_(std::chrono::steady_clock::now()) {}

std::string grouped_count(std::size_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so an insertion never shifts the places still to come: 1234567 gets
  // commas at 4, then 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, 1, ',');
  return digits;
}

void Progress::update(std::size_t done, std::optional<double> fraction) {
  if (!shown_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (seconds < quiet_seconds_) return;
  rate_ = static_cast<double>(done) / seconds;
  std::string left;
  if (fraction && *fraction > 0.0 && *fraction <= 1.0) {
    // Assumes a steady pace: a quarter read after 10 s gives 10 * 0.75 / 0.25, 30 s left.
    left = ", " + std::to_string(static_cast<long long>(seconds * (1.0 - *fraction) / *fraction)) +
           " s left";
  }
  show(done, left);
}

void Progress::show(std::size_t done, const std::string& left) {
  std::fprintf(out_, "\r%s molecules, %s/s%s\033[K", grouped_count(done).c_str(),
               grouped_count(static_cast<std::size_t>(rate_ + 0.5)).c_str(), left.c_str());
  written_ = true;
}

void Progress::finish(std::size_t done) {
  if (!written_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (seconds > 0) rate_ = static_cast<double>(done) / seconds;
  show(done, "");
  std::fputs("\r\033[K", out_);
}

}  // namespace tavolen
