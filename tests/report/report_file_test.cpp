// The report file replaces the old report only once it is whole.

#include "report/report_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "huckel/run_failure.h"
#include "support/files.h"

namespace tavolen {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;

// Enough records that the first ones reach the file before the last are written.
void write_lines(ReportFile& report, char letter, int count) {
  for (int k = 0; k < count; ++k)
    report.put_record(std::string(80, letter));
}

// The bytes expected from write_lines: each record ends in CR LF, so a record of 80 letters takes
// 82 bytes.
std::string lines_of(char letter, int count) {
  std::string text;
  for (int k = 0; k < count; ++k)
    text += std::string(80, letter) + "\r\n";
  return text;
}

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the permission bits without the file type. If stat fails, info stays zeroed and the
// result 0 does not match the modes expected below.
mode_t permissions_of(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Both reports are open on one path at once, so neither may write into the other's text. The
// second is closed last and wins with its 10 lines, with nothing left of the 300 from the first.
TEST(ReportFile, TwoReportsOfOneFileAtOnceLeaveTheOneClosedLastWhole) {
  TempDir dir;
  const std::string path = dir.write("out.dat", "old");
  ReportFile first(path);
  ReportFile second(path);
  write_lines(first, 'a', 300);
  write_lines(second, 'b', 10);
  first.close();
  second.close();
  EXPECT_EQ(read_bytes(path), lines_of('b', 10));
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"out.dat"});
}

TEST(ReportFile, AReportNotClosedLeavesTheOldFileAndNothingElse) {
  TempDir dir;
  const std::string path = dir.write("out.dat", "old");
  {
    ReportFile report(path);
    write_lines(report, 'a', 400);
  }
  EXPECT_EQ(read_bytes(path), "old");
  // Leaving the scope without close must also remove any temporary file.
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"out.dat"});
  {
    // Without an old file, an unclosed report must not create one.
    ReportFile report(dir.file("new.dat"));
    write_lines(report, 'a', 1);
  }
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"out.dat"});
}

TEST(ReportFile, TheReportKeepsThePermissionsAndTheLinkOfTheOldOne) {
  TempDir dir;
  const std::string path = dir.write("out.dat", "old");
  // 0604 is a mode that a newly created file would hardly get by default, so finding it afterwards
  // shows it was taken over from the old report.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  fs::create_symlink("out.dat", dir.path() / "link.dat");
  ReportFile report(dir.file("link.dat"));
  write_lines(report, 'a', 1);
  report.close();
  // The report was opened through the link: the link must survive and its target receive the new
  // text.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.dat"));
  EXPECT_EQ(read_bytes(path), lines_of('a', 1));
  EXPECT_EQ(permissions_of(path), 0604u);
}

TEST(ReportFile, ANewReportHasThePermissionsTheUmaskLeaves) {
  TempDir dir;
  // 0666 without the bits of 027 leaves 0640. The umask belongs to the whole process, so it is
  // restored right after the constructor, before close.
  const mode_t saved = ::umask(027);
  ReportFile report(dir.file("out.dat"));
  ::umask(saved);
  report.close();
  EXPECT_EQ(permissions_of(dir.file("out.dat")), 0640u);
}

TEST(ReportFile, ReplacesALongerOlderReportWhole) {
  TempDir dir;
  const std::string name = dir.write("out.dat", std::string(5000, 'o') + "\r\nold tail\r\n");
  ReportFile report(name);
  report.put_record(" first");
  report.put_record("");
  report.close();
  // Ten bytes replace more than 5000, so any remainder of the old report would show. The empty
  // record is a bare CR LF.
  EXPECT_EQ(read_bytes(name), " first\r\n\r\n");
}

TEST(ReportFile, RefusesRecordsTooLongAndFilesItCannotOpen) {
  TempDir dir;
  ReportFile report(dir.file("out.dat"));
  // One character over the limit is refused with an exception rather than cut off.
  EXPECT_THROW(report.put_record(std::string(kMaxReportRecord + 1, 'x')), RunFailure);
  EXPECT_THROW(ReportFile(dir.file("missing/out.dat")), RunFailure);
}

}  // namespace
}  // namespace tavolen
