#include "serve/lab_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "inputs/resources.h"
#include "platform/exit_code.h"
#include "platform/folders.h"
#include "serve/calc_api.h"
#include "serve/compression.h"
#include "serve/compute_gate.h"
#include "serve/connection_front.h"
#include "serve/serve_options.h"
#include "textio/json_writer.h"
#include "textio/translation.h"

extern char** environ;

namespace tavolen {
namespace {

constexpr int kSuccess = status_of(ExitCode::kSuccess);
constexpr int kFailure = status_of(ExitCode::kFailure);
constexpr int kUsage = status_of(ExitCode::kUsage);
constexpr std::size_t kMaxBody = std::size_t{1} << 20;

constexpr const char* kServeUsage = translatable(
    "Usage: tavolen serve [--host ADDR] [--port N] [--max-atoms N] [-j N] [--queue N]\n"
    "                     [--open]\n"
    "\n"
    "Serves the Hueckel lab: a web page where a molecule is drawn or typed and its levels,\n"
    "orbitals and indices follow it live, and the JSON API it calculates through\n"
    "(POST /api/calc, GET /api/health).\n"
    "\n"
    "  --host ADDR      the address to listen on (default 127.0.0.1, this machine only)\n"
    "  --port N         the port (default 8321; 0 takes any free one)\n"
    "  --max-atoms N    largest pi system calculated (default 300)\n"
    "  -j N             calculations at once (default: the number of cores)\n"
    "  --queue N        calculations waiting beyond those before a request is turned away\n"
    "                   with 503 (default 4 for each of -j)\n"
    "  --open           open the page in the desktop's browser\n"
    "  -h, --help       show this help and exit\n"
    "\n"
    "Ctrl+C or SIGTERM stops the server once the requests in flight are answered.\n"
    "Exit status: 0 stopped, 1 the address could not be listened on or the page is not\n"
    "installed, 64 a command-line error.\n");

// Everything the server sends may load only from the server itself, and is taken for the type it
// is sent as.
httplib::Headers security_headers() {
  return {{"Content-Security-Policy",
           "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
           "frame-ancestors 'none'; form-action 'none'"},
          {"X-Content-Type-Options", "nosniff"},
          {"Referrer-Policy", "no-referrer"}};
}

// The molecule editor's frame alone: JSME's GWT loader writes inline script and evaluates the
// code it loads from this server. The frame shows no server output and talks to the page by
// messages only.
constexpr const char* kEditorPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline' 'unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
    "frame-ancestors 'self'; form-action 'none'";

bool is_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The page's folder: the source tree's for a program of the build tree, else web/ of the
// resource folders (share/tavolen/web of the installed tree).
std::string web_folder() {
  std::vector<std::string> folders;
  if (in_build_tree(program_folder())) folders.emplace_back(TAVOLEN_SOURCE_WEB);
  for (const std::string& folder : resource_folders())
    folders.push_back(folder + "/web");
  for (const std::string& folder : folders)
    if (is_file(folder + "/index.html")) return folder;
  return {};
}

// The molecule editor, installed from npm beside the page or into the build tree; empty when it
// is not there, and the page then takes a SMILES alone.
std::string editor_folder(const std::string& web) {
  std::vector<std::string> folders{web + "/jsme"};
  if (in_build_tree(program_folder())) folders.emplace_back(TAVOLEN_BUILD_EDITOR);
  for (const std::string& folder : folders)
    if (is_file(folder + "/jsme.nocache.js")) return folder;
  return {};
}

// The 3D viewer (3Dmol.js from npm), found as the editor is; empty when it is not there, and the
// page then draws the molecule flat only.
std::string viewer_folder(const std::string& web) {
  std::vector<std::string> folders{web + "/3dmol"};
  if (in_build_tree(program_folder())) folders.emplace_back(TAVOLEN_BUILD_VIEWER);
  for (const std::string& folder : folders)
    if (is_file(folder + "/3Dmol-min.js")) return folder;
  return {};
}

std::optional<LabSettings> lab_settings(const ServeOptions& options) {
  LabSettings lab;
  lab.max_atoms = options.max_atoms;
  for (const std::string& name : shipped_parameter_sets()) {
    std::string error;
    bool usage = false;
    if (std::optional<ParameterSet> set = load_parameter_set(name, error, usage)) {
      lab.sets.emplace(name, std::move(*set));
    } else {
      std::fprintf(stderr, "tavolen: %s\n", error.c_str());
    }
  }
  if (lab.sets.empty()) return std::nullopt;
  return lab;
}

std::string health_body(const LabSettings& lab, bool editor, bool viewer, unsigned calculations) {
  std::string body;
  JsonWriter json(body);
  json.begin_object();
  json.key("status");
  json.value("ok");
  json.key("version");
  json.value(TAVOLEN_VERSION);
  json.key("params");
  json.begin_array();
  for (const auto& [name, set] : lab.sets)
    json.value(name);
  json.end_array();
  json.key("max_atoms");
  json.value(static_cast<double>(lab.max_atoms));
  json.key("editor");
  editor ? json.raw_values("true") : json.raw_values("false");
  json.key("viewer");
  viewer ? json.raw_values("true") : json.raw_values("false");
  json.key("calculations");  // running or waiting
  json.value(static_cast<int>(calculations));
  json.end_object();
  return body;
}

void send_json(httplib::Response& response, int status, const std::string& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(body, "application/json");
}

// cpp-httplib would code a body itself, at Brotli's slowest quality, which takes longer than a
// molecule's calculation: the body is coded here instead (or left as it is) in a form the library
// sends untouched. An answer of the API keeps its body, with a type naming its character set
// (which the library does not code), so that a stopping server still sends it whole; a file of
// the page goes as sized content.
void encode_body(const httplib::Request& request, httplib::Response& response) {
  // Vary marks a body already seen here (a refusal passes the route and the error handler).
  if (response.body.empty() || response.content_length_ > 0 || response.has_header("Vary")) return;
  response.set_header("Vary", "Accept-Encoding");
  const Encoding encoding =
      request.has_header("Range")
          ? Encoding::kNone
          : chosen_encoding(request.get_header_value("Accept-Encoding"), response.body.size());
  if (std::optional<std::string> coded = compressed(response.body, encoding)) {
    response.body = std::move(*coded);
    response.set_header("Content-Encoding", std::string(encoding_name(encoding)));
  }
  const std::string type = response.get_header_value("Content-Type");
  response.headers.erase("Content-Type");
  if (type == "application/json") {
    response.set_header("Content-Type", "application/json; charset=utf-8");
    return;
  }
  auto body = std::make_shared<std::string>(std::move(response.body));
  response.body.clear();
  response.set_content_provider(
      body->size(), type, [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(body->data() + offset, length);
      });
}

// The body of a status the routes did not set one for: an unknown address, a body too large, a
// request the HTTP layer could not read.
void answer_error(const httplib::Request& request, httplib::Response& response) {
  if (response.body.empty() && response.content_length_ == 0) {
    std::string message;
    switch (response.status) {
      case 404:
        message = "nothing at '" + request.path.substr(0, 200) + "'";
        break;
      case 413:
        message = "the request body is over 1 MiB";
        break;
      case 405:
        message = "method " + request.method + " not allowed here";
        break;
      default:
        message = "bad request (HTTP status " + std::to_string(response.status) + ")";
        break;
    }
    send_json(response, response.status, error_body(message));
  }
  encode_body(request, response);
}

std::string lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view without_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool is_json_content_type(std::string_view header) {
  std::size_t semicolon = header.find(';');
  if (lowered(without_blanks(header.substr(0, semicolon))) != "application/json") return false;
  // JSON is UTF-8: a charset parameter may only say so.
  while (semicolon != std::string_view::npos) {
    header.remove_prefix(semicolon + 1);
    semicolon = header.find(';');
    const std::string parameter = lowered(without_blanks(header.substr(0, semicolon)));
    if (parameter.starts_with("charset=") && parameter != "charset=utf-8" &&
        parameter != "charset=\"utf-8\"")
      return false;
  }
  return true;
}

bool is_served_file(std::string_view path) {
  constexpr std::array<std::string_view, 11> kAssets = {
      ".html", ".js", ".css", ".svg", ".png", ".gif", ".jpg", ".ico", ".woff", ".woff2", ".wasm"};
  if (path.find('\0') != std::string_view::npos) return false;
  const std::string_view name = path.substr(path.rfind('/') + 1);
  if (name.empty()) return true;  // a folder's index.html
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string extension = lowered(name.substr(dot));
  return std::find(kAssets.begin(), kAssets.end(), extension) != kAssets.end();
}

namespace {

bool wants_json(const httplib::Request& request) {
  return is_json_content_type(request.get_header_value("Content-Type"));
}

const char* status_text(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 417:
      return "Expectation Failed";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    default:
      return "Service Unavailable";
  }
}

// The whole answer to a request refused before it was read whole; the connection then ends.
std::string refusal_answer(int status, const std::string& reason) {
  const std::string body = error_body(reason);
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + status_text(status) + "\r\n";
  for (const auto& [name, value] : security_headers())
    answer += name + ": " + value + "\r\n";
  answer += "Cache-Control: no-store\r\nConnection: close\r\n";
  answer += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n";
  return answer + body;
}

// httplib's Server with its connections handed to a ConnectionFront as they are accepted: the
// front reads each request whole and hands it back to be routed and answered.
class LabHttpServer : public httplib::Server {
 public:
  /// Lets `connections` wait to be accepted on the bound socket (httplib's backlog is 5: a class
  /// of students opening the page at once would have connections dropped and retried).
  void widen_backlog(int connections) { ::listen(svr_sock_, connections); }

