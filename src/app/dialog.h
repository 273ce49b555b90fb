#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

/// Kinds of control a dialog template holds.
enum class ControlKind { kPushButton, kDefaultPushButton, kGroupBox, kStaticText, kEditBox };

/// One control of a dialog template, its rectangle in dialog units.
struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::kStaticText;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::string> styles;  ///< e.g. "tabstop", "group", "left", "border", "autohscroll"
};

/// A dialog template as stored in the resources: caption, font, place and size, controls in
/// tab order.
struct DialogTemplate {
  int id = 0;
  std::string caption;
  std::string font_name;
  int point_size = 8;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::string> styles;
  std::vector<ControlTemplate> controls;
};

/// Parses a template file's text; nothing when it is malformed.
std::optional<DialogTemplate> parse_dialog_template(std::string_view text);

class Dialog;
/// A click handler: the dialog, the id of the control clicked and the event kind.
using ClickHandler = std::function<void(Dialog&, int control_id, int event)>;

/// A dialog made from a template: the state of its controls while it is up and after it closed.
class Dialog {
 public:
  explicit Dialog(DialogTemplate dialog_template);

  const DialogTemplate& layout() const { return template_; }
  /// Sets a control's text; edit boxes keep it without trailing blanks. A text longer than the
  /// control's limit is refused: the control keeps the text it had.
  void set_text(int control_id, std::string_view text);
  /// The control's text as it stands (at most 255 characters).
  std::string text(int control_id) const;
  /// The text cut or blank padded to `length` characters.
  std::string text(int control_id, std::size_t length) const;
  /// Whether the control takes clicks and edits.
  bool enabled(int control_id) const;
  void set_enabled(int control_id, bool enabled);
  /// Limits the text an edit box takes to `bytes` bytes, trailing blanks not counted; a front
  /// end refuses a longer text rather than cut it.
  void set_text_limit(int control_id, std::size_t bytes);
  /// The control's text limit in bytes; the longest text a control hands back when none is set.
  std::size_t text_limit(int control_id) const;
  /// Whether `text` fits the control's limit.
  bool fits(int control_id, std::string_view text) const;
  /// Attaches a click handler to a push button.
  void on_click(int control_id, ClickHandler handler);
  /// A click on a button: runs its handler and returns true, or returns false when the button
  /// has none (it then closes the dialog).
  bool click(int control_id, int event = 0);
  /// Whether a control of that id exists.
  bool has_control(int control_id) const;

 private:
  struct ControlState {
    std::string text;
    bool enabled = true;
    std::size_t limit = 0;  // none when zero
    ClickHandler handler;
  };
  ControlState* find(int control_id);
  const ControlState* find(int control_id) const;

  DialogTemplate template_;
  std::vector<ControlState> states_;
};

}  // namespace tavolen
