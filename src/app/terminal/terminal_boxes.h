#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform.h"

namespace tavolen {

/// A button of a message box drawn as text.
struct BoxButton {
  int code;                             ///< the button code the box returns
  std::string_view label;               ///< as drawn
  std::vector<std::string_view> words;  ///< answers that press it; the first is its key
};

/// The buttons the flags of a box name, in the order drawn.
std::vector<BoxButton> buttons_of(int flags);
/// Index of the preselected button among `button_count` buttons.
std::size_t preselected_of(int flags, std::size_t button_count);
/// Label of the button with this code; "?" for none.
std::string_view label_of(int code);
/// The button an answer line presses (Enter the preselected one, Escape as the close box);
/// nothing when it names none.
std::optional<int> answer_of(std::string_view line, const std::vector<BoxButton>& buttons,
                             std::size_t preselected);
/// The answer a closed input gives: what Escape or the close box would, else No.
int closed_answer_of(int flags);
/// Draws the box: caption and icon, its lines, its buttons with the preselected one marked.
void draw_box(std::ostream& out, std::string_view text, std::string_view caption, int flags);
/// The prompt that lists the answers of a box.
std::string answer_prompt(int flags);

}  // namespace tavolen
