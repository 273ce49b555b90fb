#include "gui_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QtGlobal>

namespace tavolen::testing {
namespace {

constexpr char kSeenProperty[] = "tavolen_test_seen";

// Closes a window as a user who wants the run over would: Yes where Yes/No is all there is (the
// end prompt, the file chooser's error box), else Escape.
void dismiss(QWidget* modal) {
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    if (box->button(QMessageBox::Yes) != nullptr && box->button(QMessageBox::Cancel) == nullptr) {
      box->button(QMessageBox::Yes)->click();
      return;
    }
  }
  modal->close();
}

}  // namespace

ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
  timer_.start(10);
}

void ModalScript::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || modal->property(kSeenProperty).toBool()) return;
  // A progress dialog comes up only when the work outlasts its delay, as on a loaded machine; it
  // is left to the work (closing it would cancel that), and is no step.
  if (qobject_cast<QProgressDialog*>(modal) != nullptr) return;
  modal->setProperty(kSeenProperty, true);
  titles_.append(modal->windowTitle());
  if (next_ < steps_.size()) {
    steps_[next_++](modal);
  } else {
    dismiss(modal);
  }
}

ModalScript::Step pick_file(const QString& path) {
  return [path](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    if (chooser == nullptr) {
      modal->close();
      return;
    }
    const auto pick = [chooser, path] {
      if (!chooser->isVisible()) return;
      chooser->setDirectory(QFileInfo(path).absolutePath());
      chooser->selectFile(path);
      // selectFile leaves the name field alone while it has the focus, which it takes when the
      // chooser is shown: the name is typed there as well.
      if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
      QMetaObject::invokeMethod(chooser, "accept");
    };
    auto* retry = new QTimer(chooser);
    QObject::connect(retry, &QTimer::timeout, chooser, pick);
    retry->start(100);
    pick();
  };
}

JobGuard::~JobGuard() {
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) dismiss(modal);
  });
  closer.start(20);
  if (!QTest::qWaitFor([this] { return !platform_.job_running(); }, 30000)) {
    qFatal("the job did not end");
  }
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) ++count_;
  return QObject::eventFilter(watched, event);
}

}  // namespace tavolen::testing
