/*
 * Shows the results of one calculation in four tabs: report, levels, orbitals and molecular
 * diagram. The constructor builds the widgets once; show_content then fills them from content_,
 * and set_content repeats only that step. The orbital picture is drawn indirectly:
 * fill_orbital_list selects a row, and the list's signal calls show_orbital. The toolbar's actions
 * work on the view that current_picture finds for the open tab. Recalculation is only asked for by
 * a signal carrying the choices; new results come back in through set_content.
 */
#include "desktop/results_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeySequence>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>

#include "pictures/level_diagram.h"
#include "pictures/molecular_diagram.h"
#include "pictures/orbital_picture.h"
#include "pictures/svg.h"

namespace tavolen {
namespace {

constexpr double kZoomStep = 1.25;
constexpr int kListWidth = 260;

QString from_utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int orbital_count(const HuckelResults& results) {
  return static_cast<int>(results.Eigenvalues.size());
}

// Orbitals are numbered from 1, but the two tables are indexed differently: orbital 3 reads
// Eigenvalues[2] and Levels.entries[3]. An orbital that is both HOMO and LUMO gets both marks.
QString orbital_label(const HuckelResults& results, int orbital) {
  QString label = ResultsWindow::tr("Orbital %1").arg(orbital);
  if (orbital == results.Homo) label += QStringLiteral(" \u00B7 HOMO");
  if (orbital == results.Lumo) label += QStringLiteral(" \u00B7 LUMO");
  const double x = results.Eigenvalues[static_cast<std::size_t>(orbital - 1)];
  const double occupation = results.Levels.entries[static_cast<std::size_t>(orbital)].Occupation;
  return label + QStringLiteral("\nx = %1 \u00B7 ").arg(from_utf8(pictures::signed_fixed(x, 3))) +
         ResultsWindow::tr("occupation %1").arg(from_utf8(pictures::fixed(occupation, 3)));
}

std::string title_of(const ResultsContent& content) {
  return content.title.toStdString();
}

}  // namespace

ResultsWindow::ResultsWindow(ResultsContent content, QWidget* parent)
    : QMainWindow(parent),
      content_(std::move(content)),
      tabs_(new QTabWidget(this)),
      levels_(new PictureView),
      orbitals_(new PictureView),
      diagram_(new PictureView) {
  setWindowFlag(Qt::Window);
  setCentralWidget(tabs_);
  // The order in which the tabs are added fixes their indexes, and current_picture depends on
  // them. The report, list and views must all exist before show_content fills them.
  add_report_tab();
  tabs_->addTab(levels_, tr("&Levels"));
  add_orbitals_tab();
  tabs_->addTab(diagram_, tr("Molecular &diagram"));
  add_tool_bar();
  if (content_.choices) add_choices_bar();
  show_content();
  connect(tabs_, &QTabWidget::currentChanged, this, &ResultsWindow::update_actions);
  // The tabs were added before the signal was connected, so the state for the first tab has to be
  // set by hand.
  update_actions();
  resize(900, 680);
}

void ResultsWindow::set_content(ResultsContent content) {
  content_ = std::move(content);
  // The choices bar is made only in the constructor, when the first content has choices. Content
  // without choices leaves the panel as it is.
  if (choices_ != nullptr && content_.choices) choices_->set_choices(*content_.choices);
  show_content();
}

void ResultsWindow::recalculate() {
  if (choices_ != nullptr) emit recalculation_asked(choices_->choices());
}

void ResultsWindow::show_content() {
  setWindowTitle(tr("Results: %1").arg(content_.title));
  report_->setPlainText(content_.report);
  levels_->set_svg(pictures::level_diagram_svg(content_.results, title_of(content_)),
                   QStringLiteral("levels.svg"));
  // Without a molecule there is no layout to draw on, so the diagram gives the reason instead. The
  // report and the levels need only the results and are shown either way.
  if (content_.molecule) {
    diagram_->set_svg(
        pictures::molecular_diagram_svg(*content_.molecule, content_.results,
                                        pictures::AtomValue::kDensity, content_.diagram_notes),
        QStringLiteral("diagram.svg"));
  } else {
    diagram_->set_message(content_.layout_problem);
  }
  fill_orbital_list();
}

void ResultsWindow::add_report_tab() {
  report_ = new QPlainTextEdit;
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setStyleHint(QFont::TypeWriter);
  report_->setFont(fixed);
  report_->setReadOnly(true);
  // The report is laid out in fixed columns, as the file holds it.
  report_->setLineWrapMode(QPlainTextEdit::NoWrap);
  tabs_->addTab(report_, tr("&Report"));
}

void ResultsWindow::add_orbitals_tab() {
  orbital_list_ = new QListWidget;
  orbital_list_->setSpacing(3);
  auto* splitter = new QSplitter;
  splitter->addWidget(orbital_list_);
  splitter->addWidget(orbitals_);
  // Extra width goes to the picture when the window grows, while the list keeps its own.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({kListWidth, 900 - kListWidth});
  tabs_->addTab(splitter, tr("&Orbitals"));
  connect(orbital_list_, &QListWidget::currentRowChanged, this, &ResultsWindow::show_orbital);
}

void ResultsWindow::fill_orbital_list() {
  // Clearing also drops the current row. Selecting the same orbital again below therefore still
  // counts as a change, and show_orbital draws it from the new results.
  orbital_list_->clear();
  orbital_list_->addItem(tr("All orbitals\nHOMO and LUMO first"));
  // Row 0 is the sheet of all orbitals, so row k is orbital k without any shift.
  for (int k = 1; k <= orbital_count(content_.results); ++k)
    orbital_list_->addItem(orbital_label(content_.results, k));
  // The HOMO first: the sheet of a large molecule takes a while to draw.
  const int homo = content_.results.Homo;
  // A HOMO outside 1 to the number of orbitals selects row 0, the sheet. With 6 orbitals, a HOMO
  // of 3 selects row 3, and one of 0 the sheet.
  orbital_list_->setCurrentRow(homo >= 1 && homo <= orbital_count(content_.results) ? homo : 0);
}

void ResultsWindow::show_orbital(int row) {
  // The list reports row -1 when it has no current item.
  if (row < 0) return;
  if (!content_.molecule) {
    orbitals_->set_message(content_.layout_problem);
    return;
  }
  if (row == 0) {
    orbitals_->set_svg(pictures::orbital_sheet_svg(*content_.molecule, content_.results),
                       QStringLiteral("orbitals.svg"));
  } else {
    orbitals_->set_svg(pictures::orbital_svg(*content_.molecule, content_.results, row),
                       QStringLiteral("orbital-%1.svg").arg(row));
  }
}

void ResultsWindow::add_tool_bar() {
  QToolBar* bar = addToolBar(tr("Picture"));
  bar->setMovable(false);
  // Each action made here also joins picture_actions_, which update_actions switches off on a tab
  // without a picture view. An action that should work on every tab must not be added this way.
  const auto add = [&](const QString& text, const QKeySequence& keys, auto act) {
    QAction* action = bar->addAction(text);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, act);
    picture_actions_.append(action);
  };
  add(tr("Zoom In"), QKeySequence::ZoomIn, [this] {
    if (PictureView* view = current_picture()) view->zoom_by(kZoomStep);
  });
  add(tr("Zoom Out"), QKeySequence::ZoomOut, [this] {
    if (PictureView* view = current_picture()) view->zoom_by(1.0 / kZoomStep);
  });
  add(tr("Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] {
    if (PictureView* view = current_picture()) view->reset_zoom();
  });
  bar->addSeparator();
  add(tr("Export Picture..."), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { export_current(); });
}

