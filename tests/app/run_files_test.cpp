/*
 * Covers the way from bytes on disk to input text, and the guard in front of the report.
 * load_input_file fills a FileIdentity as it reads, and refuse_overwriting_input later compares
 * that identity with the file behind the output name, so loading has to come first.
 */
#include "app/run_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "huckel/run_failure.h"
#include "support/files.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

using testing::TempDir;

TEST(RunFiles, Utf8InputWithAByteOrderMarkReadsAsWindows1252) {
  std::string all;
  for (int code = 0; code < 256; ++code)
    all += static_cast<char>(code);
  std::string expected = all;
  // Windows-1252 leaves these five codes unassigned, and they come back as '?'. The cast keeps the
  // index positive where char is signed.
  for (const char unassigned : std::string_view("\x81\x8D\x8F\x90\x9D"))
    expected[static_cast<unsigned char>(unassigned)] = '?';
  EXPECT_EQ(input_from_bytes("\xEF\xBB\xBF" + utf8_from_cp1252(all)).bytes, expected);
  // Without the mark the bytes are Windows-1252 already, the mark's bytes included.
  EXPECT_EQ(input_from_bytes("\xEF\xBB" + all).bytes, "\xEF\xBB" + all);
}

TEST(RunFiles, LoadsTheWholeFileAndNamesWhatCannotBeRead) {
  TempDir dir;
  FileIdentity identity;
  const std::string big(100000, 'x');
  EXPECT_EQ(load_input_file(dir.write("in.dat", big), identity).bytes, big);
  EXPECT_NE(identity.inode, 0u);
  // A folder exists but cannot be read as a file, so it is tested beside the missing name.
  for (const std::string& name : {dir.file("missing.dat"), dir.path().string()}) {
    SCOPED_TRACE(name);
    try {
      load_input_file(name, identity);
      ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
      EXPECT_TRUE(
          std::string(failure.what()).starts_with("cannot read input file '" + name + "': "));
    }
  }
}

TEST(RunFiles, RefusesAReportThatIsTheInputThroughAnyName) {
  TempDir dir;
  FileIdentity identity;
  const std::string input = dir.write("in.dat", "x");
  load_input_file(input, identity);
  ASSERT_EQ(::symlink(input.c_str(), dir.file("link.dat").c_str()), 0);
  EXPECT_THROW(refuse_overwriting_input(input, identity), RunFailure);
  EXPECT_THROW(refuse_overwriting_input(dir.file("link.dat"), identity), RunFailure);
  // An output that does not exist yet is accepted.
  EXPECT_NO_THROW(refuse_overwriting_input(dir.file("out.dat"), identity));
  // Same bytes as the input, yet a file of its own: identity decides, not content.
  dir.write("other.dat", "x");
  EXPECT_NO_THROW(refuse_overwriting_input(dir.file("other.dat"), identity));
}

}  // namespace
}  // namespace tavolen
