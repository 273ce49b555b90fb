/*
 * Turns an output option into its record format and writes records through an OutputFile: the
 * header on opening, then the records, and finish() to end.
 */
#include "outputs/record_output.h"

namespace tavolen {

std::shared_ptr<const RecordFormat> record_format_for(std::string_view option) {
  if (option == "--csv") return table_format(',');
  if (option == "--tsv") return table_format('\t');
  if (option == "--sdf") return sd_format();
  if (option == "--jsonl") return jsonl_format();
  if (option == "summary") return summary_format();
  return nullptr;
}

// path_ is declared before file_, so it already holds the moved path when file_ opens it.
RecordFile::RecordFile(std::string path, const RecordFormat& format)
    : path_(std::move(path)), separator_(format.separator()), file_(path_) {
  write(format.header());
}

void RecordFile::add(const std::string& record) {
  if (any_ && !record.empty()) write(separator_);
  any_ = true;
  write(record);
}

RecordFile::~RecordFile() = default;

void RecordFile::write(const std::string& record) {
  file_.write(record);
}

std::string RecordFile::finish(bool keep) {
  return file_.finish(keep);
}

}  // namespace tavolen
