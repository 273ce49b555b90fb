#pragma once

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>
#include <QTabWidget>
#include <optional>

#include "desktop/calculation_choices.h"
#include "desktop/picture_view.h"
#include "huckel/run_data.h"
#include "pictures/molecule.h"

namespace tavolen {

/// What a results window shows of one calculation.
struct ResultsContent {
  QString title;                                      ///< the molecule's name
  QString report;                                     ///< the text report, lines ended by '\n'
  std::optional<pictures::PictureMolecule> molecule;  ///< none when it cannot be laid out
  QString layout_problem;                             ///< why there is no molecule
  HuckelResults results;
  std::vector<std::string> diagram_notes;  ///< lines under the molecular diagram (attack orders)
  /// What a structure was calculated with; none for a classic run, which has nothing to choose.
  std::optional<CalculationChoices> choices;
  QStringList parameter_sets;  ///< the sets the choices offer
};

/// The results of one calculation as pictures: tabs for the report, the level diagram, the
/// orbitals with a list to pick one, and the molecular diagram; each picture can be zoomed and
/// exported as SVG or PNG. A structure's window also carries its calculation choices, to be
/// calculated again with others.
class ResultsWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// Tab order.
  enum Tab : int { kReportTab, kLevelsTab, kOrbitalsTab, kDiagramTab };

  /// A window on `content`, the report's tab first and the HOMO picked in the orbitals' list.
  explicit ResultsWindow(ResultsContent content, QWidget* parent = nullptr);

  /// The four tabs, in Tab order.
  QTabWidget& tabs() { return *tabs_; }
  /// The report's text, read-only, in a fixed-width face.
  QPlainTextEdit& report() { return *report_; }
  /// The orbitals: the sheet of all of them first, then orbital k in row k.
  QListWidget& orbital_list() { return *orbital_list_; }
  /// The level diagram.
  PictureView& levels() { return *levels_; }
  /// The orbital (or the sheet) picked in the list.
  PictureView& orbitals() { return *orbitals_; }
  /// The molecular diagram.
  PictureView& diagram() { return *diagram_; }
  /// The picture of the current tab; null on the report.
  PictureView* current_picture();
  /// What the window shows.
  const ResultsContent& content() const { return content_; }
  /// Shows `content` in place of what the window showed, the same tab kept.
  void set_content(ResultsContent content);
  /// The calculation choices; null for a classic run's window.
  ChoicesPanel* choices() { return choices_; }
  /// Asks for the molecule to be calculated again with the choices of the panel.
  void recalculate();

  /// Asks for a file name and exports the current picture there.
  void export_current();

 signals:
  /// The user asked for the molecule with `choices`; the window is told the outcome with
  /// set_content, or keeps what it shows.
  void recalculation_asked(const tavolen::CalculationChoices& choices);

 private:
  void add_report_tab();
  void add_orbitals_tab();
  void add_tool_bar();
  void add_choices_bar();
  void show_content();
  void fill_orbital_list();
  void show_orbital(int row);
  void update_actions();

  ResultsContent content_;
  QTabWidget* tabs_;
  QPlainTextEdit* report_ = nullptr;
  QListWidget* orbital_list_ = nullptr;
  PictureView* levels_;
  PictureView* orbitals_;
  PictureView* diagram_;
  QList<QAction*> picture_actions_;
  ChoicesPanel* choices_ = nullptr;
};

}  // namespace tavolen
