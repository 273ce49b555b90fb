#pragma once

#include <QMessageBox>
#include <memory>
#include <string_view>

namespace tavolen {

/// A modal box owned by `parent` for a Windows-1252 `text` (carriage returns break lines),
/// `caption` and the system's box `flags`: icon, buttons, preselected button.
std::unique_ptr<QMessageBox> make_message_box(std::string_view text, std::string_view caption,
                                              int flags, QWidget* parent);

/// The code of the button that closed `box`: 1 OK, 2 Cancel, 6 Yes, 7 No and so on.
int button_code(const QMessageBox& box);

/// Shows the box modally and returns the code of the button pressed.
int show_message_box(std::string_view text, std::string_view caption, int flags, QWidget* parent);

}  // namespace tavolen
