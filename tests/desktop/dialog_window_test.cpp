/*
 * Checks that a dialog built from the program's resource template looks, takes input and closes as
 * the template and the file selection need. Most tests make a Dialog model, open a DialogWindow on
 * it, drive the real widgets with synthetic mouse and key events, and then read the window, the
 * model or both. The model outlives the window in each test, because closing writes the texts and
 * enabled states back into it. The last group, built on FileSelection, instead runs the whole file
 * selection, whose dialog blocks the caller, so its steps are queued in a ModalScript before the
 * run starts.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "app/file_dialog.h"
#include "app/resources.h"
#include "desktop/desktop_platform.h"
#include "desktop/dialog_units.h"
#include "desktop/dialog_window.h"
#include "desktop/frame_window.h"
#include "gui_support.h"
#include "huckel/run_data.h"

namespace tavolen::testing {
namespace {

// The base units of 8-point "MS Sans Serif" on a 96 dpi screen, the dialog's intended look.
constexpr DialogBaseUnits kSansSerif8{6, 13};

// The ways a user can end the dialog. The tests expect result 1 from kOk and 2 from the other
// three.
enum class Closer { kOk, kCancel, kEscape, kCloseBox };

// Gives the dialog exactly as the resource holds it, so its button still reads "Button1". A
// missing template aborts the whole run through qFatal, so the optional is known to hold a value
// when it is moved from.
Dialog template_dialog() {
  std::optional<DialogTemplate> layout = load_resource_template(kFileDialogId);
  if (!layout) qFatal("dialog template %d is missing", kFileDialogId);
  return Dialog(std::move(*layout));
}

// The dialog as the file selection sets it up before showing it.
Dialog file_dialog() {
  // Both settings go into the model before a window exists, so a window built on the result starts
  // with the replaced caption and the toggle already attached.
  Dialog dialog = template_dialog();
  dialog.set_text(kLockButton, kLockCaption);
  dialog.on_click(kLockButton, FILETOGGLE);
  return dialog;
}

// Works through the widgets and the window, not through a result setter, so each route runs the
// window's own handling. The window object itself stays alive afterwards and can still be asked
// for its result.
void close_by(DialogWindow& window, Closer closer) {
  switch (closer) {
    case Closer::kOk:
      QTest::mouseClick(window.control(kButtonOk), Qt::LeftButton);
      break;
    case Closer::kCancel:
      QTest::mouseClick(window.control(kButtonCancel), Qt::LeftButton);
      break;
    case Closer::kEscape:
      QTest::keyClick(&window, Qt::Key_Escape);
      break;
    case Closer::kCloseBox:
      window.close();
      break;
  }
}

// Replaces the text by typing, so limits on what the box accepts apply character by character. A
// failed check in here returns from this helper only, not from the test that called it.
void type_into(QWidget* widget, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(widget);
  QVERIFY(edit != nullptr);
  edit->clear();
  // Key events carrying each character, as a keyboard with those letters would send them.
  for (QChar c : text) {
    // The key code is unknown on purpose: the line edit inserts the event's text, so letters such
    // as "ü" need no key of their own. One event is sent per UTF-16 unit.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
  }
}

// Yields 0 both for no widget and for a widget without the id property, so a lost focus shows up
// as a failed comparison and not as a crash.
int id_of(const QWidget* widget) {
  return widget == nullptr ? 0 : widget->property(kControlIdProperty).toInt();
}

}  // namespace
}  // namespace tavolen::testing

// The macro specializes a Qt template and so has to stand outside the namespace, which is closed
// and reopened around it. It must come after Closer and before the tests that use Closer as a data
// column.
Q_DECLARE_METATYPE(tavolen::testing::Closer)

namespace tavolen::testing {

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// a table first, and the slot of the same name without that ending then runs once per row. QFETCH
// finds a column by its name and needs the type given to addColumn.
class DialogWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void controls_are_the_template_s_data();
  void controls_are_the_template_s();
  void base_units_average_as_the_system_data();
  void base_units_average_as_the_system();
  void geometry_is_in_dialog_units_data();
  void geometry_is_in_dialog_units();
  void font_falls_back_to_the_desktop_sans_serif();
  void focus_starts_on_the_first_tab_stop_and_tabs_in_template_order();
  void file_mnemonic_moves_to_the_input_box();
  void lock_button_toggles_the_file_controls_data();
  void lock_button_toggles_the_file_controls();
  void closing_captures_texts_and_states_data();
  void closing_captures_texts_and_states();
  void file_selection_keeps_the_names_however_closed_data();
  void file_selection_keeps_the_names_however_closed();
  void file_selection_shows_identical_names_again_data();
  void file_selection_shows_identical_names_again();
  void name_boxes_stop_at_the_name_length_in_bytes_data();
  void name_boxes_stop_at_the_name_length_in_bytes();
};

void DialogWindowTest::controls_are_the_template_s_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("tab_stop");
  // Texts are the raw template strings, so the ampersand of "&File" is expected in the group's
  // title. The tab_stop column is true for the buttons and edit boxes and false for the group and
  // labels.
  QTest::newRow("lock button") << 1000 << "QPushButton"
                               << "Button1" << true;
  QTest::newRow("group") << 1010 << "QGroupBox"
                         << "&File" << false;
  QTest::newRow("input label") << 1011 << "QLabel"
                               << "Input:" << false;
  QTest::newRow("input box") << 1002 << "QLineEdit"
                             << "" << true;
  QTest::newRow("output label") << 1012 << "QLabel"
                                << "Output:" << false;
  QTest::newRow("output box") << 1003 << "QLineEdit"
                              << "" << true;
  QTest::newRow("OK") << 1 << "QPushButton"
                      << "OK" << true;
  QTest::newRow("Cancel") << 2 << "QPushButton"
                          << "Cancel" << true;
}

void DialogWindowTest::controls_are_the_template_s() {
  QFETCH(int, id);
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(bool, tab_stop);
  Dialog model = template_dialog();
  // Fixed base units keep the layout independent of the fonts installed on the machine.
  DialogWindow window(model, nullptr, kSansSerif8);
  QWidget* widget = window.control(id);
  QVERIFY(widget != nullptr);
  QVERIFY(widget->inherits(kind.toLatin1().constData()));
  QString shown;
  // Each widget class keeps its text under a different accessor, hence the chain of casts. Among
  // the buttons, OK alone must be the default.
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    shown = button->text();
    QCOMPARE(button->isDefault(), id == kButtonOk);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    shown = group->title();
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    shown = label->text();
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    shown = edit->text();
    QVERIFY(edit->hasFrame());
  }
  QCOMPARE(shown, text);
  QCOMPARE(widget->focusPolicy() != Qt::NoFocus, tab_stop);
  QCOMPARE(window.windowTitle(), QStringLiteral("Ficheros entrada/salida"));
}

void DialogWindowTest::base_units_average_as_the_system_data() {
  QTest::addColumn<int>("alphabet_width");
  QTest::addColumn<int>("font_height");
  QTest::addColumn<int>("char_width");
  // The width is that of the 52 upper and lower case letters together, and the average is rounded
  // to the nearest pixel with halves going up: 285 / 52 = 5.48 gives 5, while 286 / 52 = 5.5 gives
  // 6. The height passes through unchanged.
  QTest::newRow("5.48 per letter stays 5") << 285 << 13 << 5;
  QTest::newRow("5.5 per letter rounds up") << 286 << 13 << 6;
  QTest::newRow("exactly 6") << 312 << 13 << 6;
  QTest::newRow("6.48 stays 6") << 337 << 16 << 6;
  QTest::newRow("7.0") << 364 << 16 << 7;
}

void DialogWindowTest::base_units_average_as_the_system() {
  QFETCH(int, alphabet_width);
  QFETCH(int, font_height);
  QFETCH(int, char_width);
  const DialogBaseUnits units = base_units(alphabet_width, font_height);
  QCOMPARE(units.char_width, char_width);
  QCOMPARE(units.char_height, font_height);
}

void DialogWindowTest::geometry_is_in_dialog_units_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QRect>("pixels");
  // x and width in quarters of 6 pixels, y and height in eighths of 13, each rounded.
  QTest::newRow("lock button") << 1000 << QRect(188, 24, 99, 31);
  QTest::newRow("group") << 1010 << QRect(20, 76, 387, 127);
  QTest::newRow("input label") << 1011 << QRect(107, 106, 57, 13);
  QTest::newRow("input box") << 1002 << QRect(167, 104, 153, 20);
  QTest::newRow("output label") << 1012 << QRect(107, 132, 41, 13);
  QTest::newRow("output box") << 1003 << QRect(167, 130, 153, 20);
  QTest::newRow("OK") << 1 << QRect(60, 219, 75, 23);
  QTest::newRow("Cancel") << 2 << QRect(233, 219, 75, 23);
}

void DialogWindowTest::geometry_is_in_dialog_units() {
  QFETCH(int, id);
  QFETCH(QRect, pixels);
  Dialog model = template_dialog();
  DialogWindow window(model, nullptr, kSansSerif8);
  QCOMPARE(window.control(id)->geometry(), pixels);
  // The template is 286 by 182 units: 286 * 6 / 4 = 429 exactly, and 182 * 13 / 8 = 295.75, which
  // rounds to 296.
  QCOMPARE(window.size(), QSize(429, 296));
  QCOMPARE(window.template_position(), QPoint(15, 16));
}

void DialogWindowTest::font_falls_back_to_the_desktop_sans_serif() {
  // The fallback can be seen only where the named font is absent, so the test is skipped
  // elsewhere.
  if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive)) {
    QSKIP("this desktop has the template's own font");
  }
  Dialog model = template_dialog();
  // No base units are passed, so the window has to derive them from the font it ends up with. The
  // point size of 8 must survive the change of family.
  DialogWindow window(model, nullptr);
  QCOMPARE(window.font().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  QCOMPARE(window.font().pointSize(), 8);
  // Laid out with the font it shows: a wider or taller font gives a larger dialog.
  const DialogBaseUnits units = base_units_of(window.font());
  QCOMPARE(window.size(), pixel_rect(0, 0, 286, 182, units).size());
}

void DialogWindowTest::focus_starts_on_the_first_tab_stop_and_tabs_in_template_order() {
  Dialog model = file_dialog();
  DialogWindow window(model, nullptr);
  window.show();
  // Focus is given only to an active window, so the key events have to wait for activation.
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QCOMPARE(id_of(QApplication::focusWidget()), kLockButton);
  QList<int> order;
  // Five tabs visit the four other stops and wrap round to the lock button. The group and the
  // labels must not appear in the list. Shift+Tab from there has to wrap the other way, to Cancel.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.append(id_of(QApplication::focusWidget()));
  }
  QCOMPARE(order, (QList<int>{kInputEdit, kOutputEdit, kButtonOk, kButtonCancel, kLockButton}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(id_of(QApplication::focusWidget()), kButtonCancel);
}

void DialogWindowTest::file_mnemonic_moves_to_the_input_box() {
  Dialog model = file_dialog();
  DialogWindow window(model, nullptr);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  // The letter comes from "&File" on the group, which takes no focus itself, so the focus has to
  // land on the first edit box inside it.
  QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
  QCOMPARE(id_of(QApplication::focusWidget()), kInputEdit);
}

void DialogWindowTest::lock_button_toggles_the_file_controls_data() {
  QTest::addColumn<int>("clicks");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("unlocked");
  // The state depends on whether the number of clicks is odd: the caption names what the next
  // click will do, so "Disable" goes with enabled controls.
  QTest::newRow("none") << 0 << "Disable" << true;
  QTest::newRow("one") << 1 << "Enable" << false;
  QTest::newRow("two") << 2 << "Disable" << true;
  QTest::newRow("three") << 3 << "Enable" << false;
}

void DialogWindowTest::lock_button_toggles_the_file_controls() {
  QFETCH(int, clicks);
  QFETCH(QString, caption);
  QFETCH(bool, unlocked);
  Dialog model = file_dialog();
  DialogWindow window(model, nullptr);
  window.show();
  for (int i = 0; i < clicks; ++i)
    QTest::mouseClick(window.control(kLockButton), Qt::LeftButton);
  // A click on the lock button must not end the dialog as OK and Cancel do.
  QVERIFY(window.isVisible());
  QCOMPARE(qobject_cast<QPushButton*>(window.control(kLockButton))->text(), caption);
  for (int id : {kFileGroup, kInputLabel, kInputEdit, kOutputLabel, kOutputEdit})
    QCOMPARE(window.control(id)->isEnabled(), unlocked);
  // The elements of a braced list in a range-for must share one type, so the two button ids are
  // converted to int. These three stay usable while locked, or the user could neither unlock nor
  // leave.
  for (int id : {kLockButton, int{kButtonOk}, int{kButtonCancel}})
    QVERIFY(window.control(id)->isEnabled());
}

void DialogWindowTest::closing_captures_texts_and_states_data() {
  QTest::addColumn<Closer>("closer");
  QTest::addColumn<bool>("lock");
  QTest::addColumn<int>("result");
  // The result equals the id of the matching button, 1 for OK and 2 for Cancel, and locking does
  // not change it.
  QTest::newRow("OK") << Closer::kOk << false << 1;
  QTest::newRow("Cancel") << Closer::kCancel << false << 2;
  QTest::newRow("Escape") << Closer::kEscape << false << 2;
  QTest::newRow("close box") << Closer::kCloseBox << false << 2;
  QTest::newRow("OK, locked") << Closer::kOk << true << 1;
  QTest::newRow("Cancel, locked") << Closer::kCancel << true << 2;
  QTest::newRow("Escape, locked") << Closer::kEscape << true << 2;
  QTest::newRow("close box, locked") << Closer::kCloseBox << true << 2;
}

void DialogWindowTest::closing_captures_texts_and_states() {
  QFETCH(Closer, closer);
  QFETCH(bool, lock);
  QFETCH(int, result);
  Dialog model = file_dialog();
  // Set before the window is built, to show that the window takes its first texts from the model.
  model.set_text(kInputEdit, "INPUT.DAT");
  DialogWindow window(model, nullptr);
  window.show();
  QCOMPARE(qobject_cast<QLineEdit*>(window.control(kInputEdit))->text(),
           QStringLiteral("INPUT.DAT"));
  // Leading blanks are part of the name and must come back untrimmed.
  type_into(window.control(kInputEdit), QStringLiteral("  benceno.dat"));
  type_into(window.control(kOutputEdit), QString::fromUtf8("salida-\u00fc.out"));
  // Locking follows the typing because a disabled widget ignores key events.
  if (lock) QTest::mouseClick(window.control(kLockButton), Qt::LeftButton);
  close_by(window, closer);
  QVERIFY(!window.isVisible());
  QCOMPARE(window.result(), result);
  // The window still exists here, so the model must have been filled on closing and not in the
  // window's destructor. Cancelling captures the texts as well. Model texts are UTF-8, in which
  // "ü" becomes the two bytes C3 BC.
  QCOMPARE(model.text(kInputEdit), std::string("  benceno.dat"));
  QCOMPARE(model.text(kOutputEdit), std::string("salida-\xC3\xBC.out"));
  QCOMPARE(model.text(kLockButton), std::string(lock ? kUnlockCaption : kLockCaption));
  for (int id : {kFileGroup, kInputLabel, kInputEdit, kOutputLabel, kOutputEdit})
    QCOMPARE(model.enabled(id), !lock);
}

// The file selection runs on the GUI thread here, so its dialog is driven from a timer.
struct FileSelection {
  // Member order matters: the platform is built on the frame, so the frame comes first, and the
  // folder is destroyed last.
  QTemporaryDir folder;
  FrameWindow frame;
  DesktopPlatform platform{frame, {}};
  FixedText input = make_fixed_text("INPUT.DAT");
  FixedText output = make_fixed_text("OUTPUT.DAT");

  FileSelection() {
    // Relative file names resolve against this folder, which is why it becomes current before the
    // empty files are created. The current folder belongs to the process, so only one
    // FileSelection should exist at a time.
    QDir::setCurrent(folder.path());
    for (const char* name : {"in.dat", "IN.DAT"}) {
      QFile file(QString::fromLatin1(name));
      file.open(QIODevice::WriteOnly);
    }
    frame.show();
  }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time it is removed.
  ~FileSelection() { QDir::setCurrent(QDir::tempPath()); }
  // Returns only when the selection is over, with the chosen names in input and output. A
  // ModalScript must therefore exist before this is called.
  void run() { FILEDIALOG(platform, input, output); }
};

void DialogWindowTest::file_selection_keeps_the_names_however_closed_data() {
  QTest::addColumn<Closer>("closer");
  QTest::newRow("OK") << Closer::kOk;
  QTest::newRow("Cancel") << Closer::kCancel;
  QTest::newRow("Escape") << Closer::kEscape;
  QTest::newRow("close box") << Closer::kCloseBox;
}

void DialogWindowTest::file_selection_keeps_the_names_however_closed() {
  QFETCH(Closer, closer);
  FileSelection selection;
  QStringList shown;
  ModalScript script({[&](QWidget* modal) {
    auto* dialog = qobject_cast<DialogWindow*>(modal);
    // Read before typing, to record the names the dialog was opened with.
    shown << control_of<QLineEdit>(modal, kInputEdit)->text()
          << control_of<QLineEdit>(modal, kOutputEdit)->text();
    type_into(dialog->control(kInputEdit), QStringLiteral("in.dat"));
    type_into(dialog->control(kOutputEdit), QStringLiteral("report.out"));
    close_by(*dialog, closer);
  }});
  selection.run();
  QCOMPARE(script.titles(), QStringList{QStringLiteral("Ficheros entrada/salida")});
  QCOMPARE(shown, (QStringList{QStringLiteral("INPUT.DAT"), QStringLiteral("OUTPUT.DAT")}));
  // The typed names are expected for all four closers, so cancelling does not restore the earlier
  // ones.
  QCOMPARE(selection.input, make_fixed_text("in.dat"));
  QCOMPARE(selection.output, make_fixed_text("report.out"));
}

void DialogWindowTest::file_selection_shows_identical_names_again_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("output");
  QTest::addColumn<int>("showings");
  // Names are compared exactly: a difference in letter case or one leading blank makes them
  // distinct, and the dialog is then shown just once.
  QTest::newRow("identical") << "in.dat"
                             << "in.dat" << 2;
  QTest::newRow("letter case differs") << "IN.DAT"
                                       << "in.dat" << 1;
  QTest::newRow("leading blank differs") << "in.dat"
                                         << " in.dat" << 1;
}

void DialogWindowTest::file_selection_shows_identical_names_again() {
  QFETCH(QString, input);
  QFETCH(QString, output);
  QFETCH(int, showings);
  FileSelection selection;
  QList<QStringList> shown;
  auto record = [&](QWidget* modal) {
    shown.append({control_of<QLineEdit>(modal, kInputEdit)->text(),
                  control_of<QLineEdit>(modal, kOutputEdit)->text()});
  };
  // One step serves each showing. With differing names the second step is left unused. With
  // identical ones it changes only the output name, which ends the repetition.
  ModalScript script(
      {[&](QWidget* modal) {
         record(modal);
         type_into(control_of<QLineEdit>(modal, kInputEdit), input);
         type_into(control_of<QLineEdit>(modal, kOutputEdit), output);
         QTest::mouseClick(control_of<QPushButton>(modal, kButtonOk), Qt::LeftButton);
       },
       [&](QWidget* modal) {
         record(modal);
         type_into(control_of<QLineEdit>(modal, kOutputEdit), QStringLiteral("report.out"));
         QTest::mouseClick(control_of<QPushButton>(modal, kButtonOk), Qt::LeftButton);
       }});
  selection.run();
  QCOMPARE(shown.size(), showings);
  // The second showing must start from the names just typed, not from the original ones. The size
  // check above has already returned on a mismatch, so index 1 exists here.
  if (showings == 2) QCOMPARE(shown[1], (QStringList{input, output}));
  QCOMPARE(selection.input, make_fixed_text(input.toStdString()));
  QCOMPARE(selection.output,
           make_fixed_text(showings == 2 ? std::string("report.out") : output.toStdString()));
}

// The box takes no character past the 72 bytes of a name, so that no name is cut on the way to
// the run; an accented letter takes two of them.
void DialogWindowTest::name_boxes_stop_at_the_name_length_in_bytes_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept");
  // In UTF-8 the 40 accented letters would need 80 bytes, so 36 of them, 72 bytes, are kept. After
  // 71 plain letters one byte is left, too little for a two-byte letter, which is refused whole
  // and not split.
  QTest::newRow("plain") << QString(80, u'o') << QString(72, u'o');
  QTest::newRow("accented") << QString(40, u'\u00e9') << QString(36, u'\u00e9');
  QTest::newRow("odd byte left") << QString(71, u'a') + u'\u00e9' << QString(71, u'a');
}

void DialogWindowTest::name_boxes_stop_at_the_name_length_in_bytes() {
  QFETCH(QString, typed);
  QFETCH(QString, kept);
  Dialog model = file_dialog();
  // The limit is part of the model and is set before the window is built from it.
  model.set_text_limit(kOutputEdit, kNameLength);
  DialogWindow window(model, nullptr);
  window.show();
  type_into(window.control(kOutputEdit), typed);
  QCOMPARE(qobject_cast<QLineEdit*>(window.control(kOutputEdit))->text(), kept);
  close_by(window, Closer::kOk);
  // The model is checked as well as the box, so the capture on closing must neither cut nor extend
  // the text.
  QCOMPARE(QString::fromStdString(model.text(kOutputEdit)), kept);
}

}  // namespace tavolen::testing

// Supplies main with the application object that widgets need. The generated moc source is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tavolen::testing::DialogWindowTest)
#include "dialog_window_test.moc"
