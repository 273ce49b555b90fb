/*
 * Reads the arguments of serve in one pass from left to right and throws at the first one it
 * cannot take. A repeated option keeps its last value. The defaults for threads and queue are
 * filled in after the pass, once it is known what was given. The loopback test works on the text
 * of the address and looks no name up.
 */
#include "serve/serve_options.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <algorithm>
#include <charconv>
#include <thread>

#include "textio/translation.h"

namespace tavolen {
namespace {

// Takes the whole text or nothing: "80x", " 80" and an empty text are refused, and so is a number
// outside low to high, both ends included.
template <typename Number>
Number number_option(const std::string& option, const std::string& text, Number low, Number high) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw ServeUsageError{tr_format("bad value '%s' for %s", text.c_str(), option.c_str())};
  }
  return value;
}

}  // namespace

ServeOptions parse_serve_options(std::span<const std::string> args) {
  ServeOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the option's value, so the loop does not read it as an option next; arg still
    // refers to the option.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw ServeUsageError{tr_format("%s needs a value", arg.c_str())};
      return args[++i];
    };
    if (arg == "--host") {
      options.host = value();
      if (options.host.empty()) throw ServeUsageError{tr("--host needs an address")};
    } else if (arg == "--port") {
      options.port = number_option<int>(arg, value(), 0, 65535);
    } else if (arg == "--max-atoms") {
      options.max_atoms = number_option<long long>(arg, value(), 1, 100000);
    } else if (arg == "-j") {
      options.threads = number_option<unsigned>(arg, value(), 1, 1024);
    } else if (arg.starts_with("-j") && arg.size() > 2) {
      options.threads = number_option<unsigned>("-j", arg.substr(2), 1, 1024);
    } else if (arg == "--queue") {
      options.queue = number_option<unsigned>(arg, value(), 0, 4096);
    } else if (arg == "--open") {
      options.open = true;
    } else if (arg == "-h" || arg == "--help") {
      // The pass goes on, so a bad argument after --help is still an error.
      options.help = true;
    } else {
      throw ServeUsageError{tr_format("unknown argument '%s' for serve", arg.c_str())};
    }
  }
  // hardware_concurrency() may give 0, hence the floor of 1. The queue follows because it needs
  // the final count: 8 threads give 32 waiting.
  if (options.threads == 0) options.threads = std::max(1u, std::thread::hardware_concurrency());
  if (!options.queue) options.queue = 4 * options.threads;
  return options;
}

bool is_loopback(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace tavolen
