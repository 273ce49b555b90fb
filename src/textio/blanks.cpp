/*
 * Narrows a view from either end without copying, so the result points into the caller's
 * characters; a text of blanks alone comes out empty.
 */
#include <algorithm>

#include "textio/blanks.h"

namespace tavolen {

std::string_view trimmed(std::string_view text, Ends ends, std::string_view blanks) {
  if (ends != Ends::kRight)
    text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
  if (ends != Ends::kLeft) {
    const std::size_t last = text.find_last_not_of(blanks);
    text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  }
  return text;
}

}  // namespace tavolen
