/*
 * Turns the text of a dialog template into a DialogTemplate and keeps the live state of a dialog
 * built from one. Parsing goes line by line: a line is cut into tokens, its keyword picks the
 * fields to fill, and one malformed line rejects the whole template. Dialog then pairs the
 * template's controls with their states by index, so the layout stays as parsed while texts,
 * limits, enabled flags and handlers change. Callers address controls by id; an unknown id is
 * ignored or answered with a neutral value.
 */
#include "app/dialog.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "textio/blanks.h"

namespace tavolen {
namespace {

// Longest text a control hands back.
constexpr std::size_t kMaxControlText = 255;

// Splits a template line into words and quoted texts ("" inside a quoted text is one quote).
std::optional<std::vector<std::string>> tokens_of(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '"') {
      std::string text;
      // Running out of line before the closing quote makes the line malformed. For example, "a
      // ""b""" gives the single token a "b", and "" alone gives an empty token.
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        text += line[i];
      }
      tokens.push_back(std::move(text));
    } else {
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        ++i;
      tokens.emplace_back(line.substr(start, i - start));
    }
  }
  return tokens;
}

// The whole token has to be a number: "12px" leaves ptr short of end, and an empty or out-of-range
// token sets ec.
bool to_int(const std::string& token, int& value) {
  const char* end = token.data() + token.size();
  auto [ptr, ec] = std::from_chars(token.data(), end, value);
  return ec == std::errc() && ptr == end;
}

std::optional<ControlKind> kind_of(const std::string& word) {
  if (word == "pushbutton") return ControlKind::kPushButton;
  if (word == "defpushbutton") return ControlKind::kDefaultPushButton;
  if (word == "groupbox") return ControlKind::kGroupBox;
  if (word == "static") return ControlKind::kStaticText;
  if (word == "edit") return ControlKind::kEditBox;
  return std::nullopt;
}

// The size test comes first to keep the indexing in range. A failure can leave some of the four
// values written, but the parse then returns nothing.
bool parse_rect(const std::vector<std::string>& t, std::size_t at, int& x, int& y, int& w, int& h) {
  return t.size() >= at + 4 && to_int(t[at], x) && to_int(t[at + 1], y) && to_int(t[at + 2], w) &&
         to_int(t[at + 3], h);
}

bool parse_control(const std::vector<std::string>& t, DialogTemplate& dialog) {
  ControlTemplate control;
  // Eight tokens are the minimum: CONTROL, id, kind, text and four rectangle numbers; the rest are
  // styles. A shorter line yields no kind, which stops the test below before t[1] is read.
  const auto kind = t.size() >= 8 ? kind_of(t[2]) : std::nullopt;
  if (!kind || !to_int(t[1], control.id) ||
      !parse_rect(t, 4, control.x, control.y, control.width, control.height)) {
    return false;
  }
  control.kind = *kind;
  control.text = t[3];
  control.styles.assign(t.begin() + 8, t.end());
  dialog.controls.push_back(std::move(control));
  return true;
}

bool parse_line(const std::vector<std::string>& t, DialogTemplate& dialog, bool& seen_header) {
  const std::string& keyword = t[0];
  if (keyword == "DIALOG") {
    seen_header = t.size() == 6 && to_int(t[1], dialog.id) &&
                  parse_rect(t, 2, dialog.x, dialog.y, dialog.width, dialog.height);
    return seen_header;
  }
  // Other keywords are accepted only after a valid DIALOG line.
  if (!seen_header) return false;
  if (keyword == "CAPTION" && t.size() == 2) {
    dialog.caption = t[1];
    return true;
  }
  if (keyword == "FONT" && t.size() == 3) {
    dialog.font_name = t[2];
    return to_int(t[1], dialog.point_size);
  }
  if (keyword == "STYLE") {
    dialog.styles.assign(t.begin() + 1, t.end());
    return true;
  }
  if (keyword == "CONTROL") return parse_control(t, dialog);
  return false;
}

}  // namespace

std::optional<DialogTemplate> parse_dialog_template(std::string_view text) {
  DialogTemplate dialog;
  bool seen_header = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // A last line without a newline has end equal to text.size(), so end + 1 must be capped to
    // stay within the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    const auto tokens = tokens_of(line);
    if (!tokens) return std::nullopt;
    if (tokens->empty() || (*tokens)[0].starts_with('#')) continue;
    if (!parse_line(*tokens, dialog, seen_header)) return std::nullopt;
  }
  if (!seen_header || dialog.controls.empty()) return std::nullopt;
  return dialog;
}

// states_ takes its size from template_, which must therefore stay declared before it. Initial
// texts are copied as they stand, without set_text's trimming or limits.
Dialog::Dialog(DialogTemplate dialog_template)
    : template_(std::move(dialog_template)), states_(template_.controls.size()) {
  for (std::size_t i = 0; i < states_.size(); ++i)
    states_[i].text = template_.controls[i].text;
}

Dialog::ControlState* Dialog::find(int control_id) {
  // as_const selects the const overload; without it this function would call itself forever.
  return const_cast<ControlState*>(std::as_const(*this).find(control_id));
}

// With duplicate ids the first control wins. The pointer stays valid because states_ is never
// resized after construction.
const Dialog::ControlState* Dialog::find(int control_id) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (template_.controls[i].id == control_id) return &states_[i];
  }
  return nullptr;
}

bool Dialog::has_control(int control_id) const {
  return find(control_id) != nullptr;
}

void Dialog::set_text(int control_id, std::string_view text) {
  ControlState* state = find(control_id);
  if (state == nullptr) return;
  // Trimming comes before the limit test, so blank padding does not count: "a.txt" padded to 72
  // characters measures 5.
  text = trimmed(text, Ends::kRight);
  if (state->limit != 0 && text.size() > state->limit) return;  // refused, never cut
  state->text.assign(text.substr(0, std::min(text.size(), kMaxControlText)));
}

std::string Dialog::text(int control_id) const {
  const ControlState* state = find(control_id);
  return state == nullptr ? std::string() : state->text;
}

std::string Dialog::text(int control_id, std::size_t length) const {
  std::string value = text(control_id);
  value.resize(length, ' ');
  return value;
}

bool Dialog::enabled(int control_id) const {
  const ControlState* state = find(control_id);
  return state != nullptr && state->enabled;
}

void Dialog::set_enabled(int control_id, bool enabled) {
  if (ControlState* state = find(control_id)) state->enabled = enabled;
}

void Dialog::set_text_limit(int control_id, std::size_t bytes) {
  if (ControlState* state = find(control_id)) state->limit = bytes;
}

std::size_t Dialog::text_limit(int control_id) const {
  const ControlState* state = find(control_id);
  return state == nullptr || state->limit == 0 ? kMaxControlText : state->limit;
}

bool Dialog::fits(int control_id, std::string_view text) const {
  return trimmed(text, Ends::kRight).size() <= text_limit(control_id);
}

void Dialog::on_click(int control_id, ClickHandler handler) {
  if (ControlState* state = find(control_id)) state->handler = std::move(handler);
}

// The handler receives this dialog and may change other controls, as FILETOGGLE does. The enabled
// flag is not consulted here.
bool Dialog::click(int control_id, int event) {
  ControlState* state = find(control_id);
  if (state == nullptr || !state->handler) return false;
  state->handler(*this, control_id, event);
  return true;
}

}  // namespace tavolen
