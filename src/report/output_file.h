#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/replaced_file.h"

namespace tavolen {

/// Opens /dev/null onto each of the descriptors 0, 1 and 2 that is closed, so that no file
/// opened later takes its place, and notes whether standard output was one of them.
void open_closed_standard_streams_noting_output();

/// Whether standard output was closed when the program started: what goes there is lost.
bool standard_output_was_closed();

/// The files a run reads, by device and inode, which none of its outputs may be.
class InputFiles {
 public:
  /// Notes the file `name` leads to (links followed); a name that is not there is left out.
  void add(const std::string& name);
  /// Why `output` may not be written, when it is one of the inputs (through links too); else
  /// empty.
  std::string refusal(const std::string& output) const;

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
    std::string name;
  };
  std::vector<Identity> inputs_;
};

/// The inputs of this run, which every OutputFile refuses to replace.
InputFiles& protected_inputs();

/// An output of `tavolen calc` or `build`: "-" is standard output; a file is written beside the
/// old one and replaces it whole only when `finish(true)` is called after every write went
/// through, so that a run that fails, is stopped or fills the disk leaves the old file as it was.
class OutputFile {
 public:
  /// Opens the output; `error()` says why when it cannot, or when it is one of the inputs.
  explicit OutputFile(std::string name);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Writes `text`, kept in a buffer; after the first failure nothing more is written.
  void write(std::string_view text);
  /// Puts the file in place when `keep` is true and no write failed, else leaves the old file;
  /// the error when a write failed.
  std::string finish(bool keep = true);
  /// Why the output cannot be written; empty while it can.
  const std::string& error() const { return error_; }

 private:
  void flush();
  void fail(const FileFault& fault);

  std::string name_;
  bool standard_output_ = false;
  ReplacedFile file_;
  std::string buffer_;
  std::string error_;
};

/// Writes `bytes` whole to the file `name` through an OutputFile; the error when it cannot.
std::string write_whole_file(const std::string& name, std::string_view bytes);

}  // namespace tavolen