  /// Hands accepted connections to `front` from now on.
  void use_front(ConnectionFront& front) {
    front_ = &front;
    new_task_queue = [&front] { return new FrontQueue(front); };
  }

  /// Routes and answers one request read whole from `stream`.
  bool answer(httplib::Stream& stream, bool close_connection, bool& connection_closed) {
    return process_request(stream, close_connection, connection_closed, nullptr);
  }

  /// Accepts, and hands to the front, the connections already waiting on the socket: at a stop
  /// they are answered rather than reset.
  void accept_waiting() {
    const int listening = svr_sock_;
    if (listening < 0 || front_ == nullptr) return;
    ::fcntl(listening, F_SETFL, ::fcntl(listening, F_GETFL) | O_NONBLOCK);
    for (int socket = 0; (socket = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
      front_->adopt(socket);
  }

 private:
  // httplib runs each accepted connection as a task: this one only hands it on, and stopping
  // the queue stops the front once the last request is answered.
  class FrontQueue final : public httplib::TaskQueue {
   public:
    explicit FrontQueue(ConnectionFront& front) : front_(front) {}
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override { front_.stop(); }

   private:
    ConnectionFront& front_;
  };

  bool process_and_close_socket(socket_t socket) override {
    front_->adopt(socket);
    return true;
  }

  ConnectionFront* front_ = nullptr;
};
constexpr int kBacklog = 256;

// The host a Host header names, without its port ("[::1]:8321" gives "::1").
std::string host_of(const std::string& header) {
  if (header.starts_with('[')) return header.substr(1, header.find(']') - 1);
  return header.substr(0, header.find(':'));
}

// A server on this machine alone answers only requests addressed to this machine: a page
// elsewhere that makes its own name resolve to 127.0.0.1 (DNS rebinding) gets nothing from it.
bool addressed_here(const httplib::Request& request, const std::string& listened) {
  // A browser always names the host; a plain HTTP/1.0 client on this machine may not.
  const std::string host = host_of(request.get_header_value("Host"));
  return !request.has_header("Host") || host == listened || is_loopback(host);
}

// Before any route or file: the host, and a path that may name only a file of the page.
void screen_requests(httplib::Server& server, const std::string& listened) {
  const bool loopback = is_loopback(listened);
  server.set_pre_routing_handler(
      [listened, loopback](const httplib::Request& request, httplib::Response& response) {
        if (loopback && !addressed_here(request, listened)) {
          send_json(response, 403, error_body("this server answers only requests to this machine"));
        } else if (request.path.find('\0') != std::string::npos) {
          send_json(response, 400, error_body("the path holds a NUL byte (%00)"));
        } else if (!request.path.starts_with("/api/") && !is_served_file(request.path)) {
          response.status = 404;
        } else {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        return httplib::Server::HandlerResponse::Handled;
      });
}

void add_routes(httplib::Server& server, const LabSettings& lab, ComputeGate& gate, bool editor,
                bool viewer, unsigned capacity) {
  server.Get("/api/health", [&lab, &gate, editor, viewer](const httplib::Request& request,
                                                          httplib::Response& response) {
    send_json(response, 200, health_body(lab, editor, viewer, gate.admitted()));
    encode_body(request, response);
  });
  server.Get("/api/results", [](const httplib::Request& request, httplib::Response& response) {
    send_json(response, 200, results_body(request.get_param_value("language")));
    encode_body(request, response);
  });
  server.Post("/api/calc", [&lab, &gate, capacity](const httplib::Request& request,
                                                   httplib::Response& response) {
    // A form on another site can post text/plain here without asking; JSON needs the browser's
    // permission first, which this server never gives.
    if (!wants_json(request)) {
      send_json(response, 415, error_body("the request's Content-Type must be application/json"));
      return;
    }
    const ComputeGate::Place place = gate.enter();
    if (!place) {
      response.set_header("Retry-After", "1");
      send_json(response, 503,
                error_body(gate.closed() ? std::string("the server is stopping")
                                         : "the server is busy: " + std::to_string(capacity) +
                                               " calculations are running or waiting; try again"));
      return;
    }
    const ApiAnswer answer = answer_calc(request.body, lab);
    send_json(response, answer.status, answer.body);
    encode_body(request, response);
  });
  const auto no_method = [](const httplib::Request&, httplib::Response& response) {
    response.status = 405;
  };
  server.Get("/api/calc", no_method);
  server.Post("/api/health", no_method);
  server.set_post_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.path != "/editor.html") return;
    response.headers.erase("Content-Security-Policy");
    response.set_header("Content-Security-Policy", kEditorPolicy);
  });
  server.set_file_request_handler(encode_body);
  server.set_error_handler(answer_error);
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        send_json(response, 500, error_body("internal error"));
      });
}

