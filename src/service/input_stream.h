#pragma once

#include <cstdint>
#include <string>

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

  /// The next line without its line end; false at the end of the input or on a read error.
  bool read_line(std::string& line);
  /// Everything not yet read.
  std::string rest();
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
