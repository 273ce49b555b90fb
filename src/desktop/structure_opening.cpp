/*
 * Takes a structure from the File menu to its results windows. A menu entry asks for the
 * structure, then for the choices, and hands the work to calculate_in_background, whose thread
 * fills a StructureOutcome; once the thread has finished, show_outcome opens one window per result
 * and one box for the problems. From there the same path starts again, either from a window that
 * asks for a recalculation or from the box's button for refused molecules. The choices last made
 * are one object shared by both menu entries; dialogs change it on the window's thread, and each
 * calculation gets its own copy before its thread starts.
 */
#include "desktop/structure_opening.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "compute/compute.h"
#include "compute/modelling.h"
#include "compute/settings.h"
#include "desktop/frame_window.h"
#include "inputs/resources.h"
#include "inputs/sources.h"
#include "outputs/analysis_summary.h"
#include "outputs/depiction.h"
#include "outputs/summary.h"

namespace tavolen {
namespace {

// Caps the lines in the box of problems: 25 problems give 20 lines and "... and 5 more".
constexpr int kMaxProblemLines = 20;

QString from_utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// File names are bytes in the file system's encoding, not necessarily UTF-8, so they go through
// QFile here; this undoes the encodeName in ask_for_file.
QString file_name_text(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// A refusal as the user reads it: a SMILES typed in needs no name, a file's molecule is named by
// its place and its name.
QString problem_line(const MoleculeJob& job, const Message& message) {
  if (job.origin == JobOrigin::kGiven) return in_window_terms(message);
  // A molecule whose name only repeats its source gets no bracket: source S with name N reads "S
  // (N): reason", with name S or none just "S: reason".
  std::string place = job.source;
  if (!job.name.empty() && job.name != job.source) place += " (" + job.name + ")";
  return from_utf8(place + ": ") + in_window_terms(message);
}

// Gathers all a window shows into values of its own, so nothing in it refers to the calculation
// afterwards. Exceptions from anything but the layout pass to add_job, which turns them into a
// refusal.
ResultsContent structure_results(const MoleculeJob& job, const Calculation& calculation,
                                 const CalculationChoices& choices) {
  ResultsContent content;
  content.title = from_utf8(calculation.model.title);
  std::string summary;
  append_summary(summary, origin_of(job), calculation);
  // The service's report says which option changed the count (in the user's language); here it
  // was the Charge box.
  content.report =
      from_utf8(summary).replace(FrameWindow::tr("the electron count was set by --charge"),
                                 FrameWindow::tr("the electron count was set in the Charge box"));
  content.results = calculation.results;
  content.diagram_notes = attack_notes(calculation);
  content.choices = choices;
  content.parameter_sets = parameter_set_names();
  // A molecule that cannot be drawn is still a result: its report and numbers are kept, and the
  // reason takes the place of the picture.
  try {
    content.molecule = picture_molecule(job, calculation);
  } catch (const std::exception& error) {
    content.layout_problem = QString::fromUtf8(error.what());
  }
  return content;
}

// Files one molecule on one of two sides. Calculated, it adds to results and jobs together, so
// that jobs[i] is the molecule of results[i], which show_outcome relies on; refused, it adds a
// problem line and an entry in refused.
void add_job(StructureOutcome& outcome, const MoleculeJob& job, const CalcSettings& settings,
             const CalculationChoices& choices) {
  Outcome computed = compute(job, settings);
  if (auto* calculation = std::get_if<Calculation>(&computed)) {
    try {
      outcome.results.push_back(structure_results(job, *calculation, choices));
      outcome.jobs.push_back(job);
      return;
    } catch (const std::exception& error) {
      // Putting the refusal into the same variant lets both kinds of failure leave by the lines
      // below, where std::get needs a Refusal. It also ends the Calculation that `calculation`
      // points to, which must not be used after this.
      computed = refusal_of(error);
    }
  }
  outcome.problems.append(problem_line(job, std::get<Refusal>(computed).message));
  outcome.refused.push_back(job);
}

// The service's settings of the choices, made as calc makes them of its options: a charge of 0
// is the molecule's own count, as no --charge is.
std::optional<CalcSettings> settings_of(const CalculationChoices& choices,
                                        StructureOutcome& outcome) {
  SettingsRequest request;
  request.params = choices.params.toStdString();
  // Only a charge other than 0 is set in the request: -1 goes in as -1, 0 leaves the field unset.
  if (choices.charge != 0) request.changes.charge = choices.charge;
  request.changes.omega = choices.omega;
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(request, error);
  // One problem line stands for the whole request here; the caller decides whether molecules count
  // as refused.
  if (!settings) {
    outcome.problems.append(from_utf8(error.message));
    return settings;
  }
  // The results window shows the dense results: a molecule past the limit is refused.
  settings->dense_output =
      DenseOutput{"the results window", std::numeric_limits<std::int32_t>::max()};
  return settings;
}

// Asks for the choices to calculate `what` with; `choices` keeps them for the next time.
bool ask_for_choices(QWidget& parent, const QString& what, CalculationChoices& choices) {
  // `choices` is both what the dialog starts from and where the answer goes; a cancelled dialog
  // leaves it untouched.
  ChoicesDialog dialog(what, parameter_set_names(), choices, &parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  choices = dialog.panel().choices();
  return true;
}

// Reads and calculates on a thread of its own, so that the window stays drawn meanwhile; a
// progress dialog offers to cancel (a file stops between molecules), and `done` is given the
// outcome once the thread is done, unless it was cancelled or `parent` closed meanwhile.
void calculate_in_background(QWidget& parent, const QString& title,
                             std::function<StructureOutcome(const std::atomic<bool>&)> work,
                             std::function<void(StructureOutcome)> done) {
  // Both objects are shared because the thread may outlive this call and even `parent`. The flag
  // is atomic, as both threads use it at once; the outcome needs no lock, since the thread writes
  // it before it finishes and the window's side reads it only after.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto outcome = std::make_shared<StructureOutcome>();
  // A range of 0 to 0 shows a busy bar without a percentage, as the number of molecules is not
  // known beforehand.
  auto* progress = new QProgressDialog(FrameWindow::tr("Reading and calculating the molecules..."),
                                       FrameWindow::tr("Cancel"), 0, 0, &parent);
  progress->setWindowTitle(title);
  progress->setWindowModality(Qt::WindowModal);
  // Work done within 400 ms shows no progress dialog at all.
  progress->setMinimumDuration(400);
  QThread* thread = QThread::create(
      [work = std::move(work), cancelled, outcome] { *outcome = work(*cancelled); });
  // Cancelling only sets the flag: the thread runs on until `work` looks at it or ends, and its
  // outcome is then dropped.
  QObject::connect(progress, &QProgressDialog::canceled, progress, [cancelled, progress] {
    *cancelled = true;
    progress->setLabelText(FrameWindow::tr("Cancelling..."));
  });
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  // With `parent` as the context, the handler runs on the window's thread, where widgets may be
  // touched, and is disconnected if the window is destroyed first. The progress dialog is the
  // window's child and goes with it, so the pointer is not used after that.
  QObject::connect(thread, &QThread::finished, &parent,
                   [done = std::move(done), progress, outcome, cancelled] {
                     // The dialog goes before `done` is called, since `done` may open a modal box
                     // that holds this handler until it is closed.
                     progress->hide();
                     progress->deleteLater();
                     if (!*cancelled) done(std::move(*outcome));
                   });
  thread->start();
}

// A recalculation's outcome: the window shows the new results, or keeps the old ones under the
// box of the refusal.
void show_recalculation(ResultsWindow& window, StructureOutcome outcome) {
  // A recalculation sends a single molecule, so the first result is the only one.
  if (!outcome.results.empty()) {
    window.set_content(std::move(outcome.results.front()));
    return;
  }
  QMessageBox box(QMessageBox::Warning, ResultsWindow::tr("Recalculate"),
                  ResultsWindow::tr("The molecule could not be calculated with these choices."),
                  QMessageBox::Ok, &window);
  box.setInformativeText(outcome.problems.join(QLatin1Char('\n')));
  box.exec();
}

// The window calculates its molecule again with the choices the user set in it.
void recalculate_on_request(ResultsWindow& window, MoleculeJob job) {
  // The job is kept by value for the window's life and copied again into each request, so the
  // thread never reads from the window.
  const auto recalculate = [&window, job = std::move(job)](const CalculationChoices& choices) {
    calculate_in_background(
        window, ResultsWindow::tr("Recalculate"),
        [job, choices](const std::atomic<bool>& cancelled) {
          return calculate_jobs({job}, choices, &cancelled);
        },
        [&window](StructureOutcome outcome) { show_recalculation(window, std::move(outcome)); });
  };
  QObject::connect(&window, &ResultsWindow::recalculation_asked, &window, recalculate);
}

// What the choices dialog names when the refused molecules are tried again.
QString refused_text(const std::vector<MoleculeJob>& refused) {
  // `refused` must not be empty, because the single case reads its front. Three molecules read
  // "the 3 molecules left out"; one is quoted by its name, or by its text when it has none.
  if (refused.size() > 1)
    return FrameWindow::tr("the %1 molecules left out").arg(static_cast<int>(refused.size()));
  const MoleculeJob& job = refused.front();
  return from_utf8(quoted_name(job.name.empty() ? job.text : job.name));
}

// Declared ahead because the two functions lead to each other: a retry ends in show_outcome, which
// may offer the next retry.
void show_outcome(FrameWindow& frame, const std::shared_ptr<CalculationChoices>& last,
                  StructureOutcome outcome);

// Tries the refused molecules again with the choices the user makes now.
void try_other_choices(FrameWindow& frame, const std::shared_ptr<CalculationChoices>& last,
                       std::vector<MoleculeJob> refused) {
  // Cancelling here drops the refused molecules; the windows already open stay.
  if (!ask_for_choices(frame, refused_text(refused), *last)) return;
  calculate_in_background(
      frame, FrameWindow::tr("Open Structure"),
      [refused = std::move(refused), choices = *last](const std::atomic<bool>& cancelled) {
        return calculate_jobs(refused, choices, &cancelled);
      },
      [&frame, last](StructureOutcome outcome) { show_outcome(frame, last, std::move(outcome)); });
}

void show_outcome(FrameWindow& frame, const std::shared_ptr<CalculationChoices>& last,
                  StructureOutcome outcome) {
  // Windows open before the box, so the molecules that worked are there while the user reads about
  // the others.
  for (std::size_t i = 0; i < outcome.results.size(); ++i)
    recalculate_on_request(*frame.show_results(std::move(outcome.results[i])), outcome.jobs[i]);
  if (outcome.problems.isEmpty()) return;
  QStringList lines = outcome.problems.mid(0, kMaxProblemLines);
  if (outcome.problems.size() > kMaxProblemLines)
    lines.append(
        FrameWindow::tr("... and %1 more").arg(outcome.problems.size() - kMaxProblemLines));
  QMessageBox box(QMessageBox::Warning, FrameWindow::tr("Open Structure"),
                  outcome.results.empty() ? FrameWindow::tr("No molecule could be calculated.")
                                          : FrameWindow::tr("Some molecules were left out."),
                  QMessageBox::Ok, &frame);
  box.setInformativeText(lines.join(QLatin1Char('\n')));
  QPushButton* other = nullptr;
  // A problem that belongs to no molecule, such as a file that cannot be read, leaves `refused`
  // empty, and the box then has only OK.
  if (!outcome.refused.empty()) {
    other = box.addButton(FrameWindow::tr("Other &Choices..."), QMessageBox::ActionRole);
    other->setObjectName(QStringLiteral("other_choices"));
  }
  box.exec();
  if (other != nullptr && box.clickedButton() == other)
    try_other_choices(frame, last, std::move(outcome.refused));
}

void ask_for_smiles(FrameWindow& frame, const std::shared_ptr<CalculationChoices>& last) {
  QInputDialog dialog(&frame);
  dialog.setWindowTitle(FrameWindow::tr("Open SMILES"));
  dialog.setLabelText(FrameWindow::tr("SMILES of the molecule (e.g. c1ccccc1):"));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.resize(420, dialog.sizeHint().height());
  if (dialog.exec() != QDialog::Accepted) return;
  const QString smiles = dialog.textValue();
  if (!ask_for_choices(frame, from_utf8(quoted_name(smiles.toStdString())), *last)) return;
  // The flag is ignored because a single molecule has no point between molecules to stop at; a
  // cancel still discards the outcome.
  calculate_in_background(
      frame, FrameWindow::tr("Open SMILES"),
      [smiles = smiles.toStdString(), choices = *last](const std::atomic<bool>&) {
        return calculate_smiles(smiles, choices);
      },
      [&frame, last](StructureOutcome outcome) { show_outcome(frame, last, std::move(outcome)); });
}

void ask_for_file(FrameWindow& frame, const std::shared_ptr<CalculationChoices>& last) {
  QFileDialog chooser(&frame, FrameWindow::tr("Open Structure File"));
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setNameFilters({FrameWindow::tr("Structures (*.mol *.sdf *.sd *.smi *.smiles)"),
                          FrameWindow::tr("Hückel input files (*.dat)"),
                          FrameWindow::tr("All files (*)")});
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  const QString chosen = chooser.selectedFiles().constFirst();
  if (!ask_for_choices(frame, QFileInfo(chosen).fileName(), *last)) return;
  // The path travels as file-system bytes, the form ::stat takes in calculate_file.
  calculate_in_background(
      frame, FrameWindow::tr("Open Structure File"),
      [name = QFile::encodeName(chosen).toStdString(), choices = *last](
          const std::atomic<bool>& cancelled) { return calculate_file(name, &cancelled, choices); },
      [&frame, last](StructureOutcome outcome) { show_outcome(frame, last, std::move(outcome)); });
}

// The set of a refusal's hint, when it names one: what the Parameters list should be set to.
const QRegularExpression& set_hint() {
  // Matched against the English message, whose end it must be; the capture is the set's name. The
  // pattern is built once, on first use, which may be on a calculating thread.
  static const QRegularExpression hint(
      QStringLiteral("; try --params (\\S+) or a parameter file of your own$"));
  return hint;
}

const QRegularExpression& charge_refusal() {
  // Must match the whole English message: "--charge 6 leaves 0 pi electrons" captures 6 and 0.
  static const QRegularExpression refusal(
      QStringLiteral("^--charge (-?\\d+) leaves (-?\\d+) pi electrons$"));
  return refusal;
}

}  // namespace

CalculationChoices default_choices() {
  CalculationChoices choices;
  choices.params = QString::fromLatin1(kDefaultParameterSet);
  return choices;
}

QStringList parameter_set_names() {
  QStringList names;
  for (const std::string& name : shipped_parameter_sets())
    names.append(from_utf8(name));
  return names;
}

StructureOutcome calculate_smiles(const std::string& smiles, const CalculationChoices& choices) {
  MoleculeJob job = smiles_job(smiles);
  // Named by how it came, as a file's molecule is by its file, not by calc's option.
  job.source = FrameWindow::tr("typed in").toStdString();
  return calculate_jobs({job}, choices);
}

StructureOutcome calculate_jobs(const std::vector<MoleculeJob>& jobs,
                                const CalculationChoices& choices,
                                const std::atomic<bool>* cancelled) {
  StructureOutcome outcome;
  const std::optional<CalcSettings> settings = settings_of(choices, outcome);
  // Settings that cannot be made refuse all the molecules at once under a single problem line, so
  // that the box can offer to try them again.
  if (!settings) {
    outcome.refused = jobs;
    return outcome;
  }
  for (const MoleculeJob& job : jobs) {
    // A cancelled run returns what it has so far; calculate_in_background then throws it away.
    if (cancelled != nullptr && *cancelled) break;
    add_job(outcome, job, *settings, choices);
  }
  return outcome;
}

StructureOutcome calculate_file(const std::string& name, const std::atomic<bool>* cancelled,
                                const CalculationChoices& choices) {
  StructureOutcome outcome;
  // The settings come first, so that choices that cannot be used end the call before the file is
  // touched.
  const std::optional<CalcSettings> settings = settings_of(choices, outcome);
  if (!settings) return outcome;
  // A failing stat, as for a missing file, is passed over here and left to MoleculeFile to report.
  // Since stat follows links, a link to a regular file is read.
  if (struct stat info{}; ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    outcome.problems.append(
        FrameWindow::tr("%1: not a regular file (a folder, a FIFO or a device); it is not read")
            .arg(file_name_text(name)));
    return outcome;
  }
  MoleculeFile file(name);
  if (!file.error().empty()) {
    outcome.problems.append(from_utf8(file.error()));
    return outcome;
  }
  // `read` counts refused molecules too. The limit is tested after the next molecule has been
  // read, so a file of exactly 10 gives no note, while in one of 12 the 11th is read, not
  // calculated, and brings the note.
  for (int read = 0; std::optional<MoleculeJob> job = file.next(); ++read) {
    if (cancelled != nullptr && *cancelled) break;
    if (read == kMaxResultsWindows) {
      outcome.problems.append(FrameWindow::tr("%1: only the first %2 molecules are shown")
                                  .arg(file_name_text(name))
                                  .arg(kMaxResultsWindows));
      break;
    }
    add_job(outcome, *job, *settings, choices);
  }
  if (outcome.results.empty() && outcome.problems.isEmpty())
    outcome.problems.append(
        FrameWindow::tr("%1: no molecule in the file").arg(file_name_text(name)));
  return outcome;
}

// Recognises a refusal by its English wording and answers in the user's language. The patterns
// depend on that wording: a message reworded where it is made matches none of them and comes out
// as its plain translation.
QString in_window_terms(const Message& refusal) {
  // The English text tells which refusal it is; the user reads it in their language.
  const QString text = from_utf8(refusal.english());
  const QString shown = from_utf8(refusal.translated());
  if (const QRegularExpressionMatch hint = set_hint().match(text); hint.hasMatch()) {
    // The hint is the last clause in every language.
    const QString reason = shown.left(shown.lastIndexOf(QStringLiteral("; ")));
    // The same hint ends two kinds of refusal, a missing bond value and a missing atom type; the
    // English text tells which advice fits.
    const QString advice =
        text.contains(QStringLiteral(" has no k in set "))
            ? FrameWindow::tr(
                  "choose a parameter set with this bond in the Parameters list, "
                  "such as %1")
            : FrameWindow::tr(
                  "choose a parameter set with this atom type in the Parameters "
                  "list, such as %1");
    // Only the advice goes through arg, so a percent sign in the reason is left alone. "X; try
    // --params S or a parameter file of your own" becomes X followed by the advice naming S.
    return reason + QStringLiteral("; ") + advice.arg(hint.captured(1));
  }
  if (const QRegularExpressionMatch charge = charge_refusal().match(text); charge.hasMatch()) {
    return FrameWindow::tr(
               "a charge of %1 leaves %2 pi electrons; choose a smaller one in the "
               "Charge box")
        .arg(charge.captured(1), charge.captured(2));
  }
  // The whole message is replaced, as it opens with the option's name; the two cases below name no
  // option, so they keep their text and gain advice.
  if (text.startsWith(QStringLiteral("--omega needs "))) {
    return FrameWindow::tr(
        "the ω technique needs the atoms' core charges, which a classic input "
        "file (a matrix without atom types) does not give; clear the ω "
        "technique box");
  }
  if (text.startsWith(QStringLiteral("the omega technique did not converge"))) {
    return shown + QStringLiteral("; ") +
           FrameWindow::tr("choose another w for the ω technique, or clear its box");
  }
  if (text.startsWith(QStringLiteral("with ")) &&
      text.contains(QStringLiteral(" pi electrons no orbital is "))) {
    return shown + QStringLiteral("; ") +
           FrameWindow::tr("choose another charge in the Charge box");
  }
  return shown;
}

// Meant to be called once per frame, as each call adds another File menu with choices of its own.
void add_structure_menu(FrameWindow& frame) {
  // The choices last made, offered the next time.
  auto last = std::make_shared<CalculationChoices>(default_choices());
  QMenu* menu = frame.menuBar()->addMenu(FrameWindow::tr("&File"));
  QAction* smiles = menu->addAction(FrameWindow::tr("Open &SMILES..."));
  // The object name stays the same in every language, unlike the entry's text, so the action can
  // be looked up by it.
  smiles->setObjectName(QStringLiteral("open_smiles"));
  smiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  QObject::connect(smiles, &QAction::triggered, &frame,
                   [&frame, last] { ask_for_smiles(frame, last); });
  QAction* file = menu->addAction(FrameWindow::tr("&Open Structure File..."));
  file->setObjectName(QStringLiteral("open_structure_file"));
  file->setShortcut(QKeySequence::Open);
  QObject::connect(file, &QAction::triggered, &frame,
                   [&frame, last] { ask_for_file(frame, last); });
}

}  // namespace tavolen
