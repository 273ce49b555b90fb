/*
 * Converts between ordinary text and fixed blank-padded fields; the trimmed view points into its
 * argument, which must outlive it.
 */
#include "huckel/run_data.h"

#include <algorithm>

#include "textio/blanks.h"

namespace tavolen {

FixedText make_fixed_text(std::string_view text) {
  FixedText fixed;
  fixed.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), fixed.size()), fixed.begin());
  return fixed;
}

std::string_view trimmed_right(const FixedText& text) {
  return trimmed(std::string_view(text.data(), text.size()), Ends::kRight);
}

}  // namespace tavolen
