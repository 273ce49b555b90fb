#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "huckel/run_failure.h"

namespace tavolen {
namespace {

// Records are gathered and written in pieces of this size: large enough for few system calls,
// small enough that the buffer's pages cost a batch run little.
constexpr std::size_t kFlushSize = 1 << 14;

}  // namespace

ReportFile::ReportFile(std::string name) : name_(std::move(name)) {
  fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int error = errno;
    throw RunFailure("cannot open report file '" + name_ + "': " + std::strerror(error));
  }
  struct stat info {};
  regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  buffer_.reserve(kFlushSize + kMaxReportRecord + 2);
}

ReportFile::~ReportFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReportFile::fail(const std::string& action, int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  throw RunFailure("cannot " + action + " report file '" + name_ + "': " + std::strerror(error) +
                   "; the report is incomplete");
}

void ReportFile::put_record(std::string_view record) {
  if (fd_ < 0) throw RunFailure("report file '" + name_ + "' is closed");
  if (record.size() > kMaxReportRecord) {
    throw RunFailure("record of " + std::to_string(record.size()) + " characters too long for '" +
                     name_ + "'; the report is incomplete");
  }
  if (!started_) {
    started_ = true;
    // The report replaces whatever the file held, however long it was.
    if (regular_ && ::ftruncate(fd_, 0) != 0) fail("empty", errno);
  }
  buffer_.append(record).append("\r\n");
  if (buffer_.size() >= kFlushSize) flush();
}

void ReportFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write", errno);
    }
    if (written == 0) fail("write", ENOSPC);
    done += static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

void ReportFile::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    throw RunFailure("cannot write report file '" + name_ + "': " + std::strerror(error) +
                     "; the report is incomplete");
  }
}

}  // namespace tavolen
