// An output file replaces the old one only when it is finished whole, and never an input.

#include "report/output_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace tavolen {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;

// Directory iteration has no fixed order, so the names are sorted. A temporary file left behind
// would show up here as an extra name.
std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFile, ReplacesTheOldFileOnlyWhenFinishedWhole) {
  TempDir dir;
  const std::string path = dir.write("o.json", "old");
  ::chmod(path.c_str(), 0640);
  {
    OutputFile file(path);
    file.write(std::string(200000, 'x'));  // past the buffer: some of it is on disk already
    EXPECT_EQ(read_bytes(path), "old");
    // finish(false) succeeds, hence the empty message, yet discards what was written: the old
    // content is still there afterwards.
    EXPECT_EQ(file.finish(false), "");
  }
  EXPECT_EQ(read_bytes(path), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"o.json"});
  {
    OutputFile file(path);
    file.write("new");
  }  // never finished: dropped
  EXPECT_EQ(read_bytes(path), "old");
  EXPECT_EQ(write_whole_file(path, "new"), "");
  EXPECT_EQ(read_bytes(path), "new");
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type bits from st_mode. The replacement must carry the 0640 set on the
  // old file.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"o.json"});
}

// The input is registered through a link and refused under its real name, then the other way
// round, so comparing path strings would not be enough.
TEST(OutputFile, RefusesAnInputThroughItsLinks) {
  TempDir dir;
  const std::string input = dir.write("in.smi", "C=C\n");
  fs::create_symlink("in.smi", dir.file("link.smi"));
  InputFiles inputs;
  inputs.add(dir.file("link.smi"));
  EXPECT_NE(inputs.refusal(input).find("is the input file"), std::string::npos);
  EXPECT_EQ(inputs.refusal(dir.file("other.json")), "");
  // "-" is not treated as a file name here and is not refused.
  EXPECT_EQ(inputs.refusal("-"), "");

  // OutputFile is given no list of inputs; it is this shared one that makes it refuse the path.
  protected_inputs().add(input);
  OutputFile file(dir.file("link.smi"));
  EXPECT_NE(file.error().find("is the input file"), std::string::npos);
  // Writing after a refused open must do no harm; finish still reports the error and the input
  // keeps its bytes.
  file.write("destroyed");
  EXPECT_NE(file.finish(), "");
  EXPECT_EQ(read_bytes(input), "C=C\n");
}

TEST(OutputFile, AFolderThatCannotBeWrittenIsAnError) {
  TempDir dir;
  OutputFile file(dir.file("no/such/folder/o.json"));
  // The error is known right after construction, before anything is written, and finish reports
  // failure again.
  EXPECT_NE(file.error().find("cannot write"), std::string::npos);
  EXPECT_NE(file.finish(), "");
}

}  // namespace
}  // namespace tavolen
