#pragma once

#include <string>

#include "report/replaced_file.h"
#include "textio/layout.h"

namespace tavolen {

/// The report file: records end with CR LF. A regular file (or a name not yet taken) is written
/// to a temporary file beside it, `.NAME.tavolen-XXXXXX`, which replaces it by a rename only when
/// the report is complete: until then the old file stays as it was, whatever stops the run. A
/// device or a FIFO is written in place, and so is a file in a folder where no file can be made
/// (its first record cuts it). Write errors end the run through RunFailure.
class ReportFile final : public Destination {
 public:
  /// Opens the file for writing (for a regular file: creates the temporary file); throws
  /// RunFailure when it cannot.
  explicit ReportFile(std::string name);
  /// Removes the temporary file of a report that was not closed.
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void put_record(std::string_view record) override;
  /// Writes what is buffered and puts the report in place; throws RunFailure when that fails.
  void close();

 private:
  void flush();
  [[noreturn]] void fail(const FileFault& fault, bool in_place);

  std::string name_;
  ReplacedFile file_;
  std::string buffer_;
};

/// Longest record the report file takes.
inline constexpr std::size_t kMaxReportRecord = 1024;

}  // namespace tavolen
