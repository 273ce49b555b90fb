/*
 * Checks that a classic flag number builds the right Qt message box, and that closing the box
 * gives back the right classic code. The first table inspects a box that is never shown; the
 * second shows it, closes it by mouse, key or window, and only then asks button_code for the
 * result. Qt Test pairs each test with its table by the _data ending of the slot name.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/platform.h"
#include "desktop/message_box.h"

namespace tavolen::testing {

using Buttons = QList<QMessageBox::StandardButton>;

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void flags_choose_icon_and_buttons_data();
  void flags_choose_icon_and_buttons();
  void every_way_of_closing_gives_its_code_data();
  void every_way_of_closing_gives_its_code();
  void carriage_returns_break_lines_and_text_is_windows_1252();
};

void MessageBoxTest::flags_choose_icon_and_buttons_data() {
  QTest::addColumn<int>("flags");
  QTest::addColumn<int>("icon");
  QTest::addColumn<Buttons>("buttons");
  QTest::addColumn<int>("preselected");
  QTest::addColumn<int>("escape");
  QTest::newRow("16 error, OK") << 16 << int(QMessageBox::Critical) << Buttons{QMessageBox::Ok}
                                << int(QMessageBox::Ok) << int(QMessageBox::Ok);
  QTest::newRow("64 information, OK")
      << 64 << int(QMessageBox::Information) << Buttons{QMessageBox::Ok} << int(QMessageBox::Ok)
      << int(QMessageBox::Ok);
  // 67 is 64 + 3: the 64 keeps the information icon of the row above, the 3 replaces OK by Yes, No
  // and Cancel. Escape then means Cancel, not No.
  QTest::newRow("67 information, Yes No Cancel")
      << 67 << int(QMessageBox::Information)
      << Buttons{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel} << int(QMessageBox::Yes)
      << int(QMessageBox::Cancel);
  QTest::newRow("end prompt: warning, Yes No, No preselected")
      << kEndPromptFlags << int(QMessageBox::Warning) << Buttons{QMessageBox::Yes, QMessageBox::No}
      << int(QMessageBox::No) << int(QMessageBox::No);
  // Same icon and buttons as the end prompt, yet Yes is preselected here: kEndPromptFlags must
  // hold more than these two flags.
  QTest::newRow("file open error: Yes No")
      << (kBoxIconWarning | kBoxYesNo) << int(QMessageBox::Warning)
      << Buttons{QMessageBox::Yes, QMessageBox::No} << int(QMessageBox::Yes)
      << int(QMessageBox::No);
}

void MessageBoxTest::flags_choose_icon_and_buttons() {
  QFETCH(int, flags);
  QFETCH(int, icon);
  QFETCH(Buttons, buttons);
  QFETCH(int, preselected);
  QFETCH(int, escape);
  const auto box = make_message_box("texto", "Atenci\xF3n", flags, nullptr);
  QCOMPARE(int(box->icon()), icon);
  // Gathered into one set of flags, so the order of the buttons in the table plays no part.
  QMessageBox::StandardButtons expected;
  for (QMessageBox::StandardButton button : buttons)
    expected |= button;
  QCOMPARE(box->standardButtons(), expected);
  QCOMPARE(int(box->standardButton(box->defaultButton())), preselected);
  QCOMPARE(int(box->standardButton(box->escapeButton())), escape);
  QVERIFY(box->isModal());
  QCOMPARE(box->windowTitle(), QString::fromUtf8("Atenci\u00f3n"));
}

enum class Way { kClick, kEscape, kCloseBox, kEnter };

void MessageBoxTest::every_way_of_closing_gives_its_code_data() {
  QTest::addColumn<int>("flags");
  QTest::addColumn<int>("way");
  QTest::addColumn<int>("button");  // the button clicked
  QTest::addColumn<int>("code");
  QTest::newRow("OK") << 64 << int(Way::kClick) << int(QMessageBox::Ok) << 1;
  // With OK as the only button, Escape and the close box count as OK and give 1, not the 2 of
  // Cancel.
  QTest::newRow("OK box, Escape") << 64 << int(Way::kEscape) << 0 << 1;
  QTest::newRow("OK box, close box") << 16 << int(Way::kCloseBox) << 0 << 1;
  QTest::newRow("Yes") << 67 << int(Way::kClick) << int(QMessageBox::Yes) << 6;
  QTest::newRow("No") << 67 << int(Way::kClick) << int(QMessageBox::No) << 7;
  QTest::newRow("Cancel") << 67 << int(Way::kClick) << int(QMessageBox::Cancel) << 2;
  QTest::newRow("Yes No Cancel, Escape") << 67 << int(Way::kEscape) << 0 << 2;
  QTest::newRow("Yes No Cancel, close box") << 67 << int(Way::kCloseBox) << 0 << 2;
  QTest::newRow("Yes No Cancel, Enter") << 67 << int(Way::kEnter) << 0 << 6;
  // Enter takes the preselected button: the same key gives 6 (Yes) for flags 67 and 7 (No) here.
  QTest::newRow("end prompt, Enter") << kEndPromptFlags << int(Way::kEnter) << 0 << 7;
  QTest::newRow("end prompt, Escape") << kEndPromptFlags << int(Way::kEscape) << 0 << 7;
  QTest::newRow("end prompt, Yes")
      << kEndPromptFlags << int(Way::kClick) << int(QMessageBox::Yes) << 6;
}

void MessageBoxTest::every_way_of_closing_gives_its_code() {
  QFETCH(int, flags);
  QFETCH(int, way);
  QFETCH(int, button);
  QFETCH(int, code);
  const auto box = make_message_box("texto", "caption", flags, nullptr);
  box->show();
  // A box that never came up would pass the isVisible check below without having been closed.
  QVERIFY(QTest::qWaitForWindowExposed(box.get()));
  switch (static_cast<Way>(way)) {
    case Way::kClick:
      QTest::mouseClick(box->button(static_cast<QMessageBox::StandardButton>(button)),
                        Qt::LeftButton);
      break;
    case Way::kEscape:
      QTest::keyClick(box.get(), Qt::Key_Escape);
      break;
    case Way::kCloseBox:
      box->close();
      break;
    case Way::kEnter:
      QTest::keyClick(box.get(), Qt::Key_Return);
      break;
  }
  QVERIFY(!box->isVisible());
  QCOMPARE(button_code(*box), code);
}

void MessageBoxTest::carriage_returns_break_lines_and_text_is_windows_1252() {
  // The literal is cut after \xFC and \xBF because a hex escape takes in all the hex digits that
  // follow it, here the c of "ckel" and the D of "Desea". After \xE9 comes a t, which ends the
  // escape by itself.
  const auto box = make_message_box(
      " Programa TAVOLEN \r M\xE9todo de H\xFC"
      "ckel \r\r\xBF"
      "Desea editar? <b>",
      "About", 64, nullptr);
  QCOMPARE(box->text(),
           QString::fromUtf8(" Programa TAVOLEN \n M\u00e9todo de H\u00fcckel \n\n\u00bfDesea "
                             "editar? <b>"));
  // Plain text keeps the tag at the end as typed characters instead of markup.
  QCOMPARE(box->textFormat(), Qt::PlainText);
}

}  // namespace tavolen::testing

QTEST_MAIN(tavolen::testing::MessageBoxTest)
#include "message_box_test.moc"
