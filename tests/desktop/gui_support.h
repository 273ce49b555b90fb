#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "desktop/desktop_platform.h"
#include "desktop/dialog_window.h"

namespace tavolen::testing {

/// Acts on the modal windows of a run as they open, one step per window in order. Windows that
/// open after the last step are closed as Escape would close them, so that a run that shows more
/// than expected still ends; every window's title is kept for the test to compare. A progress
/// dialog is left to the work it shows, and takes no step.
class ModalScript : public QObject {
 public:
  /// One step: the modal window that opened.
  using Step = std::function<void(QWidget*)>;

  explicit ModalScript(std::vector<Step> steps);
  /// Titles of the modal windows seen so far, in order.
  const QStringList& titles() const { return titles_; }
  /// Whether every step has run.
  bool done() const { return next_ >= steps_.size(); }

 private:
  void poll();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QStringList titles_;
  QTimer timer_;
};

/// The step that picks the file `path` in a file chooser and accepts it, again until the chooser
/// closes: it fills its folder view in the background and can drop an accept that comes before.
ModalScript::Step pick_file(const QString& path);

/// Ends the job before the front end goes away, whatever a failed check left open: a job
/// waiting for a window would otherwise never end, and neither would the test.
class JobGuard {
 public:
  explicit JobGuard(DesktopPlatform& platform) : platform_(platform) {}
  ~JobGuard();
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;

 private:
  DesktopPlatform& platform_;
};

/// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int count_ = 0;
};

/// The widget of control `id` in a modal file dialog, as type T; null when it is not one.
template <typename T>
T* control_of(QWidget* modal, int id) {
  auto* dialog = qobject_cast<DialogWindow*>(modal);
  return dialog == nullptr ? nullptr : qobject_cast<T*>(dialog->control(id));
}

}  // namespace tavolen::testing
