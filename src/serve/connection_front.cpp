/*
 * Runs one waiting thread that polls the open sockets and a pool of handler threads that answer
 * complete requests. A socket enters through adopt(), is read into its RequestReader, and once a
 * request is complete travels to a handler as a Job; it comes back as a Returned, to be closed or
 * to wait for its next request. The connection map belongs to the waiting thread, so other threads
 * reach it through queues under mutex_ followed by a write to the eventfd that ends its poll.
 * While a connection is kWorking, the waiting thread neither polls, expires nor closes it, which
 * lets the handler use it without the lock. Stopping runs in the same order: the waiting thread
 * ends once no connection is left, and the handlers end after it.
 */
#include "serve/connection_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tavolen {
namespace {

// With four reads a turn, one connection brings in at most 256 KiB before the next one is looked
// at.
constexpr std::size_t kReadBytes = 64 * 1024;
// Reads of one connection in one turn: a fast sender does not keep the others waiting.
constexpr int kReadsPerTurn = 4;
// A request this small is always read, whatever the others hold.
constexpr std::size_t kSmallRequest = 64 * 1024;
// What a refused client may still send, read and dropped so that the refusal reaches it
// before the connection is closed (closing with bytes unread would reset it).
constexpr std::size_t kDrainBytes = 4 * 1024 * 1024;
constexpr std::chrono::milliseconds kDrainTime{2000};

void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
  // For a family other than IPv4 and IPv6 the text stays empty, so ip is cleared while port keeps
  // the caller's value.
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// A request read whole, as httplib's request reading reads it; the answer goes straight to
// the socket, which must take it within the time allowed.
class ReadRequestStream final : public httplib::Stream {
 public:
  ReadRequestStream(int socket, const std::string& request, std::chrono::milliseconds write_time)
      : socket_(socket), request_(request), write_time_(write_time) {}

  bool is_readable() const override { return offset_ < request_.size(); }
  bool is_writable() const override { return !failed_; }

  ssize_t read(char* ptr, size_t size) override {
    // offset_ never passes the request's size, so the subtraction cannot wrap; once all is taken
    // this returns 0, which a reader sees as the end of the stream.
    const std::size_t taken = std::min(size, request_.size() - offset_);
    std::memcpy(ptr, request_.data() + offset_, taken);
    offset_ += taken;
    return static_cast<ssize_t>(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // The time allowed runs from the answer's first byte: the calculation before it takes its
    // own time.
    if (!writing_) {
      writing_ = true;
      write_end_ = std::chrono::steady_clock::now() + write_time_;
    }
    std::size_t sent = 0;
    while (!failed_ && sent < size) {
      // The socket is non-blocking, so a full send buffer shows as EAGAIN and is waited out below.
      // MSG_NOSIGNAL turns a client that has gone into an error here instead of a SIGPIPE.
      const ssize_t done = ::send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (done > 0) {
        sent += static_cast<std::size_t>(done);
      } else if (done < 0 && errno == EINTR) {
        continue;
      } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        wait_writable();
      } else {
        failed_ = true;
      }
    }
    // A failure is lasting: later writes skip the loop and return -1 at once, and answer() then
    // has the connection closed.
    return failed_ ? -1 : static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      address_of(address, ip, port);
  }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      address_of(address, ip, port);
  }

  socket_t socket() const override { return socket_; }
  /// Whether the answer could not be sent whole in time.
  bool failed() const { return failed_; }

 private:
  void wait_writable() {
    // The remainder is cut to whole milliseconds, so with 0.6 ms left it counts as 0 and the write
    // fails.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        write_end_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      failed_ = true;
      return;
    }
    pollfd entry{socket_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    // An interrupted poll is no failure: write() tries send again, and the next wait counts only
    // the time still left.
    if (ready == 0 || (ready < 0 && errno != EINTR)) failed_ = true;
  }

  int socket_;
  // Held by reference, so the request must outlive the stream; in answer() it lives in the job,
  // which does.
  const std::string& request_;
  std::size_t offset_ = 0;
  std::chrono::milliseconds write_time_;
  std::chrono::steady_clock::time_point write_end_;
  bool writing_ = false;
  bool failed_ = false;
};

}  // namespace

// Owned by connections_ through a unique_ptr, so the plain pointers in jobs and returns stay valid
// when the map rehashes, until close() erases the entry.
struct ConnectionFront::Connection {
  // kIdle waits for a request's first byte, kReading for the rest of it, kWorking for a handler to
  // give the connection back, and kDraining for a refused client to finish. Only the waiting
  // thread changes the phase.
  enum class Phase { kIdle, kReading, kWorking, kDraining };

  Connection(int socket, RequestLimits limits) : fd(socket), reader(limits) {}

