#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <string_view>

namespace tavolen {

/// Why a replaced file could not be written: what was being done ("open", "write", "empty",
/// "replace") and the error number.
struct FileFault {
  const char* action = "write";
  int error = 0;
};

/// A file that replaces the one of its name whole: a regular file (or a name not yet taken) is
/// written to a temporary file beside it, `.NAME.tavolen-XXXXXX`, renamed over the old file (its
/// permissions kept, links followed and left as they are) only by `commit()`; a file not
/// committed, a failed write and a signal that ends the process remove the temporary file. A
/// device or a FIFO is written in place, and so is a file in a folder where no file can be made
/// (`cut()` then empties it).
class ReplacedFile {
 public:
  ReplacedFile() = default;
  /// Removes the temporary file of a file not committed.
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  /// Opens `name` for writing; the fault when it cannot.
  std::optional<FileFault> open(const std::string& name);
  /// Writes all of `bytes`; the fault when it cannot, after which the file is discarded.
  std::optional<FileFault> write(std::string_view bytes);
  /// Empties a regular file written in place, once, before its first bytes.
  std::optional<FileFault> cut();
  /// Puts the file in place; the fault when that fails, after which the file is discarded.
  std::optional<FileFault> commit();
  /// Closes and removes the temporary file; the old file stays as it was.
  void discard();

  /// Whether the file is open.
  bool is_open() const { return fd_ >= 0; }
  /// Whether the file is written in place rather than beside the old one.
  bool in_place() const { return temporary_.empty(); }
  /// Whether a regular file written in place still waits to be emptied.
  bool cut_pending() const { return cut_pending_; }

 private:
  std::optional<FileFault> open_in_place(const std::string& name);
  int open_temporary(const std::string& target);
  std::optional<FileFault> failed(const char* action, int error);

  std::string target_;     ///< the regular file replaced, links followed
  std::string temporary_;  ///< the temporary file; empty when written in place
  int fd_ = -1;
  int pending_ = -1;  ///< the slot that lets a signal remove the temporary file
  bool cut_pending_ = false;
  bool existed_ = false;  ///< whether `target_` was there: its permissions go to the new file
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
};

/// The file a name leads to through its symbolic links.
std::string follow_links(std::string name);

}  // namespace tavolen
