// Takes the pictures of the program that the documentation shows: a whole run on one input, the
// file dialog grabbed as it was shown and the frame as it stands at the end prompt, side by side;
// and, when a second picture is named, the results window the run opened, on its orbitals.
// Usage: tavolen-screenshot INPUT PICTURE.png [RESULTS.png] (run it under a display server,
// e.g. Xvfb).

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/classic_run.h"
#include "app/file_dialog.h"
#include "app/run_driver.h"
#include "desktop/desktop_platform.h"
#include "desktop/dialog_window.h"
#include "desktop/frame_window.h"
#include "desktop/results_window.h"
#include "huckel/run_data.h"

namespace {

constexpr int kTitleHeight = 24;
constexpr int kMargin = 16;

// The window as a window manager would frame it: a title bar with the caption over the grab.
QPixmap framed(QWidget& window) {
  const QPixmap content = window.grab();
  QPixmap picture(content.width() + 2, content.height() + kTitleHeight + 1);
  picture.fill(QColor(0x40, 0x40, 0x40));
  QPainter painter(&picture);
  painter.fillRect(1, 1, content.width(), kTitleHeight - 1, QColor(0x1f, 0x4e, 0x8c));
  painter.setPen(Qt::white);
  QFont title = window.font();
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(8, 1, content.width() - 16, kTitleHeight - 1),
                   Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  painter.drawPixmap(1, kTitleHeight, content);
  return picture;
}

QPixmap side_by_side(const QPixmap& left, const QPixmap& right) {
  QPixmap picture(left.width() + right.width() + 3 * kMargin,
                  std::max(left.height(), right.height()) + 2 * kMargin);
  picture.fill(QColor(0xd8, 0xdc, 0xe0));
  QPainter painter(&picture);
  painter.drawPixmap(kMargin, kMargin, left);
  painter.drawPixmap(2 * kMargin + left.width(), kMargin, right);
  return picture;
}

// The results window on the sheet of every orbital, which shows the most of the pictures.
bool save_results(tavolen::FrameWindow& frame, const QString& name) {
  const QList<tavolen::ResultsWindow*> windows = frame.findChildren<tavolen::ResultsWindow*>();
  if (windows.isEmpty()) return false;
  tavolen::ResultsWindow& window = *windows.front();
  window.resize(1040, 720);
  window.tabs().setCurrentIndex(tavolen::ResultsWindow::kOrbitalsTab);
  window.orbital_list().setCurrentRow(0);
  QCoreApplication::processEvents();
  return framed(window).save(name);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc != 3 && argc != 4) {
    std::fputs("usage: tavolen-screenshot INPUT PICTURE.png [RESULTS.png]\n", stderr);
    return 64;
  }
  const QString input = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString picture_name = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString results_name =
      argc == 4 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();
  QTemporaryDir folder;
  const QString input_name = QFileInfo(input).fileName();
  if (!QFile::copy(input, folder.filePath(input_name))) {
    std::fprintf(stderr, "tavolen-screenshot: cannot read %s\n", argv[1]);
    return 1;
  }
  QDir::setCurrent(folder.path());

  tavolen::FrameWindow frame;
  frame.resize(600, 780);
  frame.show();
  tavolen::DesktopPlatform platform(frame, {});
  QPixmap dialog_picture;
  int exit_code = 1;

  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool()) return;
    modal->setProperty("answered", true);
    if (auto* dialog = qobject_cast<tavolen::DialogWindow*>(modal)) {
      qobject_cast<QLineEdit*>(dialog->control(tavolen::kInputEdit))->setText(input_name);
      qobject_cast<QLineEdit*>(dialog->control(tavolen::kOutputEdit))
          ->setText(QFileInfo(input_name).completeBaseName() + QStringLiteral(".out"));
      dialog_picture = framed(*dialog);
      qobject_cast<QPushButton*>(dialog->control(tavolen::kButtonOk))->click();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
      modal->close();
      return;
    }
    if (box->windowTitle() == QString::fromLatin1(tavolen::kProgramName)) {
      // The end prompt: the run is over and the text window holds all it will.
      QCoreApplication::processEvents();
      const QPixmap frame_picture = framed(frame);
      exit_code = side_by_side(frame_picture, dialog_picture).save(picture_name) ? 0 : 1;
      if (!results_name.isEmpty() && !save_results(frame, results_name)) exit_code = 1;
      box->button(QMessageBox::Yes)->click();
      return;
    }
    box->defaultButton()->click();
  });
  driver.start(50);
  QObject::connect(&platform, &tavolen::DesktopPlatform::exit_requested, &app,
                   [](int) { QCoreApplication::exit(0); });
  platform.start([](tavolen::Platform& desktop) {
    tavolen::ClassicRun run;
    tavolen::run_program(desktop, run, {});
  });
  QApplication::exec();
  platform.join();
  if (exit_code != 0) std::fputs("tavolen-screenshot: no picture taken\n", stderr);
  return exit_code;
}
