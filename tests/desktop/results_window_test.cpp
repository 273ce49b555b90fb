/*
 * Drives the results window from both of its sources, a finished classic run and a molecule given
 * as a structure, and checks what it shows and exports. Tests of the window alone take their
 * content from a batch run in a temporary folder; tests of the whole path start a job or a menu
 * action on a frame, while a ModalScript answers the dialogs from a timer. Pictures are compared
 * with the output of the drawing functions for the same content. The current folder is shared
 * state: relative names in the tests resolve against it, so a Folder has to exist before they are
 * used.
 */
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "app/batch/batch_frontend.h"
#include "app/run_driver.h"
#include "desktop/desktop_platform.h"
#include "desktop/frame_window.h"
#include "desktop/picture_view.h"
#include "desktop/results_window.h"
#include "desktop/run_results.h"
#include "gui_support.h"
#include "huckel/run_data.h"
#include "pictures/level_diagram.h"
#include "pictures/molecular_diagram.h"
#include "pictures/orbital_picture.h"
#include "textio/encoding.h"

#ifdef TAVOLEN_STRUCTURES
#include "desktop/structure_opening.h"
#endif

namespace tavolen::testing {
namespace {

// A file that cannot be opened reads as empty, the same as an empty one; callers that compare
// contents must rule that out themselves.
QByteArray file_bytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSvgRenderer takes a QByteArray as the picture itself but a QString as a file name, so the type
// passed decides which is meant.
QByteArray bytes_of(const std::string& text) {
  return QByteArray::fromStdString(text);
}

// The classic run of an example in the current folder, as the batch program does it.
ClassicRun batch_run(const char* example) {
  // Input and output names are relative, so the caller needs a Folder: the example is copied there
  // first, and the run writes its .out file beside it.
  const QString input = QString::fromLatin1(example) + QStringLiteral(".dat");
  QFile::copy(QStringLiteral(TAVOLEN_EXAMPLES_DIR "/") + input, input);
  ClassicRun run;
  run.InputFileName = make_fixed_text(input.toStdString());
  run.OutputFileName = make_fixed_text(std::string(example) + ".out");
  std::ostringstream window;
  std::ostringstream boxes;
  BatchPlatform batch(window, boxes);
  // With choose_files off the run takes the two names set above. What it writes to the window and
  // the boxes goes to local streams and is dropped on return; the results stay in `run`.
  run_program(batch, run, {.show_about = false, .choose_files = false});
  return run;
}

// Searches the frame's whole tree of children, so a results window counts whether or not it is
// visible.
QList<ResultsWindow*> results_windows(FrameWindow& frame) {
  return frame.findChildren<ResultsWindow*>();
}

// The modal window's widget of type T, for the steps of a script.
template <typename T>
T* as(QWidget* modal) {
  // An unexpected kind of window is closed, so that the run behind it can go on and the test fails
  // on its checks instead of hanging. The caller gets null and must test for it.
  T* widget = qobject_cast<T*>(modal);
  if (widget == nullptr) modal->close();
  return widget;
}

// Makes a fresh temporary folder the current one. The destructor body runs before the member is
// destroyed, so the process has left the folder by the time QTemporaryDir removes it. Declare it
// first in a test, so that it outlives whatever still uses the files.
struct Folder {
  QTemporaryDir folder;
  Folder() { QDir::setCurrent(folder.path()); }
  ~Folder() { QDir::setCurrent(QDir::tempPath()); }
};

}  // namespace

class ResultsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void finished_run_opens_the_results_window_behind_the_end_prompt();
  void stopped_run_opens_none();
  void picking_an_orbital_shows_its_picture();
  void zoom_scales_the_picture();
  void export_writes_the_picture_data();
  void export_writes_the_picture();
  void export_names_a_file_by_the_chosen_kind();
  void molecule_that_cannot_be_laid_out_is_named_not_drawn();
#ifdef TAVOLEN_STRUCTURES
  void smiles_from_the_file_menu_shows_its_results();
  void bad_smiles_shows_the_error();
  void structure_file_gives_a_window_per_molecule();
  void structure_files_that_would_hold_or_abort_the_window_are_refused();
  void structure_file_from_the_menu_is_calculated_off_the_window();
#endif
};

