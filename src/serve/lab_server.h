#pragma once

#include <span>
#include <string>

namespace tavolen {

/// `tavolen serve ARGS...`: serves the Hückel lab's page and its JSON API until SIGINT or
/// SIGTERM, then finishes the requests in flight. Returns the exit status.
int run_serve_command(std::span<const std::string> args);

}  // namespace tavolen
