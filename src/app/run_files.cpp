#include "app/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "huckel/run_failure.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

// No input of a Hückel calculation comes near this; a device that never ends would.
constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void fail_input(const std::string& name, const std::string& reason) {
  throw RunFailure("cannot read input file '" + name + "': " + reason);
}

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser() { ::close(fd_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

InputFile load_input_file(const std::string& name, FileIdentity& identity) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_input(name, std::strerror(errno));
  FileCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail_input(name, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) fail_input(name, "it is a directory");
  identity = {info.st_dev, info.st_ino};

  std::string bytes;
  if (S_ISREG(info.st_mode)) {
    // Refused by its size alone: a sparse file of many gigabytes would otherwise be reserved
    // in full before the first byte is read.
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxInputBytes) {
      fail_input(name, "larger than 256 MiB");
    }
    bytes.resize(static_cast<std::size_t>(info.st_size) + 4096);
  }
  // Read straight into the string, which grows when a pipe or device gives more than the size
  // said; one byte of room beyond the size shows the end without a second pass.
  std::size_t filled = 0;
  for (;;) {
    if (bytes.size() - filled < 4096) {
      const std::size_t grown = std::max<std::size_t>(bytes.size() * 2, filled + 8192);
      bytes.resize(std::min(grown, kMaxInputBytes + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail_input(name, std::strerror(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    if (filled > kMaxInputBytes) fail_input(name, "larger than 256 MiB");
  }
  bytes.resize(filled);
  return input_from_bytes(std::move(bytes));
}

InputFile input_from_bytes(std::string bytes) {
  InputFile file;
  if (bytes.starts_with(kUtf8ByteOrderMark)) {
    // Editors that write a byte-order mark write UTF-8; without this the mark would become part
    // of the title and a quoted title would lose its quotes.
    file.bytes = cp1252_from_utf8(std::string_view(bytes).substr(kUtf8ByteOrderMark.size()));
  } else {
    file.bytes = std::move(bytes);
  }
  return file;
}

void refuse_overwriting_input(const std::string& output_name, const FileIdentity& input) {
  struct stat info {};
  if (::stat(output_name.c_str(), &info) != 0) return;
  if (info.st_dev == input.device && info.st_ino == input.inode) {
    throw RunFailure("report file '" + output_name +
                     "' is the input file; writing the report would destroy it");
  }
}

void refuse_standard_stream_report(const std::string& output_name) {
  struct stat report {};
  if (::stat(output_name.c_str(), &report) != 0 || S_ISCHR(report.st_mode)) return;
  for (const auto& [fd, stream] :
       {std::pair{STDOUT_FILENO, "standard output"}, std::pair{STDERR_FILENO, "standard error"}}) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) continue;
    if (info.st_dev == report.st_dev && info.st_ino == report.st_ino) {
      throw RunFailure("report file '" + output_name + "' is the " + stream +
                       ", which the run also writes to");
    }
  }
}

}  // namespace tavolen
