#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "desktop/calculation_choices.h"
#include "desktop/frame_window.h"
#include "desktop/gettext_translator.h"
#include "desktop/results_window.h"
#include "gui_support.h"
#include "textio/translation.h"

#ifdef TAVOLEN_STRUCTURES
#include "desktop/structure_opening.h"
#endif

namespace tavolen::testing {
namespace {

constexpr int kWaitMs = 30000;

CalculationChoices choices_of(const char* params, int charge = 0,
                              std::optional<double> omega = std::nullopt) {
  return {QString::fromLatin1(params), charge, omega};
}

}  // namespace

class CalculationChoicesTest : public QObject {
  Q_OBJECT

 private slots:
  void panel_gives_back_what_it_was_set_to();
#ifdef TAVOLEN_STRUCTURES
  void choices_reach_the_calculation();
  void refusal_names_the_control_to_set();
  void refused_heterocycle_is_calculated_after_choosing_a_set();
  void window_recalculates_with_another_charge();
  void refusal_is_read_in_the_users_language();
#endif
};

// The omega technique's w is read only while its box is checked.
void CalculationChoicesTest::panel_gives_back_what_it_was_set_to() {
  const QStringList sets{QStringLiteral("first"), QStringLiteral("second")};
  for (const CalculationChoices& given :
       {choices_of("second", -2, 0.75), choices_of("first", 3), choices_of("first")}) {
    ChoicesPanel panel(sets, given);
    const CalculationChoices read = panel.choices();
    QCOMPARE(read.params, given.params);
    QCOMPARE(read.charge, given.charge);
    QCOMPARE(read.omega, given.omega);
    QCOMPARE(panel.omega_value().isEnabled(), given.omega.has_value());
  }
}

#ifdef TAVOLEN_STRUCTURES

namespace {

QList<ResultsWindow*> results_windows(FrameWindow& frame) {
  return frame.findChildren<ResultsWindow*>();
}

// The step that types `smiles` into the File menu's SMILES field.
ModalScript::Step type_smiles(const char* smiles) {
  return [smiles](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    if (dialog == nullptr) {
      modal->close();
      return;
    }
    dialog->setTextValue(QString::fromLatin1(smiles));
    dialog->accept();
  };
}

// The step that sets the choices dialog's Parameters list to `params` and calculates.
ModalScript::Step choose_set(const char* params) {
  return [params](QWidget* modal) {
    auto* dialog = qobject_cast<ChoicesDialog*>(modal);
    if (dialog == nullptr) {
      modal->close();
      return;
    }
    QComboBox& list = dialog->panel().parameters();
    list.setCurrentIndex(list.findText(QString::fromLatin1(params)));
    dialog->accept();
  };
}

// The step that keeps a box's text and presses its button named `button` (OK when empty).
ModalScript::Step read_box(QString& said, const char* button = "") {
  return [&said, button](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
      modal->close();
      return;
    }
    said = box->text() + QLatin1Char('\n') + box->informativeText();
    auto* pressed = box->findChild<QAbstractButton*>(QString::fromLatin1(button));
    if (pressed != nullptr) {
      pressed->click();
    } else {
      box->accept();
    }
  };
}

}  // namespace

// What the window shows is the service's calculation with the choices made: the set it names,
// the electrons the charge leaves, the omega technique's end.
void CalculationChoicesTest::choices_reach_the_calculation() {
  struct Case {
    const char* smiles;
    CalculationChoices choices;
    const char* shown;
  };
  const std::vector<Case> cases{
      {"c1ccccc1", choices_of("streitwieser", 1), "6 pi atoms, 5 pi electrons"},
      {"c1ccccc1", choices_of("streitwieser", -1), "6 pi atoms, 7 pi electrons"},
      {"c1ccnnc1", choices_of("van-catledge"), "6 pi electrons, parameters: van-catledge"},
      {"c1ccccc1", choices_of("streitwieser", 0, 1.4), "omega technique: w = 1.400"},
  };
  for (const Case& given : cases) {
    const StructureOutcome outcome = calculate_smiles(given.smiles, given.choices);
    QVERIFY2(outcome.problems.isEmpty(), qPrintable(outcome.problems.join(QLatin1Char('\n'))));
    QCOMPARE(outcome.results.size(), std::size_t{1});
    const ResultsContent& content = outcome.results.front();
    QVERIFY2(content.report.contains(QString::fromLatin1(given.shown)), qPrintable(content.report));
    QCOMPARE(content.choices->params, given.choices.params);
    QCOMPARE(content.choices->charge, given.choices.charge);
    QVERIFY(content.parameter_sets.contains(QStringLiteral("van-catledge")));
  }
}

