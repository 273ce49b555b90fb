// The options of tavolen serve, and which addresses are this machine's alone.

#include "serve/serve_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

// Checks how the arguments of tavolen serve become ServeOptions, and which hosts is_loopback
// accepts. Each list goes through parsed to parse_serve_options, which returns the options or
// throws a ServeUsageError whose message is compared whole.
ServeOptions parsed(std::vector<std::string> args) {
  return parse_serve_options(args);
}

TEST(ServeOptions, DefaultsAndValues) {
  const ServeOptions defaults = parsed({});
  EXPECT_EQ(defaults.host, "127.0.0.1");
  EXPECT_EQ(defaults.port, 8321);
  EXPECT_EQ(defaults.max_atoms, 300);
  EXPECT_GE(defaults.threads, 1u);
  // The default queue follows the thread count: 8 threads give room for 32.
  EXPECT_EQ(defaults.queue, 4 * defaults.threads);
  const ServeOptions given = parsed(
      {"--host", "::1", "--port", "0", "--max-atoms", "50", "-j3", "--queue", "0", "--open"});
  EXPECT_EQ(given.host, "::1");
  EXPECT_EQ(given.port, 0);
  EXPECT_EQ(given.max_atoms, 50);
  EXPECT_EQ(given.threads, 3u);
  EXPECT_EQ(given.queue, 0u);
  EXPECT_TRUE(given.open);
}

TEST(ServeOptions, UsageErrorsNameTheOption) {
  // 65536 is one past the highest port. Zero is refused for -j, though --port and --queue take it.
  const std::pair<std::vector<std::string>, const char*> rows[] = {
      {{"--port", "65536"}, "bad value '65536' for --port"},
      {{"--port", "-1"}, "bad value '-1' for --port"},
      {{"-j", "0"}, "bad value '0' for -j"},
      {{"--max-atoms"}, "--max-atoms needs a value"},
      {{"--host", ""}, "--host needs an address"},
      {{"calc"}, "unknown argument 'calc' for serve"},
  };
  for (const auto& [args, message] : rows) {
    SCOPED_TRACE(message);
    try {
      parsed(args);
      ADD_FAILURE() << "taken";
    } catch (const ServeUsageError& error) {
      EXPECT_EQ(error.message, message);
    }
  }
}

TEST(ServeOptions, LoopbackAddresses) {
  for (const char* host : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
    EXPECT_TRUE(is_loopback(host)) << host;
  // "127.example.org" only starts like a loopback address, so a test of the prefix alone would
  // wrongly accept it. The bracketed form of ::1 is not accepted either.
  for (const char* host : {"0.0.0.0", "::", "192.168.1.2", "127.example.org", "128.0.0.1", "[::1]"})
    EXPECT_FALSE(is_loopback(host)) << host;
}

}  // namespace
}  // namespace tavolen
