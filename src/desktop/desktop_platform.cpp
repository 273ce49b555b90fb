#include "desktop/desktop_platform.h"

#include <QFile>
#include <QFileDialog>
#include <QStatusBar>
#include <cstdlib>
#include <exception>

#include "app/command_runner.h"
#include "app/resources.h"
#include "app/run_driver.h"
#include "desktop/dialog_window.h"
#include "desktop/message_box.h"
#include "desktop/run_results.h"
#include "desktop/text_editor.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

constexpr std::string_view kRunTimeErrorCaption = "run-time error ";

}  // namespace

DesktopPlatform::DesktopPlatform(FrameWindow& frame, std::vector<std::string> names)
    : frame_(frame), names_(std::move(names)) {
  connect(&frame_, &FrameWindow::closing, this,
          [this] { emit exit_requested(exit_code_.value_or(kExitClosedEarly)); });
}

DesktopPlatform::~DesktopPlatform() {
  join();
}

void DesktopPlatform::start(Job job) {
  running_ = true;
  job_thread_ = std::thread([this, job = std::move(job)] {
    job(*this);
    running_ = false;
  });
}

void DesktopPlatform::join() {
  if (job_thread_.joinable()) job_thread_.join();
}

void DesktopPlatform::write_record(std::string_view record) {
  // The first character is carriage control and never shows.
  if (!record.empty()) record.remove_prefix(1);
  const QString line = QString::fromStdString(utf8_from_cp1252(record));
  if (QThread::currentThread() == thread()) {
    frame_.append_line(line);
    return;
  }
  // Queued, so that the job goes on computing while the window catches up; the queue keeps the
  // records in order, and ahead of any box the job shows after them.
  QMetaObject::invokeMethod(
      this, [this, line] { frame_.append_line(line); }, Qt::QueuedConnection);
}

int DesktopPlatform::message_box(std::string_view text, std::string_view caption, int flags) {
  return on_gui_thread([&] { return show_message_box(text, caption, flags, &frame_); });
}

std::optional<DialogTemplate> DesktopPlatform::load_dialog_template(int template_id) {
  return load_resource_template(template_id);
}

int DesktopPlatform::run_dialog(Dialog& dialog) {
  return on_gui_thread([&] {
    DialogWindow window(dialog, &frame_);
    window.move(frame_.client_origin() + window.template_position());
    return window.exec();
  });
}

void DesktopPlatform::run_command(const std::vector<std::string>& arguments) {
  // A terminal editor started from the desktop has no terminal and quits at once: without a
  // graphical editor of the user's ($VISUAL) the program's own window edits the file.
  const char* visual = std::getenv("VISUAL");
  if (arguments.size() == 2 && arguments[0] == kEditCommand &&
      (visual == nullptr || *visual == 0)) {
    on_gui_thread([&] {
      TextEditorWindow editor(QFile::decodeName(QByteArray::fromStdString(arguments[1])), &frame_);
      return editor.exec();
    });
    return;
  }
  const CommandEnd end = run_and_wait(resolve_command(arguments));
  if (!end.problem.empty()) {
    // Its exit status is not looked at: what counts is whether the file exists afterwards.
    message_box(cp1252_from_utf8(end.problem), kProgramCaption, kBoxIconWarning);
  }
}

std::optional<std::string> DesktopPlatform::name_for_blank_unit(int unit) {
  if (next_name_ < names_.size()) return names_[next_name_++];
  return on_gui_thread([&] { return choose_file(unit); });
}

std::optional<std::string> DesktopPlatform::choose_file(int unit) {
  for (;;) {
    QFileDialog chooser(&frame_, QStringLiteral("Open: Select File for Unit %1").arg(unit));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    // The report file need not exist yet; every other unit is read.
    chooser.setFileMode(unit == kOutputUnit ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
      return QFile::encodeName(chooser.selectedFiles().constFirst()).toStdString();
    }
    if (show_message_box(kNoFileText, kNoFileCaption, kBoxIconWarning | kBoxYesNo, &frame_) ==
        kButtonYes) {
      return std::nullopt;
    }
  }
}

void DesktopPlatform::end_prompt(int code) {
  exit_code_ = code;
  if (show_message_box(end_prompt_text(code), kProgramCaption, kEndPromptFlags, &frame_) ==
      kButtonYes) {
    frame_.hide();
    emit exit_requested(code);
  }
}

void DesktopPlatform::results_ready(const ClassicRun& run) {
  // The window is an addition to the run: whatever keeps it from being made, the run ends as it
  // would without it.
  try {
    results_ = classic_results(run);
  } catch (const std::exception&) {
    results_.reset();
  }
}

void DesktopPlatform::finished() {
  on_gui_thread([this] {
    frame_.statusBar()->showMessage(QStringLiteral("Finished"));
    // Not modal, and shown before the end prompt: it waits behind the prompt for a No.
    if (results_) frame_.show_results(std::move(*results_));
    results_.reset();
    end_prompt(0);
  });
}

void DesktopPlatform::stopped() {
  on_gui_thread([this] {
    frame_.append_line(QString::fromLatin1(kStopLine.data(), kStopLine.size()));
    end_prompt(0);
  });
}

void DesktopPlatform::failed(std::string_view what) {
  on_gui_thread([&] {
    // Failures name files and system errors, which come in the system's own encoding.
    const QString text = QString::fromLocal8Bit(what.data(), static_cast<qsizetype>(what.size()));
    show_message_box(cp1252_from_utf8(text.toStdString()), kRunTimeErrorCaption,
                     kBoxIconError | kBoxOk, &frame_);
    end_prompt(1);
  });
}

}  // namespace tavolen
