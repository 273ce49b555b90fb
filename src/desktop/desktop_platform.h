#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/platform.h"
#include "desktop/frame_window.h"
#include "desktop/results_window.h"

namespace tavolen {

/// Exit code of a program whose frame was closed before the run was over.
inline constexpr int kExitClosedEarly = 1;

/// The desktop front end. It lives on the GUI thread with the frame; the job runs on a thread of
/// its own and reaches the windows only through the Platform calls, which hand the work to the
/// GUI thread: records are queued, calls that need an answer wait for it.
class DesktopPlatform : public QObject, public Platform {
  Q_OBJECT

 public:
  /// The job a run performs on the job thread.
  using Job = std::function<void(Platform&)>;

  /// A front end on `frame`; `names` answer, in order, the files opened under a blank name.
  DesktopPlatform(FrameWindow& frame, std::vector<std::string> names);
  /// Waits for the job: it must have ended, or be about to.
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  /// Starts `job` on the job thread; once per front end.
  void start(Job job);
  /// Whether the job has started and not yet returned.
  bool job_running() const { return running_; }
  /// Waits for the job thread to end.
  void join();
  /// The exit code the end prompt showed, once it has been shown.
  std::optional<int> exit_code() const { return exit_code_; }

  /// Appends the record, without its carriage-control character, to the text window.
  void write_record(std::string_view record) override;
  /// A modal box owned by the frame.
  int message_box(std::string_view text, std::string_view caption, int flags) override;
  /// The template from the program's resources.
  std::optional<DialogTemplate> load_dialog_template(int template_id) override;
  /// The dialog laid out from its template, owned by the frame.
  int run_dialog(Dialog& dialog) override;
  /// Runs the command (the user's editor for "EDIT") and waits for it on the job thread.
  void run_command(const std::vector<std::string>& arguments) override;
  /// The next unused name of the command line, else the file chooser.
  std::optional<std::string> name_for_blank_unit(int unit) override;
  /// Keeps what the results window will show of the run (on the job thread, where the molecule
  /// is laid out).
  void results_ready(const ClassicRun& run) override;
  /// "Finished" in the status line, the results window, then the end prompt with exit code 0.
  void finished() override;
  /// The stop line, then the end prompt with exit code 0.
  void stopped() override;
  /// The run-time error box, then the end prompt with exit code 1.
  void failed(std::string_view what) override;

 signals:
  /// The user chose to end the program with `code`: Yes in the end prompt, or the frame closed.
  void exit_requested(int code);

 private:
  /// Runs `function` on the GUI thread and waits for its result.
  template <typename Function>
  std::invoke_result_t<Function> on_gui_thread(Function function);
  /// The end prompt for exit code `code`; Yes closes the frame and asks to end the program.
  void end_prompt(int code);
  /// The file chooser, asked again until a file is chosen or the user ends the run.
  std::optional<std::string> choose_file(int unit);

  FrameWindow& frame_;
  std::vector<std::string> names_;
  std::size_t next_name_ = 0;
  std::thread job_thread_;
  std::atomic<bool> running_ = false;
  std::optional<int> exit_code_;
  /// Set on the job thread before finished() hands over to the GUI thread, which takes it.
  std::optional<ResultsContent> results_;
};

template <typename Function>
std::invoke_result_t<Function> DesktopPlatform::on_gui_thread(Function function) {
  using Result = std::invoke_result_t<Function>;
  // A call made on the GUI thread itself runs at once: waiting for it there would never end.
  if (QThread::currentThread() == thread()) return function();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(this, std::move(function), Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(this, std::move(function), Qt::BlockingQueuedConnection, &result);
    return result;
  }
}

}  // namespace tavolen
