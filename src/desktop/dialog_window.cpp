#include "desktop/dialog_window.h"

#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <functional>

#include "app/platform.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

bool has_style(const ControlTemplate& control, std::string_view style) {
  return std::find(control.styles.begin(), control.styles.end(), style) != control.styles.end();
}

QString from_cp1252(const std::string& text) {
  return QString::fromStdString(utf8_from_cp1252(text));
}

std::string to_cp1252(const QString& text) {
  return cp1252_from_utf8(text.toStdString());
}

// Edit boxes hold file names, kept in the file system's own bytes so that the name typed is the
// file opened; every other control text is program text in Windows-1252.
QString edit_text(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string edit_name(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

// Holds an edit box to its limit in the file system's bytes (an accented letter is two), so that
// the box stops taking characters where the name would have to be cut.
class LimitValidator final : public QValidator {
 public:
  LimitValidator(const Dialog& model, int control_id, QObject* parent)
      : QValidator(parent), model_(model), control_id_(control_id) {}
  State validate(QString& input, int& /*position*/) const override {
    return model_.fits(control_id_, edit_name(input)) ? Acceptable : Invalid;
  }

 private:
  const Dialog& model_;
  int control_id_;
};

// A group box whose mnemonic moves the focus to the control after it, as template dialogs do,
// rather than to a child: the controls drawn inside it are its siblings.
class TemplateGroupBox : public QGroupBox {
 public:
  TemplateGroupBox(QWidget* parent, std::function<void()> on_mnemonic)
      : QGroupBox(parent), on_mnemonic_(std::move(on_mnemonic)) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Shortcut) {
      on_mnemonic_();
      return true;
    }
    return QGroupBox::event(event);
  }

 private:
  std::function<void()> on_mnemonic_;
};

}  // namespace

DialogWindow::DialogWindow(Dialog& model, QWidget* parent, std::optional<DialogBaseUnits> units)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      model_(model) {
  const DialogTemplate& layout = model_.layout();
  setFont(dialog_font(layout));
  units_ = units ? *units : base_units_of(font());
  setWindowTitle(from_cp1252(layout.caption));
  setModal(true);
  setFixedSize(pixel_rect(0, 0, layout.width, layout.height, units_).size());
  build();
  show_model();
}

void DialogWindow::build() {
  // Widgets are created in template order, so the focus chain, and with it the tab order, is the
  // template's; controls without a tab stop take no keyboard focus.
  for (const ControlTemplate& control : model_.layout().controls) {
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::kPushButton:
      case ControlKind::kDefaultPushButton: {
        auto* button = new QPushButton(this);
        button->setDefault(control.kind == ControlKind::kDefaultPushButton);
        connect(button, &QPushButton::clicked, this, [this, id = control.id] { clicked(id); });
        widget = button;
        break;
      }
      case ControlKind::kGroupBox:
        widget = new TemplateGroupBox(this, [this, id = control.id] { focus_after(id); });
        break;
      case ControlKind::kStaticText: {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
      }
      case ControlKind::kEditBox: {
        auto* edit = new QLineEdit(this);
        edit->setFrame(has_style(control, "border"));
        edit->setValidator(new LimitValidator(model_, control.id, edit));
        widget = edit;
        break;
      }
    }
    widget->setProperty(kControlIdProperty, control.id);
    widget->setGeometry(pixel_rect(control.x, control.y, control.width, control.height, units_));
    widget->setFocusPolicy(has_style(control, "tabstop") ? Qt::StrongFocus : Qt::NoFocus);
    controls_.emplace_back(control.id, widget);
  }
  // The first tab stop has the focus when the dialog opens. Set before showing, as otherwise the
  // dialog hands the focus to its default button.
  for (const ControlTemplate& control : model_.layout().controls) {
    if (has_style(control, "tabstop")) {
      if (QWidget* widget = this->control(control.id)) widget->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

QWidget* DialogWindow::control(int control_id) const {
  for (const auto& [id, widget] : controls_) {
    if (id == control_id) return widget;
  }
  return nullptr;
}

QPoint DialogWindow::template_position() const {
  const DialogTemplate& layout = model_.layout();
  return pixel_rect(layout.x, layout.y, 0, 0, units_).topLeft();
}

void DialogWindow::show_model() {
  for (const auto& [id, widget] : controls_) {
    const std::string text = model_.text(id);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      button->setText(from_cp1252(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(from_cp1252(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(from_cp1252(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      if (edit->text() != edit_text(text)) edit->setText(edit_text(text));
    }
    widget->setEnabled(model_.enabled(id));
  }
}

void DialogWindow::capture() {
  for (const auto& [id, widget] : controls_) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      model_.set_text(id, to_cp1252(button->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      model_.set_text(id, to_cp1252(group->title()));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      model_.set_text(id, to_cp1252(label->text()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      model_.set_text(id, edit_name(edit->text()));
    }
    model_.set_enabled(id, widget->isEnabled());
  }
}

void DialogWindow::clicked(int control_id) {
  capture();
  if (model_.click(control_id)) {
    show_model();
  } else {
    done(control_id);
  }
}

void DialogWindow::focus_after(int control_id) {
  bool seen = false;
  for (const auto& [id, widget] : controls_) {
    if (seen && widget->focusPolicy() != Qt::NoFocus && widget->isEnabled()) {
      widget->setFocus(Qt::ShortcutFocusReason);
      return;
    }
    seen = seen || id == control_id;
  }
}

void DialogWindow::done(int result) {
  capture();
  QDialog::done(result);
}

void DialogWindow::reject() {
  done(kButtonCancel);
}

}  // namespace tavolen