void ResultsWindowTest::finished_run_opens_the_results_window_behind_the_end_prompt() {
  Folder folder;
  QVERIFY(QFile::copy(QStringLiteral(TAVOLEN_EXAMPLES_DIR "/benzene.dat"), "benzene.dat"));
  FrameWindow frame;
  frame.show();
  DesktopPlatform platform(frame, {});
  bool shown_at_the_prompt = false;
  // Runs while the end prompt is open, the only moment at which "behind the prompt" can be seen.
  // The result is kept in a flag and checked after the job, since a failed check in here would
  // only leave the lambda.
  ModalScript script({[&](QWidget* modal) {
    const QList<ResultsWindow*> windows = results_windows(frame);
    shown_at_the_prompt =
        windows.size() == 1 && windows.front()->isVisible() && !windows.front()->isModal();
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
  }});
  // Declared after the frame, the platform and the script, hence destroyed first: when a check
  // below fails and returns early, the job is ended while all three still exist.
  JobGuard guard(platform);
  platform.start([](Platform& desktop) {
    ClassicRun run;
    run.InputFileName = make_fixed_text("benzene.dat");
    run.OutputFileName = make_fixed_text("benzene.out");
    run_program(desktop, run, {.show_about = false, .choose_files = false});
  });
  // qWaitFor keeps handling events, which the script's timer and the windows need; a plain sleep
  // would leave the prompt unanswered.
  QVERIFY(QTest::qWaitFor([&] { return !platform.job_running(); }, 30000));
  QCOMPARE(script.titles(), QStringList{QStringLiteral("TAVOLEN")});
  QVERIFY(shown_at_the_prompt);

  // The flag checked above was set only if exactly one window existed, so front() has something to
  // return.
  ResultsWindow& window = *results_windows(frame).front();
  QCOMPARE(window.tabs().count(), 4);
  QStringList tabs;
  for (int i = 0; i < window.tabs().count(); ++i)
    tabs.append(window.tabs().tabText(i).remove(QLatin1Char('&')));
  QCOMPARE(tabs, (QStringList{"Report", "Levels", "Orbitals", "Molecular diagram"}));
  // The file is Windows-1252 with carriage returns, while the text widget gives Unicode with bare
  // line feeds; both are brought to the same form before the comparison.
  const QString report =
      QString::fromStdString(utf8_from_cp1252(file_bytes("benzene.out").toStdString()))
          .remove(QLatin1Char('\r'));
  // Without this, a missing output file and an empty report would compare as equal.
  QVERIFY(report.size() > 1000);
  QCOMPARE(window.report().toPlainText(), report);
  // One row for the sheet of all the orbitals, then one for each of benzene's six.
  QCOMPARE(window.orbital_list().count(), 1 + 6);
  QCOMPARE(
      window.levels().svg(),
      pictures::level_diagram_svg(window.content().results, window.content().title.toStdString()));
  QVERIFY(window.content().molecule.has_value());
  QCOMPARE(window.content().molecule->atoms.size(), std::size_t{6});
}

void ResultsWindowTest::stopped_run_opens_none() {
  Folder folder;
  QFile input(QStringLiteral("in.dat"));
  QVERIFY(input.open(QIODevice::WriteOnly));
  input.write("'x'\n2\n2\n0 1\n2 0\n0\n");
  // Closed before the job starts, so that the buffered text is in the file when the run reads it.
  input.close();
  FrameWindow frame;
  frame.show();
  DesktopPlatform platform(frame, {});
  // With no steps the script dismisses each modal window itself and still records its title, which
  // lets the test count two of them.
  ModalScript script({});
  JobGuard guard(platform);
  platform.start([](Platform& desktop) {
    ClassicRun run;
    run.InputFileName = make_fixed_text("in.dat");
    run.OutputFileName = make_fixed_text("out.dat");
    run_program(desktop, run, {.show_about = false, .choose_files = false});
  });
  QVERIFY(QTest::qWaitFor([&] { return !platform.job_running(); }, 30000));
  QCOMPARE(script.titles().size(), 2);
  QVERIFY(results_windows(frame).isEmpty());
}

void ResultsWindowTest::picking_an_orbital_shows_its_picture() {
  Folder folder;
  ResultsWindow window(classic_results(batch_run("naphthalene")));
  const ResultsContent& content = window.content();
  QCOMPARE(window.orbital_list().count(), 1 + 10);
  // The HOMO is shown first.
  QCOMPARE(window.orbital_list().currentRow(), content.results.Homo);
  // Row k is orbital k, as row 0 is the sheet. The window starts on the HOMO, orbital 5 for ten
  // electrons in pairs, so 5 comes last: picked first, it would change no row and prove nothing.
  for (int k : {1, 4, 10, 5}) {
    window.orbital_list().setCurrentRow(k);
    QCOMPARE(window.orbitals().svg(), pictures::orbital_svg(*content.molecule, content.results, k));
    QCOMPARE(window.orbitals().file_name(), QStringLiteral("orbital-%1.svg").arg(k));
    QVERIFY(window.orbital_list().currentItem()->text().startsWith(
        QStringLiteral("Orbital %1").arg(k)));
  }
  window.orbital_list().setCurrentRow(0);
  QCOMPARE(window.orbitals().svg(),
           pictures::orbital_sheet_svg(*content.molecule, content.results));
  QCOMPARE(window.diagram().svg(),
           pictures::molecular_diagram_svg(*content.molecule, content.results));
}

