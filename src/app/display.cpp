#include "app/display.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tavolen {
namespace {

// Long enough for a forwarded display over a slow link; a server that is gone refuses at once.
constexpr int kConnectTimeoutMs = 2000;

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// Waits for a non-blocking connect that is under way; true when it succeeded.
bool connected(int fd, int result) {
  if (result == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd wait{fd, POLLOUT, 0};
  if (::poll(&wait, 1, kConnectTimeoutMs) != 1) return false;
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Connects to a local socket at `path`, or in the abstract namespace when `abstract`.
bool local_socket_answers(std::string_view path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             path.size() + (abstract ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers =
      connected(fd, ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length));
  ::close(fd);
  return answers;
}

// Numeric addresses and "localhost" (the host of an ssh-forwarded display) are tried; a host
// name would need the resolver, which a static program cannot load, so it is taken on trust.
bool tcp_port_answers(const std::string& host, int port) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
  if (::inet_pton(AF_INET, numeric.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof *v4;
  } else if (::inet_pton(AF_INET6, numeric.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof *v6;
  } else {
    return true;
  }
  const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers =
      connected(fd, ::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length));
  ::close(fd);
  return answers;
}

// The display number of "[host]:N[.S]"; nothing when the name has none.
std::optional<int> display_number(std::string_view name, std::string_view& host) {
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  host = name.substr(0, colon);
  std::string_view number = name.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  int value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

// An X server listens on /tmp/.X11-unix/XN (also in the abstract namespace) for local clients,
// and on TCP port 6000 + N for "host:N", the form ssh forwarding uses.
bool x_server_answers(std::string_view name) {
  if (name.starts_with('/')) return local_socket_answers(name.substr(0, name.rfind(':')), false);
  std::string_view host;
  const std::optional<int> number = display_number(name, host);
  if (!number) return false;
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(*number);
    return local_socket_answers(socket, true) || local_socket_answers(socket, false);
  }
  return tcp_port_answers(std::string(host), 6000 + *number);
}

// A Wayland compositor listens on $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, or on the path itself.
bool wayland_answers(std::string_view name) {
  if (name.starts_with('/')) return local_socket_answers(name, false);
  const std::string_view folder = environment("XDG_RUNTIME_DIR");
  if (folder.empty()) return false;
  return local_socket_answers(std::string(folder) + "/" + std::string(name), false);
}

}  // namespace

bool display_reachable() {
  const std::string_view wayland = environment("WAYLAND_DISPLAY");
  if (!wayland.empty() && wayland_answers(wayland)) return true;
  const std::string_view x = environment("DISPLAY");
  return !x.empty() && x_server_answers(x);
}

std::string display_problem() {
  std::vector<std::string> named;
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const std::string_view value = environment(variable);
    if (value.empty()) continue;
    std::string text = "$";
    text.append(variable).append(" '").append(value).append("'");
    named.push_back(std::move(text));
  }
  if (named.empty()) return "neither DISPLAY nor WAYLAND_DISPLAY names a display";
  if (named.size() == 1) return named[0] + " cannot be reached";
  return "neither " + named[0] + " nor " + named[1] + " can be reached";
}

}  // namespace tavolen
