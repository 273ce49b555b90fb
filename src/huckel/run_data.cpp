#include "huckel/run_data.h"

#include <algorithm>

namespace tavolen {

FixedText make_fixed_text(std::string_view text) {
  FixedText fixed;
  fixed.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), fixed.size()), fixed.begin());
  return fixed;
}

std::string_view trimmed_right(const FixedText& text) {
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ')
    --length;
  return std::string_view(text.data(), length);
}

}  // namespace tavolen
