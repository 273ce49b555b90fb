#include "inputs/input_stream.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "textio/translation.h"

namespace tavolen {
namespace {

// Large reads: a molecule file of millions of lines is read in a few hundred calls.
constexpr unsigned kReadBytes = 256U << 10;

// A line runs on this far past its limit before the input is given up: a device that never
// ends a line would otherwise be read for ever.
constexpr std::size_t kMostSkipped = std::size_t{256} << 20;

gzFile handle(void* file) {
  return static_cast<gzFile>(file);
}

// zlib names a file it opened from a descriptor "<fd:N>"; the message names the file itself.
const char* without_descriptor(const char* message) {
  if (std::strncmp(message, "<fd:", 4) != 0) return message;
  const char* end = std::strstr(message, ">: ");
  return end != nullptr ? end + 3 : message;
}

}  // namespace

InputStream::InputStream(const std::string& path) : shown_name_(path == "-" ? "stdin" : path) {
  // Standard input is read through a descriptor of its own, so that closing the stream leaves
  // the process's standard input open.
  const int descriptor = path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                     : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error_ = tr_format("cannot read '%s': %s", shown_name_.c_str(), std::strerror(errno));
    return;
  }
  file_ = gzdopen(descriptor, "rb");
  if (file_ == nullptr) {
    ::close(descriptor);
    error_ = tr_format("cannot read '%s': %s", shown_name_.c_str(), std::strerror(ENOMEM));
    return;
  }
  gzbuffer(handle(file_), kReadBytes);
}

InputStream::~InputStream() {
  if (file_ != nullptr) gzclose(handle(file_));
}

bool InputStream::fill() {
  if (end_ || file_ == nullptr) return false;
  buffer_.erase(0, start_);
  start_ = 0;
  const std::size_t used = buffer_.size();
  buffer_.resize(used + kReadBytes);
  const int got = gzread(handle(file_), buffer_.data() + used, kReadBytes);
  buffer_.resize(used + static_cast<std::size_t>(std::max(got, 0)));
  if (got > 0) return true;
  end_ = true;
  int code = Z_OK;
  const char* message = gzerror(handle(file_), &code);
  if (code == Z_ERRNO) message = std::strerror(errno);
  if (got < 0 || code != Z_OK) {
    error_ = tr_format("cannot read '%s': %s", shown_name_.c_str(),
                       message != nullptr ? without_descriptor(message) : "read error");
  }
  return false;
}

bool InputStream::read_line(std::string& line, std::size_t longest) {
  std::size_t searched = start_;
  bool cut = false;  // the line's first longest + 1 bytes are in `line`, the rest is skipped
  std::size_t skipped = 0;
  for (;;) {
    const std::size_t end = buffer_.find('\n', searched);
    if (end != std::string::npos) {
      if (!cut) line.assign(buffer_, start_, std::min(end - start_, longest + 1));
      start_ = end + 1;
      return true;
    }
    if (!cut && buffer_.size() - start_ > longest) {
      line.assign(buffer_, start_, longest + 1);
      cut = true;
    }
    if (cut) {
      skipped += buffer_.size() - start_;
      start_ = buffer_.size();
      if (skipped > kMostSkipped) {
        end_ = true;
        error_ = tr_format("cannot read '%s': a line runs on past %s MiB without its end",
                           shown_name_.c_str(), std::to_string(kMostSkipped >> 20).c_str());
        return false;
      }
    }
    searched = buffer_.size() - start_;  // where the search goes on once the buffer is refilled
    if (!fill()) break;
  }
  if (cut) return true;
  if (start_ >= buffer_.size()) return false;
  line.assign(buffer_, start_, std::min(buffer_.size() - start_, longest + 1));  // no line end
  start_ = buffer_.size();
  return true;
}

std::string_view InputStream::peek(std::size_t most) {
  while (buffer_.size() - start_ < most && fill()) {
  }
  return std::string_view(buffer_).substr(start_, most);
}

std::string InputStream::rest(std::size_t most) {
  while (buffer_.size() - start_ <= most && fill()) {
  }
  std::string text = buffer_.substr(start_, std::min(buffer_.size() - start_, most + 1));
  buffer_.clear();
  start_ = 0;
  return text;
}

std::uintmax_t InputStream::position() const {
  if (file_ == nullptr) return 0;
  const z_off_t offset = gzoffset(handle(file_));
  return offset > 0 ? static_cast<std::uintmax_t>(offset) : 0;
}

}  // namespace tavolen
