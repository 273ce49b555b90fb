/*
 * Writes text to standard output or a named file and keeps the first error, after which write()
 * does nothing and finish() reports it.
 */
#include "service/sink.h"

#include <cerrno>
#include <cstring>

#include "textio/translation.h"

namespace tavolen {
namespace {

std::string write_error(const std::string& name) {
  // Reads errno, so it has to be called straight after the call that failed.
  return tr_format("cannot write '%s': %s", name.c_str(), std::strerror(errno));
}

}  // namespace

Sink::Sink(const std::string& name) : name_(name) {
  if (name == "-") {
    file_ = stdout;
  } else if ((file_ = std::fopen(name.c_str(), "wb")) == nullptr) {
    error_ = write_error(name);
  }
}

Sink::~Sink() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

void Sink::write(const std::string& text) {
  if (file_ == nullptr || !error_.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) error_ = write_error(name_);
}

std::string Sink::finish() {
  if (file_ != nullptr && error_.empty() && std::fflush(file_) != 0) error_ = write_error(name_);
  if (file_ != nullptr && file_ != stdout && std::fclose(file_) != 0 && error_.empty())
    error_ = write_error(name_);
  // Cleared after closing, even a failed one, so that the destructor does not close it again.
  if (file_ != stdout) file_ = nullptr;
  return error_;
}

}  // namespace tavolen
