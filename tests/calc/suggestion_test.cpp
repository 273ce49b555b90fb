/*
 * Checks that edit_distance counts edits alike in both directions and that closest_word offers the
 * nearest listed word, or nothing when none is near enough.
 */
#include "calc/suggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

TEST(Suggestion, EditDistanceCountsEachKindOfEditOnce) {
  // Swapping two neighbours is one edit, so josn is 1 from json, and params reaches pramas in two
  // swaps by way of praams.
  const struct {
    const char* a;
    const char* b;
    std::size_t distance;
  } rows[] = {
      {"json", "json", 0},   {"jsn", "json", 1},      {"jsonn", "json", 1},     {"jsom", "json", 1},
      {"josn", "json", 1},   {"", "json", 4},         {"json", "", 4},          {"csv", "tsv", 1},
      {"quite", "quiet", 1}, {"params", "pramas", 2}, {"kitten", "sitting", 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(edit_distance(row.a, row.b), row.distance);
    EXPECT_EQ(edit_distance(row.b, row.a), row.distance);
  }
}

TEST(Suggestion, TheNearestWithinTwoEditsAndHalfTheWord) {
  const std::vector<std::string> words{"--json", "--jsonl", "--csv", "--tsv"};
  // Two words are within reach here, --json at one edit and --jsonl at two; the nearer wins.
  EXPECT_EQ(closest_word("--jsn", words), "--json");
  EXPECT_EQ(closest_word("--jsonll", words), "--jsonl");
  EXPECT_EQ(closest_word("--xsv", words), "--csv");  // of two equally near, the first
  EXPECT_EQ(closest_word("--frobnicate", words), std::nullopt);
  // Even the shortest listed word is three letters longer, which is past two edits.
  EXPECT_EQ(closest_word("-x", words), std::nullopt);
  // One edit in a word of two letters is half of it: no guess.
  EXPECT_EQ(closest_word("-j", std::vector<std::string>{"-x"}), std::nullopt);
}

}  // namespace
}  // namespace tavolen