void ResultsWindowTest::zoom_scales_the_picture() {
  Folder folder;
  ResultsWindow window(classic_results(batch_run("butadiene")));
  window.show();
  window.tabs().setCurrentIndex(ResultsWindow::kLevelsTab);
  QCOMPARE(window.current_picture(), &window.levels());
  const QSize natural = window.levels().drawn_size();
  QVERIFY(!natural.isEmpty());
  QAction* zoom_in = nullptr;
  QAction* actual = nullptr;
  // The actions are looked up by their visible text, so renaming a menu entry makes the null check
  // below fail.
  for (QAction* action : window.findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("Zoom In")) zoom_in = action;
    if (action->text() == QStringLiteral("Actual Size")) actual = action;
  }
  QVERIFY(zoom_in != nullptr && actual != nullptr);
  zoom_in->trigger();
  zoom_in->trigger();
  // Two steps of 1.25 make 1.5625, rounded once at the end. A natural width of 110 gives 171.875,
  // so 172; rounding after each step would give 138 and then 173.
  QCOMPARE(window.levels().drawn_size(), (QSizeF(natural) * 1.5625).toSize());
  actual->trigger();
  QCOMPARE(window.levels().drawn_size(), natural);
  // Nothing to zoom on the report.
  window.tabs().setCurrentIndex(ResultsWindow::kReportTab);
  QVERIFY(!zoom_in->isEnabled());
}

void ResultsWindowTest::export_writes_the_picture_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("written");
  QTest::newRow("svg") << "levels.svg" << true;
  // The upper-case ending shows that the kind is chosen without regard to case.
  QTest::newRow("png") << "levels.PNG" << true;
  QTest::newRow("other ending") << "levels.jpg" << false;
  QTest::newRow("no folder") << "missing/levels.svg" << false;
  QTest::newRow("no folder png") << "missing/levels.png" << false;
}

void ResultsWindowTest::export_writes_the_picture() {
  QFETCH(QString, name);
  QFETCH(bool, written);
  Folder folder;
  const ResultsContent content = classic_results(batch_run("allyl"));
  const std::string svg = pictures::level_diagram_svg(content.results, "allyl");
  const QString problem = write_picture(svg, name);
  // An empty problem means success, and it has to agree with the disk: a refused export leaves no
  // file behind.
  QCOMPARE(problem.isEmpty(), written);
  QCOMPARE(QFile::exists(name), written);
  if (!written) {
    QVERIFY(problem.contains(name));
    return;
  }
  const QSize size = QSvgRenderer(bytes_of(svg)).defaultSize();
  // This comparison is case-sensitive, and "levels.PNG" passes on to the PNG checks below.
  if (name.endsWith(QStringLiteral(".svg"))) {
    QCOMPARE(file_bytes(name), bytes_of(svg));
    QVERIFY(QSvgRenderer(name).isValid());
    return;
  }
  const QImage image(name, "PNG");
  // The PNG has twice the picture's own size each way: 300 by 200 would become 600 by 400.
  QCOMPARE(image.size(), size * 2);
  // Drawn, not blank: the bars and labels are dark on the white ground.
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  QVERIFY(dark > 100);
}

