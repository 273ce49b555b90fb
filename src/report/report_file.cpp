/*
 * Gathers report records in memory and passes them to a ReplacedFile in pieces of about 16 KiB.
 * The constructor opens the file, put_record fills the buffer, and close has to follow the last
 * record: it alone writes the remainder and commits, while the destructor writes no buffered text.
 */
#include "report/report_file.h"

#include <cstring>

#include "huckel/run_failure.h"

namespace tavolen {
namespace {

// Records are gathered and written in pieces of this size: large enough for few system calls,
// small enough that the buffer's pages cost a batch run little.
constexpr std::size_t kFlushSize = 1 << 14;

}  // namespace

ReportFile::ReportFile(std::string name) : name_(std::move(name)) {
  // A record is appended to at most 16383 bytes, so the fullest buffer is 16383 + 1024 + 2 = 17409
  // bytes and fits this reservation without reallocating.
  buffer_.reserve(kFlushSize + kMaxReportRecord + 2);
  if (const std::optional<FileFault> fault = file_.open(name_)) {
    throw RunFailure("cannot open report file '" + name_ + "': " + std::strerror(fault->error));
  }
}

ReportFile::~ReportFile() = default;

void ReportFile::fail(const FileFault& fault, bool in_place) {
  buffer_.clear();
  throw RunFailure("cannot " + std::string(fault.action) + " report file '" + name_ +
                   "': " + std::strerror(fault.error) + "; the report is incomplete" +
                   (in_place ? "" : " and '" + name_ + "' was not changed"));
}

void ReportFile::put_record(std::string_view record) {
  if (!file_.is_open()) throw RunFailure("report file '" + name_ + "' is closed");
  if (record.size() > kMaxReportRecord) {
    throw RunFailure("record of " + std::to_string(record.size()) + " characters too long for '" +
                     name_ + "'; the report is incomplete");
  }
  if (file_.cut_pending()) {
    if (const std::optional<FileFault> fault = file_.cut()) fail(*fault, true);
  }
  buffer_.append(record).append("\r\n");
  if (buffer_.size() >= kFlushSize) flush();
}

void ReportFile::flush() {
  // Read before the write: a failed write discards the file, and in_place() depends on the
  // temporary name.
  const bool in_place = file_.in_place();
  if (const std::optional<FileFault> fault = file_.write(buffer_)) fail(*fault, in_place);
  buffer_.clear();
}

void ReportFile::close() {
  if (!file_.is_open()) return;
  flush();
  const bool in_place = file_.in_place();
  if (const std::optional<FileFault> fault = file_.commit()) fail(*fault, in_place);
}

}  // namespace tavolen
