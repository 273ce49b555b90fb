#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tavolen {

/// What one request may bring before it is refused: the server reads it whole before a handler
/// sees it, so these bound what any request can cost.
struct RequestLimits {
  std::size_t head_bytes = 16 * 1024;    ///< request line and header lines together
  std::size_t header_lines = 100;        ///< header lines (and chunked trailer lines)
  std::size_t body_bytes = 1024 * 1024;  ///< the body as the handler gets it: unchunked, inflated
};

/// Reads one HTTP/1.1 request from the bytes of a connection as they arrive, and rewrites it as
/// a plain request with a Content-Length: a chunked body is joined and a gzip or deflate body
/// inflated, each counted against the limits as it grows, so that no request grows past them.
class RequestReader {
 public:
  /// Where the request stands after the bytes given so far.
  enum class State { kReading, kComplete, kRefused };

  /// A reader holding to `limits`.
  explicit RequestReader(RequestLimits limits = {});
  ~RequestReader();
  RequestReader(RequestReader&&) noexcept;
  RequestReader& operator=(RequestReader&&) noexcept;

  /// Takes more bytes of the connection. Bytes past a complete request are kept for the next.
  State feed(std::string_view bytes);
  /// The state after the bytes given so far.
  State state() const { return state_; }
  /// Whether some bytes of a request not yet complete have come.
  bool started() const { return state_ == State::kReading && !(pending_.empty() && head_.empty()); }

  /// The complete request, rewritten; the reader then starts on the next, with the bytes that
  /// came after this one.
  std::string take();
  /// "HTTP/1.1 100 Continue" when the client waits for it before sending its body, once.
  std::string take_interim();

  /// The bytes this reader holds for the request it reads.
  std::size_t buffered() const;

  /// The HTTP status of a refused request (400, 413, 414, 415, 431 or 501).
  int status() const { return status_; }
  /// Why it was refused, for the answer's body.
  const std::string& reason() const { return reason_; }

 private:
  class Inflater;
  enum class Part { kHead, kBody, kChunkSize, kChunkData, kChunkEnd, kTrailer };

  void step();
  bool read_line(std::string& line, std::size_t limit, int status, const char* what);
  void read_head();
  void end_head();
  void header(std::string_view line);
  void read_body();
  void read_chunk_size();
  void read_chunk_data();
  void read_chunk_end();
  void read_trailer();
  void add_body(std::string_view bytes);
  void finish();
  void refuse(int status, std::string reason);

  RequestLimits limits_;
  State state_ = State::kReading;
  Part part_ = Part::kHead;
  std::string pending_;  ///< bytes come but not yet read
  std::size_t head_size_ = 0;
  std::size_t lines_ = 0;
  std::string head_;  ///< the rewritten request line and header lines
  std::string body_;
  std::string interim_;
  std::string complete_;
  bool has_length_ = false;
  bool chunked_ = false;
  bool wants_continue_ = false;
  std::size_t remaining_ = 0;  ///< bytes left of the body or of the chunk
  std::size_t raw_size_ = 0;   ///< body bytes as they came, chunked or packed
  std::unique_ptr<Inflater> inflater_;
  int status_ = 0;
  std::string reason_;
};

}  // namespace tavolen