void ResultsWindowTest::export_names_a_file_by_the_chosen_kind() {
  Folder folder;
  ResultsWindow window(classic_results(batch_run("ethylene")));
  window.show();
  window.tabs().setCurrentIndex(ResultsWindow::kDiagramTab);
  const QString target = QDir::current().absoluteFilePath(QStringLiteral("picture"));
  QString offered;
  ModalScript script({[&](QWidget* modal) {
    auto* chooser = as<QFileDialog>(modal);
    if (chooser == nullptr) return;
    // Read before the script changes anything, so it is the name the window itself proposed.
    offered = chooser->selectedFiles().value(0);
    chooser->setDirectory(QDir::current());
    chooser->selectNameFilter(QStringLiteral("PNG picture (*.png)"));
    // Typed in the name field, without an ending, as a user would.
    QTimer::singleShot(50, chooser, [chooser, target] {
      if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(target);
      // accept is protected in QFileDialog, so it is called by name through the meta-object. The
      // timer has the chooser as its context and does not fire once that is gone.
      QMetaObject::invokeMethod(chooser, "accept");
    });
  }});
  window.export_current();
  QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 10000));
  // The proposal may be a full path; section with -1 keeps what follows the last slash.
  QCOMPARE(offered.section(QLatin1Char('/'), -1), QStringLiteral("diagram.svg"));
  // The target was typed without an ending, so .png can only come from the filter picked, although
  // the proposal ended in .svg.
  QVERIFY(!QImage(target + QStringLiteral(".png"), "PNG").isNull());
  QVERIFY(!QFile::exists(target + QStringLiteral(".svg")));
}

void ResultsWindowTest::molecule_that_cannot_be_laid_out_is_named_not_drawn() {
  Folder folder;
  ResultsContent content = classic_results(batch_run("benzene"));
  // Stands in for a failed layout: no molecule, only the reason. The levels need no atom positions
  // and are still drawn; the two pictures that do need them show the reason instead.
  content.molecule.reset();
  content.layout_problem = QStringLiteral("cannot lay out the molecule: atom 1 has 5 bonds");
  // The content is moved into the window, so the checks below read it back from there.
  ResultsWindow window(std::move(content));
  QCOMPARE(window.tabs().count(), 4);
  QVERIFY(!window.levels().svg().empty());
  QCOMPARE(window.orbitals().message(), window.content().layout_problem);
  QCOMPARE(window.diagram().message(), window.content().layout_problem);
  QVERIFY(window.diagram().svg().empty());
}

#ifdef TAVOLEN_STRUCTURES

namespace {

// Types `smiles` into the File menu's SMILES field and returns what the box that follows said.
QString open_smiles(FrameWindow& frame, const QString& smiles) {
  // Stays empty on success, as the third step then finds no box to read. Any text returned,
  // including the two failure notes below, makes a test that expects success fail.
  QString said;
  ModalScript script({[&](QWidget* modal) {
                        if (auto* dialog = as<QInputDialog>(modal)) {
                          dialog->setTextValue(smiles);
                          dialog->accept();
                        }
                      },
                      [](QWidget* modal) {
                        if (auto* choices = as<ChoicesDialog>(modal)) choices->accept();
                      },
                      [&](QWidget* modal) {
                        if (auto* box = as<QMessageBox>(modal)) {
                          said = box->text() + QLatin1Char('\n') + box->informativeText();
                          box->accept();
                        }
                      }});
  auto* action = frame.findChild<QAction*>(QStringLiteral("open_smiles"));
  if (action == nullptr) return QStringLiteral("no action");
  action->trigger();
  // The SMILES is calculated off the window: its windows, or the box of its refusal, follow.
  if (!QTest::qWaitFor([&] { return script.done() || !results_windows(frame).isEmpty(); }, 30000))
    return QStringLiteral("neither windows nor a box");
  return said;
}

}  // namespace

void ResultsWindowTest::smiles_from_the_file_menu_shows_its_results() {
  FrameWindow frame;
  frame.show();
  QCOMPARE(open_smiles(frame, QStringLiteral("c1ccccc1")), QString());
  QCOMPARE(results_windows(frame).size(), 1);
  ResultsWindow& window = *results_windows(frame).front();
  QCOMPARE(window.tabs().count(), 4);
  QCOMPARE(window.orbital_list().count(), 1 + 6);
  // Six pi electrons fill three orbitals in pairs, so the highest occupied one is number 3.
  QCOMPARE(window.content().results.Homo, 3);
  QVERIFY(window.report().toPlainText().contains(QStringLiteral("6 pi atoms, 6 pi electrons")));
  QCOMPARE(window.content().molecule->atoms.size(), std::size_t{6});
  QVERIFY(!window.diagram().svg().empty());
  // The molecular diagram carries the orders of attack under it; benzene's atoms are all alike.
  QVERIFY2(window.diagram().svg().find("electrophilic attack: 1 = 2 = 3 = 4 = 5 = 6") !=
               std::string::npos,
           window.diagram().svg().c_str());
}

void ResultsWindowTest::bad_smiles_shows_the_error() {
  FrameWindow frame;
  frame.show();
  const QString said = open_smiles(frame, QStringLiteral("C1CC("));
  QVERIFY2(said.contains(QStringLiteral("cannot read SMILES 'C1CC('")), qPrintable(said));
  // The refusal must come alone: no empty results window beside the box.
  QVERIFY(results_windows(frame).isEmpty());
}

