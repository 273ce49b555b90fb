#include "desktop/frame_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QStatusBar>

#ifdef TAVOLEN_STRUCTURES
#include "desktop/structure_opening.h"
#endif

namespace tavolen {

FrameWindow::FrameWindow(QWidget* parent) : QMainWindow(parent), text_(new QPlainTextEdit(this)) {
  setWindowTitle(QString::fromLatin1(kProgramName));
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setStyleHint(QFont::TypeWriter);
  text_->setFont(fixed);
  text_->setReadOnly(true);
  // The lines are laid out in fixed columns; wrapping would break the tables apart.
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setUndoRedoEnabled(false);
  setCentralWidget(text_);
  statusBar()->showMessage(QString());
  resize(820, 600);
#ifdef TAVOLEN_STRUCTURES
  add_structure_menu(*this);
#endif
}

void FrameWindow::append_line(const QString& line) {
  // Follows the output only while the user has not scrolled back to earlier lines.
  text_->appendPlainText(line);
}

QPoint FrameWindow::client_origin() const {
  return text_->mapToGlobal(QPoint(0, 0));
}

ResultsWindow* FrameWindow::show_results(ResultsContent content) {
  auto* window = new ResultsWindow(std::move(content), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

void FrameWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closing();
}

}  // namespace tavolen
