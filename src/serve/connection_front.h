#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "serve/request_reader.h"

namespace tavolen {

/// How long a connection may take and how much it may hold.
struct FrontLimits {
  RequestLimits request;
  /// From a request's first byte to its last: a client trickling its head is cut off.
  std::chrono::milliseconds request_time{10000};
  /// How long an open connection may wait for its next request.
  std::chrono::milliseconds idle_time{5000};
  /// How long one answer may take to go out.
  std::chrono::milliseconds write_time{10000};
  /// How long a request begun when the server stops has to come whole.
  std::chrono::milliseconds stop_grace{1000};
  /// Requests one connection may make before it is closed.
  unsigned requests_per_connection = 100;
  /// Connections open at once; past this, the oldest that waits is closed.
  std::size_t connections = 1000;
  /// Bytes the requests being read may hold together: past it, a connection that holds more
  /// than a small request is not read from until others are done (its deadline still runs).
  std::size_t reading_bytes = 8 * 1024 * 1024;
};

/// Owns the server's connections between their requests: one thread waits on all of them and
/// reads each request whole (within the limits and the time allowed) before a handler thread
/// takes it, so an idle, slow or oversized client holds no handler thread, and every complete
/// request waits its turn in one line.
class ConnectionFront {
 public:
  /// Answers one complete request read from the stream, as httplib's Server does; sets
  /// `connection_closed` when the request asked for the connection to end.
  using Handler =
      std::function<bool(httplib::Stream& stream, bool close_connection, bool& connection_closed)>;
  /// The whole HTTP answer to a request refused before a handler saw it.
  using Refusal = std::function<std::string(int status, const std::string& reason)>;

  /// Starts the waiting thread and `handlers` handler threads.
  ConnectionFront(unsigned handlers, FrontLimits limits, Handler handler, Refusal refusal);
  /// Stops, as stop() does.
  ~ConnectionFront();
  ConnectionFront(const ConnectionFront&) = delete;
  ConnectionFront& operator=(const ConnectionFront&) = delete;

  /// Takes an accepted socket; the front closes it.
  void adopt(int socket);
  /// Closes the connections that wait, gives requests begun a moment to come whole, answers
  /// every request that came (the last on its connection), and returns once all are closed.
  void stop();

 private:
  struct Connection;
  struct Job {
    Connection* connection;
    std::string request;
  };
  struct Returned {
    Connection* connection;
    bool keep;
  };
  using Clock = std::chrono::steady_clock;

  void wait_loop();
  int poll_timeout(Clock::time_point now) const;
  bool may_read(const Connection& connection) const;
  void read_from(Connection& connection, Clock::time_point now);
  void take_bytes(Connection& connection, const char* bytes, std::size_t size,
                  Clock::time_point now);
  void after_request(Connection& connection, Clock::time_point now);
  void dispatch(Connection& connection);
  void refuse(Connection& connection, int status, const std::string& reason, Clock::time_point now);
  void close(Connection& connection);
  void expire(Clock::time_point now);
  void take_adopted(Clock::time_point now);
  void take_returned(Clock::time_point now);
  void begin_stop(Clock::time_point now);
  void make_room();
  void wake();
  void handle_loop();
  void wake_handler();
  void answer(Job job);

  FrontLimits limits_;
  Handler handler_;
  Refusal refusal_;
  int wake_fd_ = -1;

  // The waiting thread's own: the connections it waits on.
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  bool stop_begun_ = false;
  std::size_t reading_bytes_ = 0;  ///< what the readers hold, as of the last look

  std::mutex mutex_;  // guards what follows
  /// The handler threads waiting for a job, the one that began waiting last at the back: it is
  /// woken first, so that the work stays on the threads whose caches (and allocator's) are warm.
  std::vector<std::condition_variable*> idle_;
  std::vector<int> adopted_;
  std::vector<Returned> returned_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  bool waiting_done_ = false;

  std::thread waiter_;
  std::vector<std::thread> handlers_;
  std::once_flag stopped_;
};

}  // namespace tavolen
