/*
 * Builds the controls for a calculation's choices and the modal question that wraps them. Values
 * go in through set_choices, which the constructor also uses, and come back out through choices,
 * so the widgets themselves hold the state. The dialog keeps no result of its own: its buttons
 * only accept or reject, and the settings are read from its panel.
 */
#include "desktop/calculation_choices.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/omega.h"

namespace tavolen {
namespace {

// A charge past this many electrons either way is no molecule's ion.
constexpr int kMaxCharge = 20;
constexpr double kMaxOmega = 10.0;

// The buddy gives the control focus when the label's & shortcut is pressed. The label has no
// parent until a layout takes it in.
QLabel* label_for(const QString& text, QWidget* control) {
  auto* label = new QLabel(text);
  label->setBuddy(control);
  return label;
}

}  // namespace

ChoicesPanel::ChoicesPanel(const QStringList& parameter_sets, const CalculationChoices& choices,
                           QWidget* parent)
    : QWidget(parent),
      parameters_(new QComboBox),
      charge_(new QSpinBox),
      omega_(new QCheckBox(tr("ω &technique, w ="))),
      omega_value_(new QDoubleSpinBox) {
  parameters_->setObjectName(QStringLiteral("parameters"));
  parameters_->addItems(parameter_sets);
  charge_->setObjectName(QStringLiteral("charge"));
  charge_->setRange(-kMaxCharge, kMaxCharge);
  charge_->setToolTip(tr("The molecule's pi electrons less this (+1: the radical cation)"));
  omega_->setObjectName(QStringLiteral("omega"));
  omega_value_->setObjectName(QStringLiteral("omega_value"));
  omega_value_->setRange(0.0, kMaxOmega);
  omega_value_->setDecimals(2);
  omega_value_->setSingleStep(0.1);
  omega_value_->setToolTip(tr("h_r = h_r0 + w (Z_r - q_r), iterated to self-consistency"));
  // Fires only when the check state changes, so it doesn't set the initial state.
  connect(omega_, &QCheckBox::toggled, omega_value_, &QWidget::setEnabled);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label_for(tr("&Parameters:"), parameters_));
  row->addWidget(parameters_);
  row->addSpacing(12);
  row->addWidget(label_for(tr("C&harge:"), charge_));
  row->addWidget(charge_);
  row->addSpacing(12);
  row->addWidget(omega_);
  row->addWidget(omega_value_);
  // Comes after the items and ranges are in place: a spin box starts at 0 to 99, so a charge of -1
  // set earlier would become 0.
  set_choices(choices);
}

CalculationChoices ChoicesPanel::choices() const {
  CalculationChoices choices;
  choices.params = parameters_->currentText();
  choices.charge = charge_->value();
  // Unchecked leaves omega empty, whatever number the disabled box still shows.
  if (omega_->isChecked()) choices.omega = omega_value_->value();
  return choices;
}

void ChoicesPanel::set_choices(const CalculationChoices& choices) {
  // A name not in the list gives index -1: nothing is selected, and choices() then returns an
  // empty params.
  parameters_->setCurrentIndex(parameters_->findText(choices.params));
  charge_->setValue(choices.charge);
  omega_->setChecked(choices.omega.has_value());
  omega_value_->setValue(choices.omega.value_or(kDefaultOmega));
  // Needed besides the toggled connection: unchecking an already unchecked box emits nothing, and
  // w would stay enabled.
  omega_value_->setEnabled(choices.omega.has_value());
}

ChoicesDialog::ChoicesDialog(const QString& what, const QStringList& parameter_sets,
                             const CalculationChoices& choices, QWidget* parent)
    : QDialog(parent), panel_(new ChoicesPanel(parameter_sets, choices)) {
  setWindowTitle(tr("Calculation Choices"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("&Calculate"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* label = new QLabel(tr("Calculate %1 with:").arg(what));
  // Keeps a file name containing tags from being rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* column = new QVBoxLayout(this);
  column->addWidget(label);
  // The layout makes the dialog the panel's parent, and so its owner.
  column->addWidget(panel_);
  column->addWidget(buttons);
}

}  // namespace tavolen
