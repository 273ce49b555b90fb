#pragma once

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>
#include <QTabWidget>
#include <optional>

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
};

/// The results of one calculation as pictures: tabs for the report, the level diagram, the
/// orbitals with a list to pick one, and the molecular diagram; each picture can be zoomed and
/// exported as SVG or PNG.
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

  /// Asks for a file name and exports the current picture there.
  void export_current();

 private:
  void add_report_tab();
  void add_orbitals_tab();
  void add_tool_bar();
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
};

}  // namespace tavolen
