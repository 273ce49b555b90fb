#include "service/record_output.h"

#include <cerrno>
#include <cstring>

#include "textio/translation.h"

namespace tavolen {

std::shared_ptr<const RecordFormat> record_format_for(std::string_view option) {
  if (option == "--csv") return table_format(',');
  if (option == "--tsv") return table_format('\t');
  if (option == "--sdf") return sd_format();
  return nullptr;
}

RecordFile::RecordFile(std::string path, const RecordFormat& format) : path_(std::move(path)) {
  file_ = path_ == "-" ? stdout : std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) {
    fail();
    return;
  }
  write(format.header());
}

RecordFile::~RecordFile() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

void RecordFile::fail() {
  if (error_.empty()) {
    error_ = tr_format("cannot write '%s': %s", path_.c_str(), std::strerror(errno));
  }
}

void RecordFile::write(const std::string& record) {
  if (file_ == nullptr || !error_.empty() || record.empty()) return;
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size()) fail();
}

std::string RecordFile::finish() {
  if (file_ != nullptr && std::fflush(file_) != 0) fail();
  if (file_ != nullptr && file_ != stdout && std::fclose(file_) != 0) fail();
  file_ = nullptr;
  return error_;
}

}  // namespace tavolen
