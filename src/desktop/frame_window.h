#pragma once

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>

#include "app/platform.h"
#include "desktop/results_window.h"

namespace tavolen {

/// The program's name, the frame's title and the end prompt's caption, as a C string for Qt.
inline constexpr const char* kProgramName = kProgramCaption.data();

/// The frame window: one read-only scrolling text window for the standard output and a status
/// line; its File menu opens structures, whose results, like a finished run's, open in windows of
/// their own.
class FrameWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrameWindow(QWidget* parent = nullptr);

  /// Appends one line to the text window.
  void append_line(const QString& line);
  /// The text window.
  QPlainTextEdit& text_window() { return *text_; }
  /// The top-left corner of the client area below the menu, in global coordinates.
  QPoint client_origin() const;
  /// Opens a results window, owned by the frame, on `content`.
  ResultsWindow* show_results(ResultsContent content);

 signals:
  /// The user closed the frame.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* text_;
};

}  // namespace tavolen
