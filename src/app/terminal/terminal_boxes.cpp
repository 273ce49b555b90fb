/*
 * Draws message boxes as text and maps a typed line back to a button code. The flags are read four
 * bits at a time: buttons_of takes the lowest group, icon_of the next and preselected_of the
 * third, so the drawing, the prompt and the answer agree when they are given the same flags. A
 * line that answer_of does not know yields nothing, and the caller decides what follows.
 */
#include "app/terminal/terminal_boxes.h"

#include <algorithm>

#include "app/terminal/terminal_text.h"
#include "textio/blanks.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

// The words must be lower case, because answer_of lowers the typed line before comparing; the
// first one is what answer_prompt shows.
const BoxButton kOk{kButtonOk, "OK", {"o", "ok"}};
const BoxButton kCancel{kButtonCancel, "Cancel", {"c", "cancel"}};
const BoxButton kYes{kButtonYes, "Yes", {"y", "yes", "s", "si", "s\xC3\xAD"}};
const BoxButton kNo{kButtonNo, "No", {"n", "no"}};

std::string_view icon_of(int flags) {
  // The group is compared as a whole: a warning is 48, which is 16 and 32 together, so testing
  // single bits would take it for an error.
  switch (flags & 0xF0) {
    case kBoxIconError:
      return "error";
    case kBoxIconQuestion:
      return "question";
    case kBoxIconWarning:
      return "warning";
    case kBoxIconInformation:
      return "information";
    default:
      return {};
  }
}

const BoxButton* button_with(const std::vector<BoxButton>& buttons, int code) {
  for (const BoxButton& button : buttons) {
    if (button.code == code) return &button;
  }
  return nullptr;
}

// Escape answers as the close box does: Cancel, or OK in a box without Cancel; a box of Yes and
// No alone has no such answer.
std::optional<int> escape_answer(const std::vector<BoxButton>& buttons) {
  // The order matters: Cancel wins where a box has both.
  for (int code : {kButtonCancel, kButtonOk}) {
    if (button_with(buttons, code) != nullptr) return code;
  }
  return std::nullopt;
}

}  // namespace

std::vector<BoxButton> buttons_of(int flags) {
  switch (flags & 0xF) {
    case kBoxYesNoCancel:
      return {kYes, kNo, kCancel};
    case kBoxYesNo:
      return {kYes, kNo};
    default:
      return {kOk};
  }
}

std::size_t preselected_of(int flags, std::size_t button_count) {
  // The end prompt's flags are 48 + 4 + 256 = 308, which gives index 1, its No. A larger index is
  // cut to the last button; button_count must be at least 1, or the subtraction wraps round.
  return std::min<std::size_t>(static_cast<std::size_t>((flags >> 8) & 0xF), button_count - 1);
}

std::string_view label_of(int code) {
  for (const BoxButton* button : {&kOk, &kCancel, &kYes, &kNo}) {
    if (button->code == code) return button->label;
  }
  return "?";
}

std::optional<int> answer_of(std::string_view line, const std::vector<BoxButton>& buttons,
                             std::size_t preselected) {
  if (line == kEscapeLine) return escape_answer(buttons);
  const std::string word = lowercase(std::string(trimmed(line, Ends::kBoth, kBlanksAndTabs)));
  // A blank line counts as Enter; `preselected` must be a valid index into `buttons`.
  if (word.empty()) return buttons[preselected].code;
  if (word == "esc" || word == "escape") return escape_answer(buttons);
  for (const BoxButton& button : buttons) {
    if (std::ranges::find(button.words, word) != button.words.end()) return button.code;
  }
  return std::nullopt;
}

int closed_answer_of(int flags) {
  // Yields Cancel for Yes, No and Cancel, OK for a lone OK, and No for Yes and No.
  return escape_answer(buttons_of(flags)).value_or(kButtonNo);
}

void draw_box(std::ostream& out, std::string_view text, std::string_view caption, int flags) {
  out << "\n== " << terminal_text(caption) << " ==";
  if (const std::string_view icon = icon_of(flags); !icon.empty()) out << "  (" << icon << ')';
  out << '\n';
  for (std::string_view line : box_lines(text))
    out << "  | " << terminal_text(line) << '\n';
  const std::vector<BoxButton> buttons = buttons_of(flags);
  const std::size_t preselected = preselected_of(flags, buttons.size());
  out << ' ';
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string_view label = buttons[i].label;
    // The end prompt's row reads "[Yes] <No>", the angle brackets marking what Enter presses.
    out << ' ' << (i == preselected ? '<' : '[') << label << (i == preselected ? '>' : ']');
  }
  out << '\n';
}

std::string answer_prompt(int flags) {
  const std::vector<BoxButton> buttons = buttons_of(flags);
  std::string prompt = "Answer (";
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) prompt += ", ";
    prompt += std::string(buttons[i].words[0]) + " = " + std::string(buttons[i].label);
  }
  prompt += "; Enter = " + std::string(buttons[preselected_of(flags, buttons.size())].label);
  // Left out when Escape has no answer: the end prompt reads "Answer (y = Yes, n = No; Enter =
  // No): ".
  if (const std::optional<int> escape = escape_answer(buttons)) {
    prompt += "; ESC = " + std::string(label_of(*escape));
  }
  return prompt + "): ";
}

}  // namespace tavolen
