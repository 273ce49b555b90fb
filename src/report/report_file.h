#pragma once

#include <sys/types.h>
#include <string>

#include "textio/layout.h"

namespace tavolen {

/// The report file: records end with CR LF. Opening leaves an existing file as it is; the first
/// record cuts it to nothing, so a run that stops before its report changes nothing. Write
/// errors end the run through RunFailure.
class ReportFile final : public Destination {
 public:
  /// Opens (creating when absent) the file for writing; throws RunFailure when it cannot.
  explicit ReportFile(std::string name);
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void put_record(std::string_view record) override;
  /// Writes what is buffered and closes the file; throws RunFailure when the write fails.
  void close();
  /// Whether any record has been written.
  bool started() const { return started_; }

 private:
  void flush();
  [[noreturn]] void fail(const std::string& action, int error);

  std::string name_;
  int fd_ = -1;
  bool regular_ = false;
  bool started_ = false;
  std::string buffer_;
};

/// Longest record the report file takes.
inline constexpr std::size_t kMaxReportRecord = 1024;

}  // namespace tavolen