// A refusal the user can mend in the window names the control to set there, never an option.
void CalculationChoicesTest::refusal_names_the_control_to_set() {
  struct Case {
    const char* input;  ///< a SMILES, or a file of the examples
    CalculationChoices choices;
    const char* advice;
  };
  const std::vector<Case> cases{
      {"c1ccnnc1", choices_of("streitwieser"),
       "choose a parameter set with this bond in the Parameters list, such as van-catledge"},
      {"c1ccsc1", choices_of("streitwieser"),
       "choose a parameter set with this atom type in the Parameters list, such as van-catledge"},
      {"c1ccccc1", choices_of("streitwieser", 7),
       "a charge of 7 leaves -1 pi electrons; choose a smaller one in the Charge box"},
      {"c1ccccc1", choices_of("streitwieser", -6),
       "no orbital is left empty; choose another charge in the Charge box"},
      {"benzene.dat", choices_of("streitwieser", 0, 1.4), "clear the ω technique box"},
  };
  for (const Case& given : cases) {
    const std::string input = given.input;
    const StructureOutcome outcome =
        input.ends_with(".dat")
            ? calculate_file(TAVOLEN_EXAMPLES_DIR "/" + input, nullptr, given.choices)
            : calculate_smiles(input, given.choices);
    QVERIFY(outcome.results.empty());
    QCOMPARE(outcome.problems.size(), 1);
    QCOMPARE(outcome.refused.size(), std::size_t{1});
    const QString& said = outcome.problems.front();
    QVERIFY2(said.contains(QString::fromUtf8(given.advice)), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("--")), qPrintable(said));
  }
}

// Pyridazine's N-N bond is not in the default set: the box says to choose another set, and
// offers to; the set chosen then calculates it.
void CalculationChoicesTest::refused_heterocycle_is_calculated_after_choosing_a_set() {
  FrameWindow frame;
  frame.show();
  QString said;
  ModalScript script({type_smiles("c1ccnnc1"), choose_set("streitwieser"),
                      read_box(said, "other_choices"), choose_set("van-catledge")});
  frame.findChild<QAction*>(QStringLiteral("open_smiles"))->trigger();
  QVERIFY(QTest::qWaitFor([&] { return !results_windows(frame).isEmpty(); }, kWaitMs));
  QCOMPARE(script.titles(), (QStringList{"Open SMILES", "Calculation Choices", "Open Structure",
                                         "Calculation Choices"}));
  QVERIFY2(said.contains(QStringLiteral("in the Parameters list, such as van-catledge")),
           qPrintable(said));
  QVERIFY2(!said.contains(QStringLiteral("--params")), qPrintable(said));
  ResultsWindow& window = *results_windows(frame).front();
  QVERIFY(window.content().report.contains(QStringLiteral("parameters: van-catledge")));
  QCOMPARE(window.choices()->parameters().currentText(), QStringLiteral("van-catledge"));
}

// The window's Charge box and Recalculate: the same molecule with one electron less; a charge
// that leaves too few electrons is refused in a box and the results stay.
void CalculationChoicesTest::window_recalculates_with_another_charge() {
  FrameWindow frame;
  frame.show();
  QString said;
  ModalScript script({type_smiles("c1ccccc1"), choose_set("streitwieser"), read_box(said)});
  frame.findChild<QAction*>(QStringLiteral("open_smiles"))->trigger();
  QVERIFY(QTest::qWaitFor([&] { return !results_windows(frame).isEmpty(); }, kWaitMs));
  ResultsWindow& window = *results_windows(frame).front();
  QVERIFY(window.report().toPlainText().contains(QStringLiteral("6 pi atoms, 6 pi electrons")));
  auto* recalculate = window.findChild<QAction*>(QStringLiteral("recalculate"));
  QVERIFY(recalculate != nullptr);

  window.choices()->charge().setValue(1);
  recalculate->trigger();
  const auto shows = [&](const char* text) {
    return window.report().toPlainText().contains(QString::fromLatin1(text));
  };
  QVERIFY(QTest::qWaitFor([&] { return shows("6 pi atoms, 5 pi electrons"); }, kWaitMs));
  QCOMPARE(window.content().choices->charge, 1);
  // The report says what was set in the window, not calc's options.
  QVERIFY2(!window.report().toPlainText().contains(QRegularExpression(QStringLiteral("--[a-z]"))),
           qPrintable(window.report().toPlainText()));
  QCOMPARE(window.orbital_list().count(), 1 + 6);

  window.choices()->charge().setValue(7);
  recalculate->trigger();
  QVERIFY(QTest::qWaitFor([&] { return script.done(); }, kWaitMs));
  QVERIFY2(said.contains(QStringLiteral("choose a smaller one in the Charge box")),
           qPrintable(said));
  QVERIFY(shows("6 pi atoms, 5 pi electrons"));
}

// In Spanish the refusal is the service's Spanish text and the advice the desktop's; the English
// text still tells which refusal it is.
void CalculationChoicesTest::refusal_is_read_in_the_users_language() {
  ::setenv("LANGUAGE", "es", 1);
  use_user_language();
  GettextTranslator translator;
  QCoreApplication::installTranslator(&translator);
  const StructureOutcome outcome = calculate_smiles("c1ccnnc1", choices_of("streitwieser"));
  QCoreApplication::removeTranslator(&translator);
  ::setenv("LANGUAGE", "en", 1);
  use_user_language();
  QCOMPARE(outcome.problems.size(), 1);
  QCOMPARE(outcome.problems.front(),
           QString::fromUtf8("el enlace entre los átomos 4 (N·) y 5 (N·) no tiene k en el juego "
                             "streitwieser; elija en la lista Parámetros un juego de parámetros "
                             "con este enlace, como van-catledge"));
}

#endif

}  // namespace tavolen::testing

QTEST_MAIN(tavolen::testing::CalculationChoicesTest)
#include "calculation_choices_test.moc"
