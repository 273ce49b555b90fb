#pragma once

#include <string_view>

namespace tavolen {

/// Which ends of a text lose their blanks.
enum class Ends { kLeft, kRight, kBoth };

/// Blanks as the typed answers of the terminal program know them.
inline constexpr std::string_view kBlanksAndTabs = " \t";

/// `text` without the blanks (any character of `blanks`) at the ends named.
std::string_view trimmed(std::string_view text, Ends ends = Ends::kBoth,
                         std::string_view blanks = " ");

}  // namespace tavolen
