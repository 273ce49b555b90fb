#include "desktop/run_results.h"

#include <QFile>
#include <exception>

#include "report/results_report.h"
#include "textio/encoding.h"
#include "textio/layout.h"

#ifdef TAVOLEN_STRUCTURES
#include "outputs/depiction.h"
#else
#include "pictures/molecule.h"
#endif

namespace tavolen {
namespace {

QString from_cp1252(std::string_view text) {
  return QString::fromStdString(utf8_from_cp1252(text));
}

// The report rendered again from the run's data, as the file holds it but with lines ended by
// '\n': the file itself may be a device or a pipe that cannot be read back.
QString report_text(const ClassicRun& run) {
  CrLfBuffer buffer;
  write_results_report(buffer, run, run);
  QString text = from_cp1252(buffer.bytes());
  text.remove(QLatin1Char('\r'));
  return text;
}

#ifdef TAVOLEN_STRUCTURES
pictures::PictureMolecule laid_out(const ClassicRun& run, const std::string& title) {
  Calculation calculation;
  calculation.model.title = title;
  calculation.model.matrix = run.HuckelMatrix;
  return graph_picture(calculation);
}
#else
// Without RDKit the graph goes on circles, a drawing that is at least never wrong.
pictures::PictureMolecule laid_out(const ClassicRun& run, const std::string& title) {
  return pictures::ring_layout(run.HuckelMatrix, title);
}
#endif

}  // namespace

ResultsContent classic_results(const ClassicRun& run) {
  ResultsContent content;
  content.title = from_cp1252(trimmed_right(run.Title));
  if (content.title.isEmpty())
    content.title =
        QFile::decodeName(QByteArray::fromStdString(std::string(trimmed_right(run.InputFileName))));
  content.report = report_text(run);
  content.results = run;
  try {
    content.molecule = laid_out(run, content.title.toStdString());
  } catch (const std::exception& error) {
    content.layout_problem = QString::fromUtf8(error.what());
  }
  return content;
}

}  // namespace tavolen