  int fd;
  RequestReader reader;
  Phase phase = Phase::kIdle;
  // What it limits depends on the phase: the idle wait, the request's arrival or the draining. It
  // is ignored during kWorking, when the stream's write time applies to the answer instead.
  Clock::time_point deadline;
  Clock::time_point since;  ///< when it began waiting: the oldest waiting goes first for room
  unsigned served = 0;
  std::size_t drained = 0;
};

ConnectionFront::ConnectionFront(unsigned handlers, FrontLimits limits, Handler handler,
                                 Refusal refusal)
    : limits_(limits), handler_(std::move(handler)), refusal_(std::move(refusal)) {
  // Made before any thread starts: the waiting thread polls it at once, and a throw here leaves no
  // thread to join.
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  waiter_ = std::thread([this] { wait_loop(); });
  for (unsigned i = 0; i < std::max(1u, handlers); ++i)
    handlers_.emplace_back([this] { handle_loop(); });
}

ConnectionFront::~ConnectionFront() {
  // The threads must have ended before the descriptor is closed, since handlers write to it and
  // the waiting thread polls it.
  stop();
  ::close(wake_fd_);
}

void ConnectionFront::adopt(int socket) {
  {
    std::lock_guard lock(mutex_);
    adopted_.push_back(socket);
  }
  wake();
}

void ConnectionFront::stop() {
  // A second caller, such as the destructor after an explicit stop, finds the work done, or blocks
  // until the first caller has finished it.
  std::call_once(stopped_, [this] {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    // Joined before the handlers are told to end: the waiting thread leaves its loop once all
    // connections are closed, which needs the handlers to answer the jobs still queued.
    waiter_.join();
    {
      std::lock_guard lock(mutex_);
      waiting_done_ = true;
      for (std::condition_variable* handler : idle_)
        handler->notify_one();
    }
    for (std::thread& thread : handlers_)
      thread.join();
  });
}

void ConnectionFront::wake() {
  // The eventfd adds up what is written, so several wakes before the next read become one pass of
  // the loop, which takes everything queued.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

void ConnectionFront::wait_loop() {
  std::vector<pollfd> entries;
  std::vector<Connection*> polled;
  for (;;) {
    // The wake descriptor has slot 0, so polled[i] belongs to entries[i + 1].
    entries.assign(1, pollfd{wake_fd_, POLLIN, 0});
    polled.clear();
    // Counted afresh on each pass; read_from() keeps the sum current between the reads of a pass.
    reading_bytes_ = 0;
    for (const auto& [fd, connection] : connections_)
      reading_bytes_ += connection->reader.buffered();
    for (const auto& [fd, connection] : connections_) {
      if (connection->phase == Connection::Phase::kWorking || !may_read(*connection)) continue;
      entries.push_back(pollfd{fd, POLLIN, 0});
      polled.push_back(connection.get());
    }
    const int ready = ::poll(entries.data(), entries.size(), poll_timeout(Clock::now()));
    if (ready < 0 && errno != EINTR) break;
    Clock::time_point now = Clock::now();
    for (std::size_t i = 0; ready > 0 && i < polled.size(); ++i) {
      if (entries[i + 1].revents != 0) read_from(*polled[i], now);
    }
    // Emptied before the queues are taken. The other way round, a wake arriving between the two
    // steps would be swallowed and its item left until some later event.
    if (entries[0].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);
    }
    now = Clock::now();
    // Returned connections go first, so those that close free their places before make_room()
    // counts for the new sockets.
    take_returned(now);
    take_adopted(now);
    expire(now);
    if (stop_begun_ && connections_.empty()) break;
  }
}

int ConnectionFront::poll_timeout(Clock::time_point now) const {
  Clock::time_point nearest = Clock::time_point::max();
  for (const auto& [fd, connection] : connections_) {
    if (connection->phase != Connection::Phase::kWorking)
      nearest = std::min(nearest, connection->deadline);
  }
  // With no deadline to keep, poll sleeps until a socket or the eventfd has something.
  if (nearest == Clock::time_point::max()) return -1;
  if (nearest <= now) return 0;
  // Rounded up: with 0.4 ms left, rounding down would give 0 and the loop would spin until the
  // deadline. The cap of 60000 keeps the value within an int, and waking early merely computes it
  // again.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - now).count();
  return static_cast<int>(std::min<long long>(wait, 60000));
}

bool ConnectionFront::may_read(const Connection& connection) const {
  return connection.reader.buffered() < kSmallRequest || reading_bytes_ < limits_.reading_bytes;
}

