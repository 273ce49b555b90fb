/*
 * Maps the output options to record formats and writes record files that begin with their format's
 * header and end with finish().
 */
#include "service/record_output.h"

namespace tavolen {

std::shared_ptr<const RecordFormat> record_format_for(std::string_view option) {
  if (option == "--csv") return table_format(',');
  if (option == "--tsv") return table_format('\t');
  if (option == "--sdf") return sd_format();
  // An option other than these three gives a null pointer, to be tested before use.
  return nullptr;
}

RecordFile::RecordFile(std::string path, const RecordFormat& format)
    : path_(std::move(path)), file_(path_) {
  write(format.header());
}

RecordFile::~RecordFile() = default;

void RecordFile::write(const std::string& record) {
  file_.write(record);
}

std::string RecordFile::finish(bool keep) {
  return file_.finish(keep);
}

}  // namespace tavolen