void ResultsWindowTest::structure_file_gives_a_window_per_molecule() {
  Folder folder;
  QFile file(QStringLiteral("three.smi"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("C=CC=C butadiene\nC1CC( broken\nc1ccncc1 pyridine\n");
  file.close();
  StructureOutcome outcome = calculate_file("three.smi");
  QCOMPARE(outcome.results.size(), std::size_t{2});
  QCOMPARE(outcome.results[0].title, QStringLiteral("butadiene"));
  QCOMPARE(outcome.results[1].results.Eigenvalues.size(), std::size_t{6});
  QCOMPARE(outcome.problems.size(), 1);
  QVERIFY2(outcome.problems[0].startsWith(QStringLiteral("three.smi:2 (broken): ")),
           qPrintable(outcome.problems[0]));
  // A file that is not there comes back as a problem in the outcome, like a molecule that cannot
  // be read.
  QVERIFY(!calculate_file("absent.sdf").problems.isEmpty());
}

// A FIFO would block the reading (and the window) until a writer came; a classic file that never
// ends would take all the memory; a cancelled reading stops before its first molecule.
void ResultsWindowTest::structure_files_that_would_hold_or_abort_the_window_are_refused() {
  Folder folder;
  QVERIFY(::mkfifo("pipe.sdf", 0600) == 0);
  StructureOutcome fifo = calculate_file("pipe.sdf");
  QVERIFY(fifo.results.empty());
  QCOMPARE(fifo.problems.size(), 1);
  QVERIFY2(fifo.problems[0].contains(QStringLiteral("pipe.sdf: not a regular file")),
           qPrintable(fifo.problems[0]));
  // The name looks like a classic file, but the link leads to a device, so the check has to follow
  // the link and not go by the ending.
  QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("zero.dat")));
  StructureOutcome zero = calculate_file("zero.dat");
  QVERIFY(zero.results.empty());
  QVERIFY2(zero.problems.size() == 1 && zero.problems[0].contains(QStringLiteral("not a regular")),
           qPrintable(zero.problems.join(QLatin1Char('\n'))));
  QFile file(QStringLiteral("two.smi"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("C=C\nC=CC=C\n");
  file.close();
  // Set before the call, so the outcome does not depend on how fast the reading is. The same file
  // read without the flag gives two results, which shows that the cancelling emptied the first.
  const std::atomic<bool> cancelled{true};
  QVERIFY(calculate_file("two.smi", &cancelled).results.empty());
  QCOMPARE(calculate_file("two.smi").results.size(), std::size_t{2});
}

// The file chosen is read and calculated on a thread of its own: the menu's action returns at
// once, and the windows and the box of the refused molecule follow when it is done.
void ResultsWindowTest::structure_file_from_the_menu_is_calculated_off_the_window() {
  Folder folder;
  QFile file(QStringLiteral("three.smi"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("C=CC=C butadiene\nC1CC( broken\nc1ccncc1 pyridine\n");
  file.close();
  FrameWindow frame;
  frame.show();
  QString said;
  // Three windows in order: the chooser, the choices, and the box for the broken molecule.
  // pick_file repeats its accept until the chooser closes.
  ModalScript script({pick_file(QDir::current().absoluteFilePath(QStringLiteral("three.smi"))),
                      [](QWidget* modal) {
                        if (auto* choices = as<ChoicesDialog>(modal)) choices->accept();
                      },
                      [&](QWidget* modal) {
                        if (auto* box = as<QMessageBox>(modal)) {
                          said = box->informativeText();
                          box->accept();
                        }
                      }});
  auto* action = frame.findChild<QAction*>(QStringLiteral("open_structure_file"));
  QVERIFY(action != nullptr);
  action->trigger();
  // The last step runs to its end inside one timer call, so `said` is filled by the time this wait
  // sees the script done.
  QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 30000));
  QCOMPARE(results_windows(frame).size(), 2);
  // The message may carry the bare file name or a path before it; either way the line number and
  // the molecule's name must follow.
  QVERIFY2(said.startsWith(QStringLiteral("three.smi:2 (broken): ")) ||
               said.contains(QStringLiteral(":2 (broken): ")),
           qPrintable(said));
}

#endif

}  // namespace tavolen::testing

// Supplies main with the QApplication that widgets need, then runs the private slots in the order
// of their declaration.
QTEST_MAIN(tavolen::testing::ResultsWindowTest)
#include "results_window_test.moc"
