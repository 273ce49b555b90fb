/*
 * Checks the digit grouping directly, then runs the progress line against a temporary file and
 * compares the bytes left there; the flag given to Progress decides whether any appear.
 */
#include "textio/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tavolen {
namespace {

std::string written(std::FILE* file) {
  // C requires a reposition or flush between writing and reading one stream; rewinding does that
  // and starts at the first byte.
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;)
    text.push_back(static_cast<char>(c));
  return text;
}

TEST(Progress, CountsAreGroupedAsTheClosingCountGroupsThem) {
  const std::pair<std::size_t, const char*> rows[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {36352, "36,352"}, {1234567, "1,234,567"}};
  for (const auto& [count, text] : rows)
    EXPECT_EQ(grouped_count(count), text);
}

// The line's last count is the run's, grouped as the closing count groups it (grouped_count).
TEST(Progress, TheLastLineShowsTheClosingCount) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The inner block destroys progress before its stream is read and closed.
    Progress progress(file, true, 0.0);
    progress.update(36352, std::nullopt);
    progress.finish(48000);
  }
  const std::string text = written(file);
  std::fclose(file);
  EXPECT_NE(text.find("\r36,352 molecules, "), std::string::npos) << text;
  const std::size_t last = text.rfind("\r48,000 molecules, ");
  ASSERT_NE(last, std::string::npos) << text;
  // Carriage return plus erase-to-end-of-line leaves the terminal row blank for whatever prints
  // next.
  EXPECT_TRUE(text.ends_with("\r\033[K")) << text;
}

TEST(Progress, NothingOffATerminal) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    Progress progress(file, false, 0.0);
    progress.update(512, 0.5);
    progress.finish(600);
  }
  EXPECT_EQ(written(file), "");
  std::fclose(file);
}

}  // namespace
}  // namespace tavolen
