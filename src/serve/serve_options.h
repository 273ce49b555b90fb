#pragma once

#include <optional>
#include <span>
#include <string>

namespace tavolen {

/// The address the lab listens on unless told otherwise: this machine only.
inline constexpr const char* kDefaultHost = "127.0.0.1";
/// The port the lab listens on unless told otherwise.
inline constexpr int kDefaultPort = 8321;
/// The largest pi system the lab calculates unless told otherwise: a page answers live.
inline constexpr long long kDefaultServeMaxAtoms = 300;

/// What `tavolen serve` was asked for.
struct ServeOptions {
  std::string host = kDefaultHost;
  int port = kDefaultPort;
  long long max_atoms = kDefaultServeMaxAtoms;
  unsigned threads = 0;           ///< calculations at once; 0 before the default is filled in
  std::optional<unsigned> queue;  ///< calculations waiting beyond those; default 4 a thread
  bool open = false;              ///< open the page in the desktop's browser
  bool help = false;
};

/// A command-line error of `tavolen serve`, with its message.
struct ServeUsageError {
  std::string message;
};

/// Reads the arguments after `serve`; throws ServeUsageError for one it cannot take.
ServeOptions parse_serve_options(std::span<const std::string> args);

/// Whether `host` names this machine only (127.0.0.0/8, ::1 or localhost).
bool is_loopback(const std::string& host);

}  // namespace tavolen