void ConnectionFront::read_from(Connection& connection, Clock::time_point now) {
  char bytes[kReadBytes];
  for (int turn = 0; turn < kReadsPerTurn && may_read(connection); ++turn) {
    const ssize_t got = ::recv(connection.fd, bytes, sizeof bytes, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Zero means the client has closed its sending side; a request still incomplete can then never
    // be finished, so the connection goes too.
    if (got <= 0) return close(connection);
    if (connection.phase == Connection::Phase::kDraining) {
      connection.drained += static_cast<std::size_t>(got);
      // Exactly 4 MiB may be dropped; the next byte closes the connection.
      if (connection.drained > kDrainBytes) return close(connection);
      continue;
    }
    const std::size_t before = connection.reader.buffered();
    take_bytes(connection, bytes, static_cast<std::size_t>(got), now);
    // Replaces this connection's old share with its new one: a sum of 100 with a share going from
    // 40 to 60 becomes 120. The min keeps the unsigned subtraction from wrapping.
    reading_bytes_ =
        reading_bytes_ + connection.reader.buffered() - std::min(before, reading_bytes_);
    // A complete request now belongs to a handler, and a refused one drains on later turns, so
    // neither is read further here.
    if (connection.phase != Connection::Phase::kReading) return;
  }
}

void ConnectionFront::take_bytes(Connection& connection, const char* bytes, std::size_t size,
                                 Clock::time_point now) {
  // The deadline is set at the first byte and not moved by later ones, so a client sending a byte
  // now and then still runs out of time. During a stop the shorter grace applies.
  if (connection.phase == Connection::Phase::kIdle) {
    connection.phase = Connection::Phase::kReading;
    connection.deadline = now + limits_.request_time;
    if (stop_begun_) connection.deadline = std::min(connection.deadline, now + limits_.stop_grace);
  }
  connection.reader.feed(std::string_view(bytes, size));
  if (const std::string interim = connection.reader.take_interim(); !interim.empty()) {
    [[maybe_unused]] const ssize_t sent =
        ::send(connection.fd, interim.data(), interim.size(), MSG_NOSIGNAL);
  }
  after_request(connection, now);
}

// Where a connection goes once its reader has taken what came: to a handler, a refusal, or
// back to waiting.
void ConnectionFront::after_request(Connection& connection, Clock::time_point now) {
  // Reached both after new bytes (kReading) and after an answer (kIdle set by take_returned()). In
  // the second case the reader may already hold the next request, whole or in part, for which poll
  // might never report new bytes.
  switch (connection.reader.state()) {
    case RequestReader::State::kComplete:
      return dispatch(connection);
    case RequestReader::State::kRefused:
      return refuse(connection, connection.reader.status(), connection.reader.reason(), now);
    case RequestReader::State::kReading:
      break;
  }
  // More of the same request is awaited, under the deadline it already has.
  if (connection.phase == Connection::Phase::kReading) return;
  if (stop_begun_) return close(connection);
  connection.phase = Connection::Phase::kIdle;
  connection.since = now;
  connection.deadline = now + limits_.idle_time;
  // The start of a next request came along with the last one, so its time runs from now rather
  // than from another byte.
  if (connection.reader.started()) {
    connection.phase = Connection::Phase::kReading;
    connection.deadline = now + limits_.request_time;
  }
}

void ConnectionFront::dispatch(Connection& connection) {
  // Set before the job is queued, since a handler may take it the moment the mutex is released.
  connection.phase = Connection::Phase::kWorking;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{&connection, connection.reader.take()});
    wake_handler();
  }
}

void ConnectionFront::refuse(Connection& connection, int status, const std::string& reason,
                             Clock::time_point now) {
  const std::string answer = refusal_(status, reason);
  // One attempt without waiting, so a client that does not read cannot hold up the waiting thread.
  // Closing just the sending side then lets the client see the answer's end while its own bytes
  // are still drained.
  [[maybe_unused]] const ssize_t sent =
      ::send(connection.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  ::shutdown(connection.fd, SHUT_WR);
  connection.phase = Connection::Phase::kDraining;
  connection.deadline = now + kDrainTime;
}

void ConnectionFront::close(Connection& connection) {
  // Copied because the erase destroys the connection; callers must not touch it afterwards. New
  // sockets enter the map on this same thread, so a descriptor number the system reuses cannot
  // meet the old entry.
  const int fd = connection.fd;
  ::close(fd);
  connections_.erase(fd);
}

void ConnectionFront::expire(Clock::time_point now) {
  // Gathered first, because close() erases from the map being walked.
  std::vector<Connection*> late;
  for (const auto& [fd, connection] : connections_) {
    if (connection->phase != Connection::Phase::kWorking && connection->deadline <= now)
      late.push_back(connection.get());
  }
  for (Connection* connection : late) {
    // Only a request under way is told why, with 408 and, at the default 10000 ms, "within 10 s".
    // Idle and draining connections, and any that run out during a stop, are closed without an
    // answer.
    if (connection->phase == Connection::Phase::kReading && connection->reader.started() &&
        !stop_begun_) {
      refuse(*connection, 408,
             "the request did not come whole within " +
                 std::to_string(limits_.request_time.count() / 1000) + " s",
             now);
    } else {
      close(*connection);
    }
  }
}

void ConnectionFront::take_adopted(Clock::time_point now) {
  std::vector<int> sockets;
  bool stopping = false;
  {
    std::lock_guard lock(mutex_);
    sockets.swap(adopted_);
    stopping = stopping_;
  }
  // Comes before the new sockets are added: begin_stop() closes connections with no request begun,
  // while these still get the grace period to send one.
  if (stopping && !stop_begun_) begin_stop(now);
  for (const int fd : sockets) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Called before the insertion, so the count returns to the limit. If all connections are being
    // answered, none is closed and the new one goes over the limit.
    make_room();
    auto connection = std::make_unique<Connection>(fd, limits_.request);
    connection->since = now;
    connection->deadline = now + (stop_begun_ ? limits_.stop_grace : limits_.idle_time);
    connections_.emplace(fd, std::move(connection));
  }
}

