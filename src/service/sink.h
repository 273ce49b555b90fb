#pragma once

#include <cstdio>
#include <string>

namespace tavolen {

/// Where a stream of results goes: standard output ("-") or a file, written as it comes; the
/// first write error is kept and reported by finish().
class Sink {
 public:
  /// Opens `name` for writing; `error()` says why when it cannot be.
  explicit Sink(const std::string& name);
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  /// Writes `text`; nothing once a write has failed.
  void write(const std::string& text);
  /// Flushes and closes; the error when any write failed.
  std::string finish();
  /// Why the sink cannot be written; empty while it can.
  const std::string& error() const { return error_; }

 private:
  std::string name_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace tavolen
