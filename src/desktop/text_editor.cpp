/*
 * Shows one input file in a modal dialog for plain-text editing and writes it back on Save. The
 * constructor fills the text area and wires the buttons: Save runs save(), Cancel only rejects the
 * dialog. A successful save closes the dialog, a failed one leaves it open with the text still in
 * it.
 */
#include "desktop/text_editor.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tavolen {

TextEditorWindow::TextEditorWindow(const QString& path, QWidget* parent)
    : QDialog(parent), path_(path), text_(new QPlainTextEdit(this)) {
  setWindowTitle(path);
  setModal(true);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFile file(path);
  // Input files are Windows-1252 bytes, as the program reads them.
  text_->setPlainText(file.open(QIODevice::ReadOnly)
                          ? QString::fromLatin1(file.readAll())
                          : QString::fromLatin1(kInputExample.data(),
                                                static_cast<qsizetype>(kInputExample.size())));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TextEditorWindow::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(640, 400);
}

void TextEditorWindow::save() {
  // QSaveFile gathers the text in a temporary file and replaces the target only in commit(), so a
  // failed save leaves the old file whole.
  QSaveFile file(path_);
  // An empty text writes 0 bytes and still succeeds; a negative count means failure.
  if (file.open(QIODevice::WriteOnly) && file.write(text_->toPlainText().toLatin1()) >= 0 &&
      file.commit()) {
    problem_.clear();
    accept();
    return;
  }
  problem_ = file.errorString();
  QMessageBox::warning(this, windowTitle(), tr("Cannot save %1: %2").arg(path_, problem_));
}

}  // namespace tavolen
