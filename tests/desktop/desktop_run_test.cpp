/*
 * Drives the desktop front end through whole runs with real windows and checks what the user sees
 * and what is left on disk. Each test makes a Desktop, which moves into a temporary folder, then
 * scripts the answers to the modal windows and starts a job on the platform. The job runs on a
 * thread of its own while the test keeps the event loop turning, so its boxes can be shown and
 * answered. The script must exist before the job starts, and variables the job writes are read
 * once it has ended.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <future>
#include <optional>
#include <sstream>
#include <string>

#include "app/batch/batch_frontend.h"
#include "app/file_dialog.h"
#include "app/run_driver.h"
#include "desktop/desktop_platform.h"
#include "desktop/frame_window.h"
#include "desktop/text_editor.h"
#include "gui_support.h"
#include "huckel/run_data.h"

namespace tavolen::testing {
namespace {

// A file that cannot be opened reads as empty, so two missing files would compare equal. Check the
// content of one of them before comparing.
QByteArray file_bytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList window_lines(FrameWindow& frame) {
  return frame.text_window().toPlainText().split(QLatin1Char('\n'));
}

QMessageBox* box_of(QWidget* modal) {
  return qobject_cast<QMessageBox*>(modal);
}

// A modal that is not a message box, or lacks the button, is closed instead of left open. The run
// then goes on and the test fails on its checks rather than hanging in the modal.
void press(QWidget* modal, QMessageBox::StandardButton button) {
  if (QMessageBox* box = box_of(modal); box != nullptr && box->button(button) != nullptr) {
    box->button(button)->click();
  } else {
    modal->close();
  }
}

// Picks `name` in the current folder in the file chooser and accepts it, as a double click on
// the file would. The chooser may open in the folder an earlier chooser visited (a test folder
// since removed), so the folder is set as well as the name.
ModalScript::Step choose(const QString& name) {
  // The path is resolved when the step is made, not when it runs, so the Desktop must already have
  // set the current folder. A name that is already absolute passes through unchanged.
  return pick_file(QDir::current().absoluteFilePath(name));
}

// The text is copied before the press, which may end the box. The pointer is kept in the step, so
// the string must outlive the script.
ModalScript::Step answer(QMessageBox::StandardButton button, QString* text = nullptr) {
  return [button, text](QWidget* modal) {
    if (text != nullptr && box_of(modal) != nullptr) *text = box_of(modal)->text();
    press(modal, button);
  };
}

// A frame, its front end and a folder of its own as the current folder.
struct Desktop {
  // The order of these members matters: the platform is constructed with the frame and the spy
  // with the platform, so each must follow what it uses. Destruction runs the other way, and the
  // folder goes last.
  QTemporaryDir folder;
  FrameWindow frame;
  DesktopPlatform platform;
  QSignalSpy exits{&platform, &DesktopPlatform::exit_requested};

  // The names stand in for the program's command-line arguments.
  explicit Desktop(std::vector<std::string> names = {}) : platform(frame, std::move(names)) {
    QDir::setCurrent(folder.path());
    frame.show();
  }
  // The destructor's body runs before the members are destroyed, so the process has left the
  // temporary folder by the time it is removed.
  ~Desktop() { QDir::setCurrent(QDir::tempPath()); }
  bool job_ends() {
    // qWaitFor processes events while it waits. A plain blocking wait would stop the boxes and
    // records the job is waiting on, and neither side would move. After 30 seconds it gives up and
    // returns false.
    return QTest::qWaitFor([this] { return !platform.job_running(); }, 30000);
  }
};

// Opens a gate the job waits at; opened at the latest when it goes away.
class Gate {
 public:
  ~Gate() { open(); }
  void open() {
    // Setting a promise twice throws, and the destructor calls open() again after a test has
    // opened the gate itself. The flag makes the second call do nothing.
    if (!opened_) promise_.set_value();
    opened_ = true;
  }
  void wait() const { future_.wait(); }

 private:
  std::promise<void> promise_;
  // Initialised from promise_, so it must stay declared after it.
  std::shared_future<void> future_ = promise_.get_future().share();
  bool opened_ = false;
};

// Where the job is held while the windows are tried: at the Gate, or inside a message box of its
// own.
enum class Blocking { kComputing, kInABox };
// Which of the platform's closing calls the job makes.
enum class Ending { kFinished, kStopped, kFailed };

}  // namespace
}  // namespace tavolen::testing

// The macro specialises a Qt template and has to stand at global scope, which is why the namespace
// is closed around it. The data tables below need it to carry these enums in their columns.
Q_DECLARE_METATYPE(tavolen::testing::Blocking)
Q_DECLARE_METATYPE(tavolen::testing::Ending)

namespace tavolen::testing {

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without it, which then runs once per row.
class DesktopRunTest : public QObject {
  Q_OBJECT

 private slots:
  void ethylene_run_writes_the_batch_report();
  void asymmetric_matrix_box_shows_the_error_icon();
  void windows_answer_while_the_job_waits_data();
  void windows_answer_while_the_job_waits();
  void run_ends_with_the_end_prompt_data();
  void run_ends_with_the_end_prompt();
  void blank_names_come_from_the_arguments_then_the_chooser();
  void chooser_cancelled_asks_whether_to_terminate_data();
  void chooser_cancelled_asks_whether_to_terminate();
  void missing_input_opens_the_program_s_own_editor_without_visual();
  void editor_that_cannot_start_says_why();
};

void DesktopRunTest::ethylene_run_writes_the_batch_report() {
  Desktop desktop;
  QVERIFY(QFile::copy(QStringLiteral(TAVOLEN_EXAMPLES_DIR "/ethylene.dat"),
                      QStringLiteral("ethylene.dat")));
  // The batch run first, under the same names, so that both text windows can be compared too.
  std::ostringstream batch_window;
  std::ostringstream batch_boxes;
  {
    ClassicRun run;
    run.InputFileName = make_fixed_text("ethylene.dat");
    run.OutputFileName = make_fixed_text("ethylene.out");
    BatchPlatform batch(batch_window, batch_boxes);
    // The names are already set in the run, so the About box and the file dialog are switched off
    // here. The desktop run below leaves both on.
    QCOMPARE(run_program(batch, run, {.show_about = false, .choose_files = false}),
             RunOutcome::kFinished);
  }
  // Moves the batch report out of the way, so that the ethylene.out read later can only be the one
  // the desktop run wrote.
  QVERIFY(QFile::rename(QStringLiteral("ethylene.out"), QStringLiteral("batch.out")));

  QString about;
  QString end_prompt;
  ModalScript script({answer(QMessageBox::Ok, &about),
                      [](QWidget* modal) {
                        // The names are typed into the dialog's own fields, since this run starts
                        // with none set.
                        control_of<QLineEdit>(modal, kInputEdit)->setText("ethylene.dat");
                        control_of<QLineEdit>(modal, kOutputEdit)->setText("ethylene.out");
                        control_of<QPushButton>(modal, kButtonOk)->click();
                      },
                      answer(QMessageBox::No, &end_prompt)});
  JobGuard guard(desktop.platform);
  desktop.platform.start([](Platform& platform) {
    ClassicRun run;
    run_program(platform, run, {});
  });
  QVERIFY(desktop.job_ends());
  // The titles are checked in order, which shows that each scripted answer met the window it was
  // meant for.
  QCOMPARE(script.titles(), (QStringList{"About", "Ficheros entrada/salida", "TAVOLEN"}));
  QVERIFY(about.startsWith(QString::fromUtf8(" Programa TAVOLEN \n")));
  QVERIFY(about.contains(QString::fromUtf8("m\u00e9todo de H\u00fcckel simple")));
  QCOMPARE(end_prompt, QStringLiteral("Program Terminated with exit code 0\nExit Window?"));

  const QByteArray report = file_bytes(QStringLiteral("ethylene.out"));
  // Checked before the comparison, because two empty reports would also be equal.
  QVERIFY(report.startsWith("        Etileno"));
  QCOMPARE(report, file_bytes(QStringLiteral("batch.out")));
  QStringList batch_lines = QString::fromStdString(batch_window.str()).split(QLatin1Char('\n'));
  batch_lines.removeLast();  // after the last line end
  QCOMPARE(window_lines(desktop.frame), batch_lines);
  QCOMPARE(desktop.frame.statusBar()->currentMessage(), QStringLiteral("Finished"));

  // No leaves the windows up until the frame is closed.
  QVERIFY(desktop.frame.isVisible());
  // Answering No must not ask for an exit yet. The request comes when the frame is closed, and its
  // first argument is the exit code.
  QCOMPARE(desktop.exits.count(), 0);
  desktop.frame.close();
  QCOMPARE(desktop.exits.count(), 1);
  QCOMPARE(desktop.exits.at(0).at(0).toInt(), 0);
}

void DesktopRunTest::asymmetric_matrix_box_shows_the_error_icon() {
  Desktop desktop;
  QFile input(QStringLiteral("in.dat"));
  QVERIFY(input.open(QIODevice::WriteOnly));
  // The matrix rows are "0 1" and "2 0": the entry (1, 2) is 1 and (2, 1) is 2, so the matrix is
  // not symmetric.
  input.write("'x'\n2\n2\n0 1\n2 0\n0\n");
  // Closing flushes the buffered text to disk before the job reads the file.
  input.close();
  // -1 is none of the icon values, so a box that never came cannot pass for the right one.
  int icon = -1;
  ModalScript script({[&icon](QWidget* modal) {
                        if (box_of(modal) != nullptr) icon = int(box_of(modal)->icon());
                        press(modal, QMessageBox::Ok);
                      },
                      answer(QMessageBox::Yes)});
  JobGuard guard(desktop.platform);
  desktop.platform.start([](Platform& platform) {
    ClassicRun run;
    run.InputFileName = make_fixed_text("in.dat");
    run.OutputFileName = make_fixed_text("out.dat");
    run_program(platform, run, {.show_about = false, .choose_files = false});
  });
  QVERIFY(desktop.job_ends());
  QCOMPARE(script.titles(), (QStringList{QString::fromUtf8("Error: Matriz H\u00fcckel"),
                                         QStringLiteral("TAVOLEN")}));
  QCOMPARE(icon, int(QMessageBox::Critical));
}

void DesktopRunTest::windows_answer_while_the_job_waits_data() {
  QTest::addColumn<Blocking>("blocking");
  QTest::newRow("computing") << Blocking::kComputing;
  QTest::newRow("in a box") << Blocking::kInABox;
}

void DesktopRunTest::windows_answer_while_the_job_waits() {
  QFETCH(Blocking, blocking);
  Desktop desktop;
  Gate gate;
  // A plain text edit paints on its viewport, so the paints are counted there and not on the edit
  // itself.
  PaintCounter paints(desktop.frame.text_window().viewport());
  bool repainted_under_the_box = false;
  ModalScript script({[&](QWidget* modal) {
    // The box is up and the job waits for it: the frame below must still resize and repaint.
    const int before = paints.count();
    desktop.frame.resize(desktop.frame.size() + QSize(40, 30));
    desktop.frame.text_window().verticalScrollBar()->setValue(0);
    // The outcome is kept and checked after the job. A QVERIFY inside the step would return from
    // the lambda alone and leave the box open, with the job still waiting for it.
    repainted_under_the_box = QTest::qWaitFor([&] { return paints.count() > before; }, 10000);
    press(modal, QMessageBox::Ok);
  }});
  JobGuard guard(desktop.platform);
  desktop.platform.start([&](Platform& platform) {
    // 200 records here and one after the wait make the 201 lines expected at the end.
    for (int i = 1; i <= 200; ++i)
      platform.write_record(" line " + std::to_string(i));
    if (blocking == Blocking::kComputing) {
      gate.wait();
    } else {
      platform.message_box("Espere", "About", kBoxIconInformation);
    }
    platform.write_record(" after");
  });
  if (blocking == Blocking::kComputing) {
    // Every record shows while the job is still busy, and the window keeps repainting.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.frame.text_window().blockCount(), 200, 10000);
    // The job is still at the gate, so the 200 lines were shown while it was busy and not in one
    // go when it ended.
    QVERIFY(desktop.platform.job_running());
    const int before = paints.count();
    desktop.frame.resize(desktop.frame.size() + QSize(40, 30));
    QTRY_VERIFY_WITH_TIMEOUT(paints.count() > before, 10000);
    QVERIFY(desktop.platform.job_running());
    // Without this the job would stay at the gate and the wait below would run out.
    gate.open();
  }
  QVERIFY(desktop.job_ends());
  if (blocking == Blocking::kInABox) {
    QCOMPARE(script.titles(), QStringList{"About"});
    QVERIFY(repainted_under_the_box);
  }
  QTRY_COMPARE(window_lines(desktop.frame).size(), 201);
  QCOMPARE(window_lines(desktop.frame).constFirst(), QStringLiteral("line 1"));
  QCOMPARE(window_lines(desktop.frame).constLast(), QStringLiteral("after"));
}

// The column names and types must match the QFETCH lines of the test. A failed run has one more
// box than the others, the error before the end prompt, and exit code 1. A stopped run ends with 0
// like a finished one, but leaves its own last line and an empty status bar.
void DesktopRunTest::run_ends_with_the_end_prompt_data() {
  QTest::addColumn<Ending>("ending");
  QTest::addColumn<QMessageBox::StandardButton>("answer");
  QTest::addColumn<QStringList>("titles");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QString>("last_line");
  QTest::addColumn<QString>("status");
  QTest::addColumn<int>("code");
  const QString prompt = QStringLiteral("TAVOLEN");
  const QString error = QStringLiteral("run-time error ");
  QTest::newRow("finished, Yes") << Ending::kFinished << QMessageBox::Yes << QStringList{prompt}
                                 << "" << QString::fromUtf8("c\u00e1lculo") << "Finished" << 0;
  QTest::newRow("finished, No") << Ending::kFinished << QMessageBox::No << QStringList{prompt} << ""
                                << QString::fromUtf8("c\u00e1lculo") << "Finished" << 0;
  QTest::newRow("stopped, Yes") << Ending::kStopped << QMessageBox::Yes << QStringList{prompt} << ""
                                << "Stop - Program terminated."
                                << "" << 0;
  QTest::newRow("failed, Yes") << Ending::kFailed << QMessageBox::Yes << QStringList{error, prompt}
                               << "file not found: x.dat" << QString::fromUtf8("c\u00e1lculo") << ""
                               << 1;
  QTest::newRow("failed, No") << Ending::kFailed << QMessageBox::No << QStringList{error, prompt}
                              << "file not found: x.dat" << QString::fromUtf8("c\u00e1lculo") << ""
                              << 1;
}

void DesktopRunTest::run_ends_with_the_end_prompt() {
  QFETCH(Ending, ending);
  QFETCH(QMessageBox::StandardButton, answer);
  QFETCH(QStringList, titles);
  QFETCH(QString, error);
  QFETCH(QString, last_line);
  QFETCH(QString, status);
  QFETCH(int, code);
  Desktop desktop;
  QString error_text;
  QString prompt_text;
  std::vector<ModalScript::Step> steps;
  // Only a failed run opens the error box. An extra step in the other rows would take the end
  // prompt for it and shift the answers by one. The namespace is spelled out because the fetched
  // variable "answer" hides the function.
  if (ending == Ending::kFailed) steps.push_back(testing::answer(QMessageBox::Ok, &error_text));
  steps.push_back(testing::answer(answer, &prompt_text));
  ModalScript script(std::move(steps));
  JobGuard guard(desktop.platform);
  desktop.platform.start([ending](Platform& platform) {
    // The job writes the single Latin-1 byte E1, and the window must show it as the letter á. Read
    // as UTF-8 the byte would not be valid text.
    platform.write_record(" c\xE1lculo");
    switch (ending) {
      case Ending::kFinished:
        platform.finished();
        break;
      case Ending::kStopped:
        platform.stopped();
        break;
      case Ending::kFailed:
        platform.failed("file not found: x.dat");
        break;
    }
  });
  QVERIFY(desktop.job_ends());
  QCOMPARE(script.titles(), titles);
  QCOMPARE(error_text, error);
  QCOMPARE(prompt_text,
           QStringLiteral("Program Terminated with exit code %1\nExit Window?").arg(code));
  QCOMPARE(window_lines(desktop.frame).constLast(), last_line);
  QCOMPARE(desktop.frame.statusBar()->currentMessage(), status);
  // Compared as an optional, so an exit code that was never set fails even where 0 is expected.
  QCOMPARE(desktop.platform.exit_code(), std::optional<int>(code));
  // Yes asks for the exit and hides the frame at once. No keeps the frame open, and the request
  // follows when it is closed. Both ways must carry the same code.
  if (answer == QMessageBox::Yes) {
    QCOMPARE(desktop.exits.count(), 1);
    QVERIFY(!desktop.frame.isVisible());
  } else {
    QCOMPARE(desktop.exits.count(), 0);
    QVERIFY(desktop.frame.isVisible());
    desktop.frame.close();
    QCOMPARE(desktop.exits.count(), 1);
  }
  QCOMPARE(desktop.exits.at(0).at(0).toInt(), code);
}

void DesktopRunTest::blank_names_come_from_the_arguments_then_the_chooser() {
  Desktop desktop({"first.dat", "second.out"});
  // Creates an empty file for the chooser to pick. The temporary QFile closes it again at the end
  // of the statement.
  QFile(QStringLiteral("chosen.dat")).open(QIODevice::WriteOnly);
  const QString chosen = QDir::current().absoluteFilePath(QStringLiteral("chosen.dat"));
  ModalScript script({choose(chosen)});
  std::vector<std::optional<std::string>> names;
  JobGuard guard(desktop.platform);
  // The arguments are handed out in order, one per blank name: the first request takes "first.dat"
  // and the second "second.out". The third finds none left and opens the chooser, the one window
  // in the titles.
  desktop.platform.start([&](Platform& platform) {
    names.push_back(platform.name_for_blank_unit(kInputUnit));
    names.push_back(platform.name_for_blank_unit(kOutputUnit));
    names.push_back(platform.name_for_blank_unit(kInputUnit));
  });
  QVERIFY(desktop.job_ends());
  QCOMPARE(script.titles(), QStringList{"Open: Select File for Unit 10"});
  // The chosen path is expected in the system's file name encoding, as a file would be opened with
  // it.
  const std::vector<std::optional<std::string>> expected = {
      "first.dat", "second.out", QFile::encodeName(chosen).toStdString()};
  QVERIFY(names == expected);
}

void DesktopRunTest::chooser_cancelled_asks_whether_to_terminate_data() {
  QTest::addColumn<QMessageBox::StandardButton>("first_answer");
  QTest::addColumn<QStringList>("titles");
  QTest::addColumn<bool>("named");
  const QString chooser = QStringLiteral("Open: Select File for Unit 11");
  const QString error = QStringLiteral("File Open Error");
  // With Yes the job gets no name. With No the chooser comes back, and the file picked there is
  // the name returned.
  QTest::newRow("Yes terminates") << QMessageBox::Yes << QStringList{chooser, error} << false;
  QTest::newRow("No shows the chooser again")
      << QMessageBox::No << QStringList{chooser, error, chooser} << true;
}

void DesktopRunTest::chooser_cancelled_asks_whether_to_terminate() {
  QFETCH(QMessageBox::StandardButton, first_answer);
  QFETCH(QStringList, titles);
  QFETCH(bool, named);
  Desktop desktop;
  QString error_text;
  // The first step cancels the chooser. The last one is used in the No row alone; after Yes the
  // run ends with two windows and the step is left over.
  ModalScript script({[](QWidget* modal) { modal->close(); }, answer(first_answer, &error_text),
                      choose(QStringLiteral("new.out"))});
  std::optional<std::string> name;
  JobGuard guard(desktop.platform);
  desktop.platform.start(
      [&](Platform& platform) { name = platform.name_for_blank_unit(kOutputUnit); });
  QVERIFY(desktop.job_ends());
  QCOMPARE(script.titles(), titles);
  QCOMPARE(error_text, QStringLiteral("A File Must be Selected\n\nTerminate Program?"));
  QCOMPARE(name.has_value(), named);
  // The name is looked into only where the row expects one, since reading an empty optional is
  // undefined. Just the end is compared, because the folder differs from run to run.
  if (named) QVERIFY(name->ends_with("/new.out"));
}

// With no $VISUAL a terminal editor would start without a terminal and quit at once; the
// program's own window edits the new file instead, starting from the commented example.
void DesktopRunTest::missing_input_opens_the_program_s_own_editor_without_visual() {
  Desktop desktop;
  qunsetenv("VISUAL");
  // /bin/true succeeds at once without touching the file. Were it started, the third window would
  // never come and the text checks would fail.
  qputenv("EDITOR", "/bin/true");
  QString shown;
  ModalScript script(
      {answer(QMessageBox::Ok), answer(QMessageBox::Yes), [&](QWidget* modal) {
         auto* editor = qobject_cast<TextEditorWindow*>(modal);
         if (editor == nullptr) {
           modal->close();
           return;
         }
         // Read before Save is pressed, to show that the editor opened with the example already in
         // it.
         shown = editor->text_area()->toPlainText();
         editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
       }});
  // Starts as the opposite of the expected answer, so the check fails unless the job really sets
  // it. The next test starts from true for the same reason.
  bool exists = false;
  JobGuard guard(desktop.platform);
  desktop.platform.start(
      [&](Platform& platform) { exists = CHECKINPUT(platform, make_fixed_text("new.dat")); });
  QVERIFY(desktop.job_ends());
  qunsetenv("EDITOR");
  QCOMPARE(script.titles().size(), 3);
  QCOMPARE(shown.toStdString(), std::string(kInputExample));
  QVERIFY(exists);
  // The example was saved unedited, so the new file must hold exactly the text the editor showed.
  QCOMPARE(file_bytes(QStringLiteral("new.dat")).toStdString(), std::string(kInputExample));
}

void DesktopRunTest::editor_that_cannot_start_says_why() {
  Desktop desktop;
  // A set VISUAL is tried instead of the built-in window, so a path that does not exist leads to
  // the third box, which must give the command and the system's reason.
  qputenv("VISUAL", "/nonexistent/editor");
  QString why;
  ModalScript script(
      {answer(QMessageBox::Ok), answer(QMessageBox::Yes), answer(QMessageBox::Ok, &why)});
  bool exists = true;
  JobGuard guard(desktop.platform);
  desktop.platform.start(
      [&](Platform& platform) { exists = CHECKINPUT(platform, make_fixed_text("new.dat")); });
  QVERIFY(desktop.job_ends());
  qunsetenv("VISUAL");
  QCOMPARE(why, QStringLiteral("cannot start '/nonexistent/editor': No such file or directory"));
  QVERIFY(!exists);
}

}  // namespace tavolen::testing

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(tavolen::testing::DesktopRunTest)
#include "desktop_run_test.moc"
