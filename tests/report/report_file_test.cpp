#include "report/report_file.h"

#include <gtest/gtest.h>

#include <string>

#include "huckel/run_failure.h"
#include "support/files.h"

namespace tavolen {
namespace {

using testing::read_bytes;
using testing::TempDir;

TEST(ReportFile, ReplacesALongerOlderReportWhole) {
  TempDir dir;
  const std::string name = dir.write("out.dat", std::string(5000, 'o') + "\r\nold tail\r\n");
  ReportFile report(name);
  report.put_record(" first");
  report.put_record("");
  report.close();
  EXPECT_EQ(read_bytes(name), " first\r\n\r\n");
}

TEST(ReportFile, OpeningAloneLeavesTheOldReport) {
  TempDir dir;
  const std::string name = dir.write("out.dat", "old\r\nreport");
  { ReportFile report(name); }
  EXPECT_EQ(read_bytes(name), "old\r\nreport");
}

TEST(ReportFile, RefusesRecordsTooLongAndFilesItCannotOpen) {
  TempDir dir;
  ReportFile report(dir.file("out.dat"));
  EXPECT_THROW(report.put_record(std::string(kMaxReportRecord + 1, 'x')), RunFailure);
  EXPECT_THROW(ReportFile(dir.file("missing/out.dat")), RunFailure);
}

}  // namespace
}  // namespace tavolen
