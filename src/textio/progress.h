#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace tavolen {

/// A count with its thousands grouped by commas: 4,999.
std::string grouped_count(std::size_t count);

/// "1,234 molecules, 5,678/s, 12 s left" on one terminal line of standard error, rewritten in
/// place; nothing when standard error is not a terminal.
class Progress {
 public:
  Progress();
  /// A progress line on `out`, shown when `shown`, from `quiet_seconds` into the run on.
  Progress(std::FILE* out, bool shown, double quiet_seconds);
  /// Shows `done` molecules and, when known, the time left from the `fraction` of the input read.
  void update(std::size_t done, std::optional<double> fraction);
  /// Shows the final count of `done` molecules, the one the closing count gives, then clears
  /// the line, when one was shown.
  void finish(std::size_t done);

 private:
  void show(std::size_t done, const std::string& left);

  std::FILE* out_;
  bool shown_;
  double quiet_seconds_;
  bool written_ = false;
  double rate_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tavolen
