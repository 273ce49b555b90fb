/*
 * Turns the raw bytes of a connection into one rewritten HTTP request at a time, held to fixed
 * limits. feed() appends to pending_ and runs step(), which calls the reader for the current part
 * until the request completes, is refused, or needs bytes that have not come. Body bytes pass
 * through add_body(), which counts them and inflates them if packed, and finish() joins head and
 * body into complete_. A complete request stops the parsing until take() hands it over and starts
 * on the bytes kept behind it. A refusal is final and drops the buffered input.
 */
#include "serve/request_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace tavolen {
namespace {

// The request line has this cap of its own, within the head's limit, so that an overlong target
// answers 414 and not 431.
constexpr std::size_t kMaxRequestLine = 8192;
constexpr std::size_t kMaxChunkSizeLine = 1024;
// Output room given to zlib per call, and so also the most that a body can overshoot its limit
// before inflate() notices.
constexpr std::size_t kInflateStep = 16 * 1024;

std::string lower(std::string_view text) {
  std::string lowered(text);
  // The cast to unsigned char is needed: tolower is undefined for a negative char, which a byte
  // over 127 may be.
  for (char& c : lowered)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks only must end here, since substr would throw when given npos as its start.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Blanks and control characters are not allowed in a name, so "Host : x" is refused for the space
// before its colon.
bool is_token(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 32 && byte < 127 && c != ':' && c != '"' && c != '(' && c != ')';
  });
}

std::string mebibytes(std::size_t bytes) {
  return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

}  // namespace

// zlib's inflation of a gzip or zlib stream, grown no further than the body's limit.
class RequestReader::Inflater {
 public:
  enum class Result { kOk, kTooLarge, kBad };