std::string url_of(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos && !host.starts_with('[');
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

// The desktop's browser, started without a shell and not waited for.
void open_in_browser(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) !=
      0) {
    std::fprintf(stderr, tr("tavolen: cannot open the page: xdg-open not found; open %s\n"),
                 url.c_str());
  }
}

// SIGINT and SIGTERM are taken by one thread of their own, which stops the server: every
// thread the server starts inherits the mask, so no calculation is interrupted half-way.
sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// Calculations still waiting are turned away (503), the connections waiting to be accepted are
// taken in to be answered, and the listening socket closes; the front then answers what came.
void wait_for_stop(LabHttpServer& server, ComputeGate& gate) {
  const sigset_t signals = stop_signals();
  int signal = 0;
  while (::sigwait(&signals, &signal) != 0) {
  }
  std::fputs(tr("tavolen: stopping: answering the requests in flight\n"), stderr);
  // A stop before the server runs would be lost: a signal that comes as it starts waits for it.
  while (!server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  gate.close();
  server.accept_waiting();
  server.stop();
}

// As many connections as the descriptors allow beside the program's own, the soft limit
// raised to the hard one first: a thousand idle sockets must not stop the accepting.
std::size_t connection_room(unsigned handlers) {
  constexpr rlim_t kWanted = 8192;
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 256;
  if (files.rlim_cur < kWanted && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = std::min(kWanted, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
  }
  const rlim_t spare = 64 + handlers;
  return files.rlim_cur > spare + 16 ? std::min<std::size_t>(files.rlim_cur - spare, 4096) : 16;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, tr("tavolen: %s\nTry 'tavolen serve --help' for more information.\n"),
               message.c_str());
  return kUsage;
}

int serve(const ServeOptions& options, const LabSettings& lab, const std::string& web) {
  const std::string editor = editor_folder(web);
  const std::string viewer = viewer_folder(web);
  const sigset_t signals = stop_signals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGCHLD, SIG_IGN);  // the browser --open starts is not waited for

  LabHttpServer server;
  const unsigned capacity = options.threads + *options.queue;
  ComputeGate gate(options.threads, *options.queue);
  // A request holds a handler thread only once it has come whole: enough of them that a full
  // line of calculations still leaves some to answer the page, the health check and the 503s.
  const unsigned handlers = capacity + 8;
  FrontLimits limits;
  limits.request.body_bytes = kMaxBody;
  limits.connections = connection_room(handlers);
  ConnectionFront front(
      handlers, limits,
      [&server](httplib::Stream& stream, bool close, bool& closed) {
        return server.answer(stream, close, closed);
      },
      refusal_answer);
  server.use_front(front);
  // A response's head and body go out as two writes: without this, the second waits for the
  // client's delayed acknowledgement of the first, some 40 ms.
  server.set_tcp_nodelay(true);
  server.set_payload_max_length(kMaxBody);
  server.set_default_headers(security_headers());
  server.set_mount_point("/", web);
  if (!editor.empty()) server.set_mount_point("/jsme", editor);
  if (!viewer.empty()) server.set_mount_point("/3dmol", viewer);
  add_routes(server, lab, gate, !editor.empty(), !viewer.empty(), capacity);
  screen_requests(server, options.host);

  const int port = options.port == 0
                       ? server.bind_to_any_port(options.host)
                       : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, tr("tavolen: cannot listen on %s port %d: %s\n"), options.host.c_str(),
                 options.port, std::strerror(errno));
    return kFailure;
  }
  server.widen_backlog(kBacklog);
  const std::string url = url_of(options.host, port);
  std::printf(tr("tavolen: the Hueckel lab is at %s (Ctrl+C stops it)\n"), url.c_str());
  if (!is_loopback(options.host)) {
    std::printf(tr("tavolen: listening on %s, which other machines can reach: anyone who reaches "
                   "it can run calculations here\n"),
                options.host.c_str());
  }
  if (editor.empty()) {
    std::printf("%s", tr("tavolen: the molecule editor (jsme-editor from npm) is not installed: "
                         "the page takes SMILES only\n"));
  }
  std::fflush(stdout);
  if (options.open) open_in_browser(url);
  std::thread([&server, &gate] { wait_for_stop(server, gate); }).detach();
  server.listen_after_bind();
  return kSuccess;
}

}  // namespace

int run_serve_command(std::span<const std::string> args) {
  ServeOptions options;
  try {
    options = parse_serve_options(args);
  } catch (const ServeUsageError& error) {
    return usage_error(error.message);
  }
  if (options.help) {
    std::fputs(tr(kServeUsage), stdout);
    return kSuccess;
  }
  const std::string web = web_folder();
  if (web.empty()) {
    std::fputs(tr("tavolen: the lab's page is not installed (share/tavolen/web/index.html)\n"),
               stderr);
    return kFailure;
  }
  const std::optional<LabSettings> lab = lab_settings(options);
  if (!lab) return kFailure;
  return serve(options, *lab, web);
}

}  // namespace tavolen
