#include "desktop/structure_opening.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/frame_window.h"
#include "service/analysis_summary.h"
#include "service/depiction.h"
#include "service/process.h"
#include "service/settings.h"
#include "service/sources.h"
#include "service/summary.h"

namespace tavolen {
namespace {

constexpr int kMaxProblemLines = 20;

QString from_utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A refusal as the user reads it: a SMILES typed in needs no name, a file's molecule is named by
// its place and its name.
QString problem_line(const MoleculeJob& job, const std::string& message) {
  if (job.origin == JobOrigin::kGiven) return from_utf8(message);
  std::string place = job.source;
  if (!job.name.empty() && job.name != job.source) place += " (" + job.name + ")";
  return from_utf8(place + ": " + message);
}

ResultsContent structure_results(const MoleculeJob& job, const Calculation& calculation) {
  ResultsContent content;
  content.title = from_utf8(calculation.model.title);
  std::string summary;
  append_summary(summary, origin_of(job), calculation);
  content.report = from_utf8(summary);
  content.results = calculation.results;
  content.diagram_notes = attack_notes(calculation);
  try {
    content.molecule = picture_molecule(job, calculation);
  } catch (const std::exception& error) {
    content.layout_problem = QString::fromUtf8(error.what());
  }
  return content;
}

void add_job(StructureOutcome& outcome, const MoleculeJob& job, const CalcSettings& settings) {
  try {
    outcome.results.push_back(structure_results(job, calculate_job(job, settings)));
  } catch (const std::bad_alloc&) {
    outcome.problems.append(problem_line(job, "insufficient memory"));
  } catch (const std::exception& error) {
    outcome.problems.append(problem_line(job, error.what()));
  }
}

std::optional<CalcSettings> default_settings(StructureOutcome& outcome) {
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(SettingsRequest{}, error);
  if (!settings) outcome.problems.append(from_utf8(error.message));
  return settings;
}

void show_outcome(FrameWindow& frame, StructureOutcome outcome) {
  for (ResultsContent& content : outcome.results)
    frame.show_results(std::move(content));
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
  box.exec();
}

// Reads and calculates on a thread of its own, so that the window stays drawn meanwhile; a
// progress dialog offers to cancel (a file stops between molecules), and the outcome is shown
// once the thread is done, unless it was cancelled.
void calculate_in_background(FrameWindow& frame,
                             std::function<StructureOutcome(const std::atomic<bool>&)> work) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto outcome = std::make_shared<StructureOutcome>();
  auto* progress = new QProgressDialog(FrameWindow::tr("Reading and calculating the molecules..."),
                                       FrameWindow::tr("Cancel"), 0, 0, &frame);
  progress->setWindowTitle(FrameWindow::tr("Open Structure"));
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(400);
  QThread* thread = QThread::create(
      [work = std::move(work), cancelled, outcome] { *outcome = work(*cancelled); });
  QObject::connect(progress, &QProgressDialog::canceled, progress, [cancelled, progress] {
    *cancelled = true;
    progress->setLabelText(FrameWindow::tr("Cancelling..."));
  });
  QObject::connect(thread, &QThread::finished, &frame,
                   [&frame, thread, progress, outcome, cancelled] {
                     progress->hide();
                     progress->deleteLater();
                     thread->deleteLater();
                     if (!*cancelled) show_outcome(frame, std::move(*outcome));
                   });
  thread->start();
}

void ask_for_smiles(FrameWindow& frame) {
  QInputDialog dialog(&frame);
  dialog.setWindowTitle(FrameWindow::tr("Open SMILES"));
  dialog.setLabelText(FrameWindow::tr("SMILES of the molecule (e.g. c1ccccc1):"));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.resize(420, dialog.sizeHint().height());
  if (dialog.exec() != QDialog::Accepted) return;
  calculate_in_background(frame,
                          [smiles = dialog.textValue().toStdString()](const std::atomic<bool>&) {
                            return calculate_smiles(smiles);
                          });
}

void ask_for_file(FrameWindow& frame) {
  QFileDialog chooser(&frame, FrameWindow::tr("Open Structure File"));
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setNameFilters({FrameWindow::tr("Structures (*.mol *.sdf *.sd *.smi *.smiles)"),
                          FrameWindow::tr("Hückel input files (*.dat)"),
                          FrameWindow::tr("All files (*)")});
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  const std::string name = QFile::encodeName(chooser.selectedFiles().constFirst()).toStdString();
  calculate_in_background(frame, [name](const std::atomic<bool>& cancelled) {
    return calculate_file(name, &cancelled);
  });
}

}  // namespace

StructureOutcome calculate_smiles(const std::string& smiles) {
  StructureOutcome outcome;
  if (const std::optional<CalcSettings> settings = default_settings(outcome))
    add_job(outcome, smiles_job(smiles), *settings);
  return outcome;
}

StructureOutcome calculate_file(const std::string& name, const std::atomic<bool>* cancelled) {
  StructureOutcome outcome;
  const std::optional<CalcSettings> settings = default_settings(outcome);
  if (!settings) return outcome;
  if (struct stat info{}; ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    outcome.problems.append(
        FrameWindow::tr("%1: not a regular file (a folder, a FIFO or a device); it is not read")
            .arg(QFile::decodeName(QByteArray::fromStdString(name))));
    return outcome;
  }
  MoleculeFile file(name);
  if (!file.error().empty()) {
    outcome.problems.append(from_utf8(file.error()));
    return outcome;
  }
  for (int read = 0; std::optional<MoleculeJob> job = file.next(); ++read) {
    if (cancelled != nullptr && *cancelled) break;
    if (read == kMaxResultsWindows) {
      outcome.problems.append(FrameWindow::tr("%1: only the first %2 molecules are shown")
                                  .arg(QFile::decodeName(QByteArray::fromStdString(name)))
                                  .arg(kMaxResultsWindows));
      break;
    }
    add_job(outcome, *job, *settings);
  }
  if (outcome.results.empty() && outcome.problems.isEmpty())
    outcome.problems.append(FrameWindow::tr("%1: no molecule in the file")
                                .arg(QFile::decodeName(QByteArray::fromStdString(name))));
  return outcome;
}

void add_structure_menu(FrameWindow& frame) {
  QMenu* menu = frame.menuBar()->addMenu(FrameWindow::tr("&File"));
  QAction* smiles = menu->addAction(FrameWindow::tr("Open &SMILES..."));
  smiles->setObjectName(QStringLiteral("open_smiles"));
  smiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  QObject::connect(smiles, &QAction::triggered, &frame, [&frame] { ask_for_smiles(frame); });
  QAction* file = menu->addAction(FrameWindow::tr("&Open Structure File..."));
  file->setObjectName(QStringLiteral("open_structure_file"));
  file->setShortcut(QKeySequence::Open);
  QObject::connect(file, &QAction::triggered, &frame, [&frame] { ask_for_file(frame); });
}

}  // namespace tavolen
