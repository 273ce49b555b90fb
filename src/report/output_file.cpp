/*
 * Collects output text and sends it either to standard output or, in pieces, to a file that takes
 * its name only at the end. The constructor first checks the name against the shared list of
 * inputs, so inputs must be added to that list before an output is opened. The first error is
 * stored and turns later writes into no-ops, and finish() reports it, so callers may check once at
 * the end.
 */
#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textio/encoding.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// Written in pieces of this size: few system calls, and a bounded buffer however large the
// output.
constexpr std::size_t kFlushSize = std::size_t{1} << 16;

bool g_standard_output_closed = false;

std::string reason_of(int error) {
  return std::strerror(error);
}

}  // namespace

void open_closed_standard_streams_noting_output() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) g_standard_output_closed = true;
    // open() takes the lowest free descriptor, which is this one.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool standard_output_was_closed() {
  return g_standard_output_closed;
}

void InputFiles::add(const std::string& name) {
  struct stat info {};
  // Only regular files are recorded, so a device such as /dev/null can be both input and output.
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  inputs_.push_back({info.st_dev, info.st_ino, name});
}

std::string InputFiles::refusal(const std::string& output) const {
  struct stat info {};
  if (output == "-" || ::stat(output.c_str(), &info) != 0) return {};
  for (const Identity& input : inputs_) {
    if (input.device == info.st_dev && input.inode == info.st_ino) {
      return tr_format("output '%s' is the input file '%s'; writing it would destroy it",
                       output.c_str(), input.name.c_str());
    }
  }
  return {};
}

InputFiles& protected_inputs() {
  static InputFiles inputs;
  return inputs;
}

// The test reads name_, not the moved-from parameter, which relies on name_ being declared before
// standard_output_.
OutputFile::OutputFile(std::string name) : name_(std::move(name)), standard_output_(name_ == "-") {
  if (standard_output_) return;
  error_ = protected_inputs().refusal(name_);
  if (!error_.empty()) return;
  if (const std::optional<FileFault> fault = file_.open(name_)) fail(*fault);
}

void OutputFile::fail(const FileFault& fault) {
  const std::string shown = standard_output_ ? tr("standard output") : "'" + name_ + "'";
  error_ = tr_format("cannot write %s: %s", shown.c_str(), reason_of(fault.error).c_str());
  buffer_.clear();
  file_.discard();
}

void OutputFile::write(std::string_view text) {
  if (!error_.empty() || text.empty()) return;
  if (standard_output_) {
    if (standard_output_was_closed()) {
      error_ = tr("cannot write standard output: it is closed");
    } else {
      // Names and titles in the text are shown escaped on a terminal, not obeyed by it.
      static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
      const std::string shown = terminal ? visible_controls_in_lines(text) : std::string();
      const std::string_view written = terminal ? std::string_view(shown) : text;
      if (std::fwrite(written.data(), 1, written.size(), stdout) != written.size())
        fail({"write", errno});
    }
    return;
  }
  // A file written in place keeps its old contents until the first non-empty text arrives; it must
  // be emptied before any flush.
  if (file_.cut_pending()) {
    if (const std::optional<FileFault> fault = file_.cut()) return fail(*fault);
  }
  buffer_.append(text);
  // With 65,000 bytes held, adding 1,000 makes 66,000, past the 65,536 mark, and all of them go
  // out together.
  if (buffer_.size() >= kFlushSize) flush();
}

void OutputFile::flush() {
  if (const std::optional<FileFault> fault = file_.write(buffer_)) return fail(*fault);
  buffer_.clear();
}

std::string OutputFile::finish(bool keep) {
  if (standard_output_) {
    // Text may still sit in the stdio buffer, so a full disk can first show up here; `keep` has no
    // effect on standard output.
    if (error_.empty() && std::fflush(stdout) != 0) fail({"write", errno});
    return error_;
  }
  if (!error_.empty() || !keep) {
    file_.discard();
    return error_;
  }
  flush();
  // A failed last flush has already discarded the file through fail(), so commit() must not follow
  // it.
  if (error_.empty()) {
    if (const std::optional<FileFault> fault = file_.commit()) fail(*fault);
  }
  return error_;
}

std::string write_whole_file(const std::string& name, std::string_view bytes) {
  OutputFile file(name);
  file.write(bytes);
  return file.finish();
}

}  // namespace tavolen
