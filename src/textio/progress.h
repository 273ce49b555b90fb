#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace tavolen {

/// "1,234 molecules, 5,678/s, 12 s left" on one terminal line of standard error, rewritten in
/// place; nothing when standard error is not a terminal.
class Progress {
 public:
  Progress();
  /// Shows `done` molecules and, when known, the time left from the `fraction` of the input read.
  void update(std::size_t done, std::optional<double> fraction);
  /// Clears the line, when one was shown.
  void finish();

 private:
  bool shown_;
  bool written_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tavolen
