#pragma once

#include <stdexcept>
#include <string>

namespace tavolen {

/// A failure no routine of the run handles (a file that cannot be opened or written, storage that
/// cannot be had). It ends the run through the platform's failure path with exit code 1.
class RunFailure : public std::runtime_error {
 public:
  explicit RunFailure(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace tavolen
