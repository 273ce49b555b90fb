#pragma once

namespace tavolen {

/// Exit statuses of every program of the project: the classic one, tavolen calc and build, the
/// desktop program and the server.
enum class ExitCode : int {
  kSuccess = 0,  ///< normal end (and, interactively, a stop)
  kFailure = 1,  ///< a failure no routine handled (a file that cannot be read or written), or
                 ///< a desktop program that cannot be started
  kStopped = 2,  ///< a batch run stopped or a molecule was refused: bad input
  kUsage = 64,   ///< the command line could not be understood
};

/// The status as a process returns it.
constexpr int status_of(ExitCode code) {
  return static_cast<int>(code);
}

}  // namespace tavolen
