#pragma once

#include <sys/types.h>
#include <string>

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
  void open_in_place();
  /// Creates the temporary file; the error number when it cannot, else 0.
  int open_temporary(const std::string& target);
  void flush();
  void discard();
  [[noreturn]] void fail(const std::string& action, int error);

  std::string name_;
  std::string target_;     ///< the regular file the report replaces, links followed
  std::string temporary_;  ///< the temporary file; empty when written in place
  int fd_ = -1;
  int pending_ = -1;                  ///< the slot that lets a signal remove the temporary file
  bool cut_at_first_record_ = false;  ///< a regular file written in place
  bool existed_ = false;  ///< whether `target_` was there: its permissions go to the report
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  std::string buffer_;
};

/// Longest record the report file takes.
inline constexpr std::size_t kMaxReportRecord = 1024;

}  // namespace tavolen
