#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavolen {

/// The bytes of one input, a file or standard input, read through zlib: a gzip-compressed file
/// reads as the text it holds, any other as it is.
class InputStream {
 public:
  /// Opens `path`, or standard input for "-"; `error()` says why when it cannot be read.
  explicit InputStream(const std::string& path);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  /// The next line without its line end, of which at most `longest` + 1 bytes are kept (so that a
  /// line of gigabytes takes no more memory than one just too long); false at the end of the
  /// input or on a read error.
  bool read_line(std::string& line, std::size_t longest = std::string::npos - 1);
  /// Up to `most` of the bytes not yet read, which stay unread (a pipe's too): what is in them
  /// says what the input is. Valid until the next call.
  std::string_view peek(std::size_t most);
  /// Everything not yet read, up to `most` + 1 bytes (past `most` the input is too large).
  std::string rest(std::size_t most = std::string::npos - 1);
  /// Why the input cannot be read, or stopped being readable; empty while it reads.
  const std::string& error() const { return error_; }
  /// Bytes of the file consumed so far (compressed bytes for a compressed file).
  std::uintmax_t position() const;

 private:
  bool fill();

  std::string shown_name_;
  void* file_ = nullptr;  ///< zlib's gzFile
  std::string buffer_;
  std::size_t start_ = 0;  ///< the first byte of buffer_ not yet read
  bool end_ = false;
  std::string error_;
};

}  // namespace tavolen
