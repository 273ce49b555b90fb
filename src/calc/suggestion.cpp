/*
 * Finds the word a mistyped one most likely meant: closest_word measures each candidate with
 * edit_distance and keeps the nearest.
 */
#include "calc/suggestion.h"

#include <algorithm>
#include <vector>

namespace tavolen {

std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::size_t columns = b.size() + 1;
  // Three rows of the table: two back for a swap of neighbours.
  std::vector<std::size_t> before(columns), previous(columns), current(columns);
  for (std::size_t j = 0; j < columns; ++j)
    previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < columns; ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      // The last two letters are swapped neighbours: "ab" to "ba" costs before[0] + 1 = 1, where
      // substitutions cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // After both swaps previous holds the row just filled, and current the oldest, to be
    // overwritten.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::optional<std::string> closest_word(std::string_view word,
                                        std::span<const std::string> candidates) {
  constexpr std::size_t kMostEdits = 2;
  std::optional<std::string> closest;
  std::size_t nearest = kMostEdits + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = edit_distance(word, candidate);
    // The strict comparison keeps the first of equals. Four letters allow one edit, five allow
    // two, and two letters none.
    if (distance < nearest && 2 * distance < word.size()) {
      nearest = distance;
      closest = candidate;
    }
  }
  return closest;
}

}  // namespace tavolen
