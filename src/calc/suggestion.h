#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavolen {

/// The number of single-character insertions, deletions, substitutions and swaps of two
/// neighbours that turn `a` into `b` (the optimal string alignment distance).
std::size_t edit_distance(std::string_view a, std::string_view b);

/// The candidate a mistyped `word` most likely meant: the nearest by edit distance, within
/// two edits and fewer than half the word's letters; nothing when none is that near. Of equally
/// near ones, the first.
std::optional<std::string> closest_word(std::string_view word,
                                        std::span<const std::string> candidates);

}  // namespace tavolen
