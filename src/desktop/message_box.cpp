/*
 * Shows the system's flag-coded message boxes as Qt boxes. One flags word is read in three parts:
 * the low four bits choose the buttons, the next four the icon and the next four the preselected
 * button. show_message_box builds the box, runs it and has button_code turn the pressed button
 * back into the system's number. make_message_box only builds, so a caller can also run the box
 * itself.
 */
#include "desktop/message_box.h"

#include <QAbstractButton>
#include <array>
#include <utility>
#include <vector>

#include "app/platform.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

using Standard = QMessageBox::StandardButton;

// The button sets of the low four flag bits, in the order the system lays them out.
std::vector<Standard> buttons_of(int flags) {
  switch (flags & 0xF) {
    case 1:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case 2:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case kBoxYesNoCancel:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case kBoxYesNo:
      return {QMessageBox::Yes, QMessageBox::No};
    case 5:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

QMessageBox::Icon icon_of(int flags) {
  switch (flags & 0xF0) {
    case kBoxIconError:
      return QMessageBox::Critical;
    case kBoxIconQuestion:
      return QMessageBox::Question;
    case kBoxIconWarning:
      return QMessageBox::Warning;
    case kBoxIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Every button that buttons_of can hand out needs an entry here, or button_code would report it as
// Cancel.
constexpr std::array<std::pair<Standard, int>, 7> kCodes = {{
    {QMessageBox::Ok, kButtonOk},
    {QMessageBox::Cancel, kButtonCancel},
    {QMessageBox::Abort, 3},
    {QMessageBox::Retry, 4},
    {QMessageBox::Ignore, 5},
    {QMessageBox::Yes, kButtonYes},
    {QMessageBox::No, kButtonNo},
}};

}  // namespace

std::unique_ptr<QMessageBox> make_message_box(std::string_view text, std::string_view caption,
                                              int flags, QWidget* parent) {
  QString lines = QString::fromStdString(utf8_from_cp1252(text));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowModality(Qt::ApplicationModal);
  box->setIcon(icon_of(flags));
  box->setWindowTitle(QString::fromStdString(utf8_from_cp1252(caption)));
  // Plain text keeps Qt from reading a message with angle brackets as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(lines);
  const std::vector<Standard> buttons = buttons_of(flags);
  for (Standard button : buttons)
    box->addButton(button);
  // A zero-based position in the button set, not a button code. For a Yes/No box 0x100 gives 1 and
  // preselects No; 0x200 gives 2, which is past the end, so the first button, Yes, is taken.
  const auto preselected = static_cast<std::size_t>((flags >> 8) & 0xF);
  box->setDefaultButton(buttons[preselected < buttons.size() ? preselected : 0]);
  // Escape and the close box answer Cancel when the box has it and OK when OK is all it has; a
  // Yes/No box takes No, the answer that changes nothing.
  if (buttons.size() == 1) {
    box->setEscapeButton(buttons.front());
  } else if (box->button(QMessageBox::Cancel) != nullptr) {
    box->setEscapeButton(QMessageBox::Cancel);
  } else if (box->button(QMessageBox::No) != nullptr) {
    box->setEscapeButton(QMessageBox::No);
  }
  return box;
}

int button_code(const QMessageBox& box) {
  // With no button clicked this is NoButton, which the table lacks, so the search falls through to
  // Cancel.
  const Standard pressed = box.standardButton(box.clickedButton());
  for (const auto& [standard, code] : kCodes) {
    if (standard == pressed) return code;
  }
  return kButtonCancel;
}

int show_message_box(std::string_view text, std::string_view caption, int flags, QWidget* parent) {
  const std::unique_ptr<QMessageBox> box = make_message_box(text, caption, flags, parent);
  box->exec();
  return button_code(*box);
}

}  // namespace tavolen