  // 15 is zlib's largest window, and adding 32 makes it tell a gzip from a zlib header by itself,
  // so both encodings share this one path.
  Inflater() { ready_ = inflateInit2(&stream_, 15 + 32) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  // The stream's state must be ended exactly once, and zlib keeps a pointer back to its z_stream.
  // The reader holds this object by pointer, so moving the reader leaves it in place.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Appends to `out` what `bytes` unpack to. It may be called again with the next piece, as the
  // stream's state stays between calls; kOk means only that nothing is wrong so far, and ended()
  // tells whether the stream is whole.
  Result inflate(std::string_view bytes, std::string& out, std::size_t limit) {
    if (!ready_ || (ended_ && !bytes.empty())) return Result::kBad;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = static_cast<uInt>(bytes.size());
    while (!ended_) {
      const std::size_t used = out.size();
      out.resize(used + kInflateStep);
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      stream_.avail_out = static_cast<uInt>(kInflateStep);
      const int code = ::inflate(&stream_, Z_NO_FLUSH);
      // Cuts off the room zlib left unused: with 16384 bytes offered and 16000 left over, `out`
      // grows by 384.
      out.resize(used + kInflateStep - stream_.avail_out);
      if (out.size() > limit) return Result::kTooLarge;
      // A full output buffer may mean that more is waiting inside zlib, so the loop goes on even
      // with no input left. If nothing was waiting, the next call gives Z_BUF_ERROR, which is no
      // failure here.
      if (code == Z_STREAM_END) {
        ended_ = true;
      } else if (code == Z_BUF_ERROR ||
                 (code == Z_OK && stream_.avail_in == 0 && stream_.avail_out != 0)) {
        break;  // all the input taken
      } else if (code != Z_OK) {
        return Result::kBad;
      }
    }
    // Bytes after the stream's end are refused, so a second gzip member joined to the first is not
    // accepted.
    return ended_ && stream_.avail_in != 0 ? Result::kBad : Result::kOk;
  }

  bool ended() const { return ended_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
  bool ended_ = false;
};

RequestReader::RequestReader(RequestLimits limits) : limits_(limits) {}
// The destructor and the moves are defined here because unique_ptr needs the whole Inflater type,
// which the header only declares.
RequestReader::~RequestReader() = default;
RequestReader::RequestReader(RequestReader&&) noexcept = default;
RequestReader& RequestReader::operator=(RequestReader&&) noexcept = default;

// While a complete request waits for take(), new bytes are only stored, so complete_ is not
// overwritten.
RequestReader::State RequestReader::feed(std::string_view bytes) {
  if (state_ == State::kRefused) return state_;
  pending_.append(bytes);
  if (state_ == State::kReading) step();
  return state_;
}

std::string RequestReader::take() {
  std::string request = std::move(complete_);
  complete_.clear();
  if (state_ == State::kComplete) {
    state_ = State::kReading;
    // The next request may already be whole in pending_, so the state can be kComplete or kRefused
    // right after take(), with no further feed().
    step();
  }
  return request;
}

// Counts capacity, not size, because a string keeps its room after an erase.
std::size_t RequestReader::buffered() const {
  return pending_.capacity() + body_.capacity() + complete_.capacity();
}

std::string RequestReader::take_interim() {
  return std::exchange(interim_, {});
}

// Goes on only while a part took bytes from pending_. Each reader must therefore consume something
// whenever it changes part_, or the loop would stop with readable bytes left.
void RequestReader::step() {
  std::size_t before = 0;
  do {
    before = pending_.size();
    switch (part_) {
      case Part::kHead:
        read_head();
        break;
      case Part::kBody:
        read_body();
        break;
      case Part::kChunkSize:
        read_chunk_size();
        break;
      case Part::kChunkData:
        read_chunk_data();
        break;
      case Part::kChunkEnd:
        read_chunk_end();
        break;
      case Part::kTrailer:
        read_trailer();
        break;
    }
  } while (state_ == State::kReading && pending_.size() < before);
}

// Takes one line off pending_, without its LF or CRLF. False means either that the line is not
// whole yet, with pending_ untouched, or that it was refused; callers just return in both cases.
bool RequestReader::read_line(std::string& line, std::size_t limit, int status, const char* what) {
  const std::size_t end = pending_.find('\n');
  if (end == std::string::npos || end > limit) {
    // With no newline found, `end` is npos and the pending size is measured instead, so an endless
    // line is refused without waiting for its end.
    if (std::min(end, pending_.size()) > limit)
      refuse(status, std::string(what) + " is over " + std::to_string(limit) + " bytes");
    return false;
  }
  line.assign(pending_, 0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pending_.erase(0, end + 1);
  return true;
}

void RequestReader::read_head() {
  const bool first = head_.empty();
  std::string line;
  // Two bytes are counted for each line end, so head_size_ can pass the limit slightly: 16000 plus
  // a bare-LF line of 384 gives 16386 of 16384. The min keeps the unsigned subtraction from
  // wrapping round to a huge room.
  const std::size_t room = limits_.head_bytes - std::min(head_size_, limits_.head_bytes);
  if (first && !read_line(line, std::min(room, kMaxRequestLine), 414, "the request line")) return;
  if (!first && !read_line(line, room, 431, "the request's head")) return;
  head_size_ += line.size() + 2;
  if (++lines_ > limits_.header_lines + 1) {
    return refuse(
        431, "the request has more than " + std::to_string(limits_.header_lines) + " header lines");
  }
  if (first) {
    if (line.empty()) return;  // a blank line before a request is passed over
    const std::size_t space = line.rfind(' ');
    const std::string version = space == std::string::npos ? "" : line.substr(space + 1);
    // Equal first and last positions mean one space or none, so the target is missing.
    if (line.find(' ') == space || (version != "HTTP/1.1" && version != "HTTP/1.0"))
      return refuse(400, "the request line is not 'METHOD TARGET HTTP/1.1'");
    head_ = line + "\r\n";
  } else if (line.empty()) {
    end_head();
  } else if (line.front() == ' ' || line.front() == '\t') {
    // The line before is already in head_ or acted upon, so a continuation could no longer be
    // joined to it.
    refuse(400, "a header line is folded onto the next");
  } else {
    header(line);
  }
}

// Headers that frame or encode the body are acted on and left out of head_, since the rewritten
// body is plain and finish() writes its own length. Other lines are copied as they came.
void RequestReader::header(std::string_view line) {
  const std::size_t colon = line.find(':');
  const std::string_view name = line.substr(0, colon);
  if (colon == std::string_view::npos || !is_token(name))
    return refuse(400, "a header line is not 'Name: value'");
  const std::string key = lower(name);
  const std::string value = lower(trimmed(line.substr(colon + 1)));
  if (key == "content-length") {
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // A repeated Content-Length passes only if it gives the same number. Overflow is let through
    // to the next test, because "99999999999999999999999" is a valid number that is too large:
    // 413, not 400.
    if (value.empty() || end != value.data() + value.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range) ||
        (has_length_ && length != remaining_))
      return refuse(400, "the Content-Length is not one whole number");
    if (error == std::errc::result_out_of_range || length > limits_.body_bytes)
      return refuse(413, "the request body is over " + mebibytes(limits_.body_bytes));
    has_length_ = true;
    remaining_ = length;
  } else if (key == "transfer-encoding") {
    if (value != "chunked") return refuse(501, "only the chunked Transfer-Encoding is read");
    chunked_ = true;
  } else if (key == "content-encoding") {
    if (value == "gzip" || value == "x-gzip" || value == "deflate") {
      if (!inflater_) inflater_ = std::make_unique<Inflater>();
    } else if (value != "identity") {
      refuse(415, "the request's Content-Encoding must be gzip, deflate or identity");
    }
  } else if (key == "expect") {
    if (value != "100-continue") return refuse(417, "only 'Expect: 100-continue' is met");
    wants_continue_ = true;
  } else {
    head_.append(line);
    head_.append("\r\n");
  }
}

void RequestReader::end_head() {
  // The two could disagree on where the body ends, and so on where the next request starts.
  if (chunked_ && has_length_)
    return refuse(400, "the request has both a Content-Length and a Transfer-Encoding");
  // remaining_ was checked against the body limit in header(), so this reserves no more than that.
  // A packed body's final size is unknown, so nothing is reserved for it.
  if (!inflater_) body_.reserve(remaining_);
  const bool body = chunked_ || remaining_ > 0;
  if (wants_continue_ && body) interim_ = "HTTP/1.1 100 Continue\r\n\r\n";
  if (chunked_) {
    part_ = Part::kChunkSize;
  } else if (body) {
    part_ = Part::kBody;
  } else {
    finish();
  }
}

void RequestReader::read_body() {
  const std::size_t taken = std::min(remaining_, pending_.size());
  add_body(std::string_view(pending_).substr(0, taken));
  pending_.erase(0, taken);
  remaining_ -= taken;
  // add_body() may have refused the request; finish() would then overwrite that state with
  // kComplete.
  if (state_ == State::kReading && remaining_ == 0) finish();
}

void RequestReader::read_chunk_size() {
  std::string line;
  if (!read_line(line, kMaxChunkSizeLine, 400, "a chunk's size line")) return;
  // Drops a chunk extension: "1A;name=x" leaves "1A", a chunk of 26 bytes.
  const std::string_view digits = trimmed(std::string_view(line).substr(0, line.find(';')));
  std::size_t size = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
  if (digits.empty() || end != digits.data() + digits.size() ||
      (error != std::errc() && error != std::errc::result_out_of_range))
    return refuse(400, "a chunk's size is not a hexadecimal number");
  // Bounds one chunk only; add_body() bounds their sum.
  if (error == std::errc::result_out_of_range || size > limits_.body_bytes)
    return refuse(413, "the request body is over " + mebibytes(limits_.body_bytes));
  remaining_ = size;
  part_ = size == 0 ? Part::kTrailer : Part::kChunkData;
}

void RequestReader::read_chunk_data() {
  const std::size_t taken = std::min(remaining_, pending_.size());
  add_body(std::string_view(pending_).substr(0, taken));
  pending_.erase(0, taken);
  remaining_ -= taken;
  if (state_ == State::kReading && remaining_ == 0) part_ = Part::kChunkEnd;
}

void RequestReader::read_chunk_end() {
  std::string line;
  // Two bytes are enough for the CRLF that must follow the chunk's data.
  if (!read_line(line, 2, 400, "the end of a chunk")) return;
  if (!line.empty()) return refuse(400, "a chunk is longer than its size");
  part_ = Part::kChunkSize;
}

// Trailer lines are dropped, not passed on, but share the head's counts of bytes and lines, so
// they add no allowance of their own.
void RequestReader::read_trailer() {
  std::string line;
  const std::size_t room = limits_.head_bytes - std::min(head_size_, limits_.head_bytes);
  if (!read_line(line, room, 431, "the request's head")) return;
  head_size_ += line.size() + 2;
  if (line.empty()) return finish();
  if (++lines_ > limits_.header_lines + 1) {
    refuse(431,
           "the request has more than " + std::to_string(limits_.header_lines) + " header lines");
  }
}

void RequestReader::add_body(std::string_view bytes) {
  // Counts bytes before inflation, so packed input is bounded even if it unpacks to little.
  raw_size_ += bytes.size();
  if (raw_size_ > limits_.body_bytes)
    return refuse(413, "the request body is over " + mebibytes(limits_.body_bytes));
  if (!inflater_) {
    body_.append(bytes);
  } else {
    switch (inflater_->inflate(bytes, body_, limits_.body_bytes)) {
      case Inflater::Result::kOk:
        break;
      case Inflater::Result::kTooLarge:
        return refuse(413, "the request body unpacks to over " + mebibytes(limits_.body_bytes));
      case Inflater::Result::kBad:
        return refuse(400, "the request body is not whole gzip or deflate data");
    }
  }
  if (body_.size() > limits_.body_bytes)
    refuse(413, "the request body is over " + mebibytes(limits_.body_bytes));
}

void RequestReader::finish() {
  // A stream cut short is found only here, when no more bytes are due. A body of no bytes at all
  // passes, even if an encoding was named.
  if (inflater_ && !inflater_->ended() && raw_size_ > 0)
    return refuse(400, "the request body is not whole gzip or deflate data");
  complete_ = std::move(head_);
  if (has_length_ || chunked_)
    complete_ += "Content-Length: " + std::to_string(body_.size()) + "\r\n";
  complete_ += "\r\n";
  complete_.reserve(complete_.size() + body_.size());
  complete_ += body_;
  state_ = State::kComplete;
  part_ = Part::kHead;
  // A moved-from string has no promised content, and read_head() and started() take an empty head_
  // to mean that no request line was read.
  head_.clear();
  std::string().swap(body_);  // a connection kept open holds no room of its last body
  head_size_ = 0;
  lines_ = 0;
  raw_size_ = 0;
  has_length_ = false;
  chunked_ = false;
  wants_continue_ = false;
  remaining_ = 0;
  inflater_.reset();
}

// Callers must return after this or check state_, as pending_ is now empty and views into it are
// dead. Nothing sets the state back, so later feed() calls ignore their bytes.
void RequestReader::refuse(int status, std::string reason) {
  state_ = State::kRefused;
  status_ = status;
  reason_ = std::move(reason);
  std::string().swap(pending_);
  std::string().swap(body_);
}

}  // namespace tavolen
