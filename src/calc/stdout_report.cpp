#include "calc/stdout_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "report/output_file.h"
#include "report/results_report.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// The records as a report file holds them, Windows-1252 with CR LF, so that `--report -` piped
// to a file gives that file byte for byte.
class StandardOutputReport final : public Destination {
 public:
  void put_record(std::string_view record) override {
    if (failed_) return;
    // An empty record's data may be null, which fwrite may not be given.
    failed_ = (!record.empty() &&
               std::fwrite(record.data(), 1, record.size(), stdout) != record.size()) ||
              std::fwrite("\r\n", 1, 2, stdout) != 2;
    if (failed_) error_ = errno;
  }
  std::string finish() {
    if (!failed_ && std::fflush(stdout) != 0) {
      failed_ = true;
      error_ = errno;
    }
    if (!failed_) return {};
    return tr_format("cannot write the report to standard output: %s", std::strerror(error_));
  }

 private:
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace

std::string write_report_to_stdout(const Calculation& calculation) {
  if (standard_output_was_closed()) return tr("cannot write standard output: it is closed");
  StandardOutputReport report;
  write_results_report(report, input_of(calculation), report_results(calculation));
  return report.finish();
}

}  // namespace tavolen