// The choices on a bar of their own under the picture's, with the action that calculates the
// molecule again with them.
void ResultsWindow::add_choices_bar() {
  addToolBarBreak();
  QToolBar* bar = addToolBar(tr("Calculation Choices"));
  bar->setMovable(false);
  choices_ = new ChoicesPanel(content_.parameter_sets, *content_.choices);
  bar->addWidget(choices_);
  QAction* action = bar->addAction(tr("&Recalculate"));
  action->setObjectName(QStringLiteral("recalculate"));
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(action, &QAction::triggered, this, &ResultsWindow::recalculate);
}

// Goes by the tab's index rather than its widget, because the orbitals tab holds a splitter with
// the view inside it. Null stands for the report tab, and callers have to test for it.
PictureView* ResultsWindow::current_picture() {
  switch (tabs_->currentIndex()) {
    case kLevelsTab:
      return levels_;
    case kOrbitalsTab:
      return orbitals_;
    case kDiagramTab:
      return diagram_;
    default:
      return nullptr;
  }
}

void ResultsWindow::update_actions() {
  PictureView* view = current_picture();
  for (QAction* action : picture_actions_)
    action->setEnabled(view != nullptr);
}

void ResultsWindow::export_current() {
  PictureView* view = current_picture();
  if (view == nullptr) return;
  // An empty document means that the view shows a message, which then tells the user why there is
  // nothing to export.
  if (view->svg().empty()) {
    QMessageBox::warning(this, tr("Export Picture"),
                         tr("There is no picture to export: %1").arg(view->message()));
    return;
  }
  QFileDialog chooser(this, tr("Export Picture"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  const QString svg_filter = tr("SVG picture (*.svg)");
  const QString png_filter = tr("PNG picture (*.png)");
  chooser.setNameFilters({svg_filter, png_filter});
  chooser.selectFile(view->file_name());
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  QString name = chooser.selectedFiles().constFirst();
  // A name typed without its ending gets the one of the chosen kind.
  if (QFileInfo(name).suffix().isEmpty())
    name += chooser.selectedNameFilter() == png_filter ? QStringLiteral(".png")
                                                       : QStringLiteral(".svg");
  // The ending of the name decides the format, not the chosen filter: "levels.png" is written as
  // PNG even under the SVG filter. An ending other than these two comes back from write_picture as
  // a problem to show.
  if (const QString problem = write_picture(view->svg(), name); !problem.isEmpty())
    QMessageBox::warning(this, tr("Export Picture"), problem);
}

}  // namespace tavolen
