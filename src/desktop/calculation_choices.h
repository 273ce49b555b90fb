#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace tavolen {

/// What the user chose for a structure's calculation; the service makes its settings of it, as
/// it does of calc's options.
struct CalculationChoices {
  QString params;               ///< the shipped parameter set's name
  int charge = 0;               ///< the pi electrons less this; 0 keeps the molecule's own count
  std::optional<double> omega;  ///< the w of the omega technique, when it runs
};

/// The controls of the choices: the Parameters list, the Charge box and the omega technique's
/// check box with its w.
class ChoicesPanel : public QWidget {
  Q_OBJECT

 public:
  /// Controls offering `parameter_sets`, set to `choices`.
  ChoicesPanel(const QStringList& parameter_sets, const CalculationChoices& choices,
               QWidget* parent = nullptr);

  /// What the controls are set to.
  CalculationChoices choices() const;
  /// Sets the controls to `choices`.
  void set_choices(const CalculationChoices& choices);
  /// The Parameters list.
  QComboBox& parameters() { return *parameters_; }
  /// The Charge box.
  QSpinBox& charge() { return *charge_; }
  /// Whether the omega technique runs.
  QCheckBox& omega() { return *omega_; }
  /// The omega technique's w.
  QDoubleSpinBox& omega_value() { return *omega_value_; }

 private:
  QComboBox* parameters_;
  QSpinBox* charge_;
  QCheckBox* omega_;
  QDoubleSpinBox* omega_value_;
};

/// Asks for the choices a structure is calculated with, before it is.
class ChoicesDialog : public QDialog {
  Q_OBJECT

 public:
  /// A dialog on `what` (the SMILES or the file's name), its controls set to `choices`.
  ChoicesDialog(const QString& what, const QStringList& parameter_sets,
                const CalculationChoices& choices, QWidget* parent = nullptr);

  /// The controls.
  ChoicesPanel& panel() { return *panel_; }

 private:
  ChoicesPanel* panel_;
};

}  // namespace tavolen
