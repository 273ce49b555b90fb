#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <optional>
#include <utility>
#include <vector>

#include "app/dialog.h"
#include "desktop/dialog_units.h"

namespace tavolen {

/// Name of the widget property that holds a control's template id.
inline constexpr char kControlIdProperty[] = "tavolen_control_id";

/// A dialog template shown as a real modal dialog. The widgets mirror the Dialog they are built
/// from: it is read before the dialog shows and after each click handler, and every control's
/// text and enabled state is written back to it when the dialog closes, however it closes.
class DialogWindow : public QDialog {
  Q_OBJECT

 public:
  /// Builds the widgets of `model`'s template; without `units`, those of the template's font.
  DialogWindow(Dialog& model, QWidget* parent, std::optional<DialogBaseUnits> units = {});

  /// The widget of a control; null when the template has no such id.
  QWidget* control(int control_id) const;
  /// The base units the template was laid out with.
  const DialogBaseUnits& units() const { return units_; }
  /// The template's top-left corner in pixels, relative to the owner's client area.
  QPoint template_position() const;

  /// Closes the dialog with `result`, the id of the button that closed it.
  void done(int result) override;
  /// Escape and the close box: the Cancel button's id.
  void reject() override;

 private:
  /// Creates one widget per control, in template order.
  void build();
  /// A push button's click: its handler runs, or the dialog closes with its id.
  void clicked(int control_id);
  /// Texts and enabled states from the Dialog to the widgets.
  void show_model();
  /// Texts and enabled states from the widgets to the Dialog.
  void capture();
  /// Moves the focus to the first tab stop after the control, as its mnemonic does.
  void focus_after(int control_id);

  Dialog& model_;
  DialogBaseUnits units_;
  std::vector<std::pair<int, QWidget*>> controls_;  // template order
};

}  // namespace tavolen
