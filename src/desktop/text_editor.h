#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

class QPlainTextEdit;
class QWidget;

namespace tavolen {

/// What a new input file starts with in the program's own editor: a commented example of the
/// input format. Comments may follow the values only on the title, count and test-flag lines.
inline constexpr std::string_view kInputExample =
    "'Etileno'   title: in quotes when it holds a blank, comma, slash or *\n"
    "2           number of atoms, 1 to 50\n"
    "2           number of pi electrons; the Huckel matrix follows, row by row\n"
    "0 1\n"
    "1 0\n"
    "0           test flag: 1 shows the eigenvector test\n";

/// The program's own plain-text editor, offered for an input file when the user has set no
/// graphical editor ($VISUAL): the file's text, or the example when there is no file yet; Save
/// writes it to the file and closes the window, Cancel leaves the file as it was.
class TextEditorWindow final : public QDialog {
  Q_OBJECT

 public:
  /// An editor for the file at `path` (in the file system's bytes).
  TextEditorWindow(const QString& path, QWidget* parent);
  /// The text area, for tests.
  QPlainTextEdit* text_area() const { return text_; }
  /// Why the last save failed; empty when it did not.
  QString save_problem() const { return problem_; }

 private:
  /// Writes the text to the file; closes the window when it could.
  void save();

  QString path_;
  QPlainTextEdit* text_;
  QString problem_;
};

}  // namespace tavolen