// At the limit of connections, the one that has waited longest for its request makes room: an
// idle one first, then one still sending. One being answered is never cut off.
void ConnectionFront::make_room() {
  if (connections_.size() < limits_.connections) return;
  Connection* oldest = nullptr;
  // Lower goes first. A draining connection comes before even an idle one, as its refusal has
  // already been sent; within a rank the earlier since decides.
  const auto rank = [](const Connection& connection) {
    return connection.phase == Connection::Phase::kDraining ? 0
           : connection.phase == Connection::Phase::kIdle   ? 1
                                                            : 2;
  };
  for (const auto& [fd, connection] : connections_) {
    if (connection->phase == Connection::Phase::kWorking) continue;
    if (oldest == nullptr || rank(*connection) < rank(*oldest) ||
        (rank(*connection) == rank(*oldest) && connection->since < oldest->since))
      oldest = connection.get();
  }
  if (oldest != nullptr) close(*oldest);
}

void ConnectionFront::take_returned(Clock::time_point now) {
  std::vector<Returned> back;
  {
    std::lock_guard lock(mutex_);
    back.swap(returned_);
  }
  for (const Returned& item : back) {
    if (!item.keep) {
      close(*item.connection);
      continue;
    }
    item.connection->phase = Connection::Phase::kIdle;
    after_request(*item.connection, now);
  }
}

// The connections that wait are closed; a request begun has a moment to come whole.
void ConnectionFront::begin_stop(Clock::time_point now) {
  stop_begun_ = true;
  std::vector<Connection*> waiting;
  for (const auto& [fd, connection] : connections_) {
    if (connection->phase == Connection::Phase::kWorking) continue;
    if (connection->phase == Connection::Phase::kReading && connection->reader.started()) {
      // The min can only shorten: 8 s left becomes the default grace of 1 s, while 300 ms left
      // stays as it is.
      connection->deadline = std::min(connection->deadline, now + limits_.stop_grace);
    } else {
      waiting.push_back(connection.get());
    }
  }
  for (Connection* connection : waiting)
    close(*connection);
}

// Called with the mutex held.
void ConnectionFront::wake_handler() {
  if (idle_.empty()) return;  // every handler is busy: the first to finish takes the job
  std::condition_variable* handler = idle_.back();
  // Removed here rather than by the woken thread, so that a second job queued before that thread
  // runs wakes a different one.
  idle_.pop_back();
  handler->notify_one();
}

void ConnectionFront::handle_loop() {
  // Each thread has its own condition variable so that wake_handler() can choose which to wake. It
  // lives on this stack, so its pointer must be out of idle_ before the loop returns.
  std::condition_variable turn;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      while (jobs_.empty() && !waiting_done_) {
        idle_.push_back(&turn);
        turn.wait(lock);
        // Woken for a job another handler took, or spuriously: this one waits again.
        std::erase(idle_, &turn);
      }
      // Tested after the wait, so jobs still queued at the end are answered before the thread
      // leaves.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    answer(std::move(job));
  }
}

void ConnectionFront::answer(Job job) {
  Connection& connection = *job.connection;
  bool stopping = false;
  {
    std::lock_guard lock(mutex_);
    stopping = stopping_;
  }
  // The count comes first in the condition so that it is always made. With the default of 100, the
  // hundredth request is the last on its connection.
  const bool last = ++connection.served >= limits_.requests_per_connection || stopping;
  ReadRequestStream stream(connection.fd, job.request, limits_.write_time);
  bool closed = false;
  bool answered = false;
  try {
    answered = handler_(stream, last, closed);
  } catch (...) {
    answered = false;
  }
  {
    std::lock_guard lock(mutex_);
    // The handler's last use of the connection: once the mutex is released, the waiting thread may
    // close and destroy it.
    returned_.push_back(Returned{&connection, answered && !last && !closed && !stream.failed()});
  }
  wake();
}

}  // namespace tavolen
