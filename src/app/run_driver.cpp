/*
 * Carries one run from its file names to the report and reports how it ended. run_job settles and
 * opens the files, read_input fills the ClassicRun, compute puts the results into the same object
 * and shows the messages, and the report is written from it last. Helpers that refuse something do
 * not return: they leave by RunStop or RunFailure, which run_program turns into the platform's
 * closing call and an outcome. The input is loaded before the report is opened because its
 * identity is needed to keep the report off it.
 */
#include "app/run_driver.h"

#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/file_dialog.h"
#include "app/message_boxes.h"
#include "app/run_files.h"
#include "huckel/calculate.h"
#include "huckel/input_grammar.h"
#include "huckel/run_failure.h"
#include "report/eigentest.h"
#include "report/library_message.h"
#include "report/report_file.h"
#include "report/results_report.h"
#include "textio/blanks.h"

namespace tavolen {
namespace {

// Needed before open_name, which trims the right end only and would keep leading blanks as part of
// the file name.
void left_justify(FixedText& name) {
  name = make_fixed_text(trimmed(std::string_view(name.data(), name.size()), Ends::kLeft));
}

std::string open_name(Platform& platform, const FixedText& name, int unit) {
  const std::string_view trimmed = trimmed_right(name);
  if (!trimmed.empty()) return std::string(trimmed);
  std::optional<std::string> chosen = platform.name_for_blank_unit(unit);
  // A RunFailure, not a RunStop: declining to choose a file ends the run as failed.
  if (!chosen) throw RunFailure("no file was selected for unit " + std::to_string(unit));
  return *chosen;
}

// Turns what the reading stopped on into its box; the run stops there.
void read_input(Platform& platform, ClassicRun& run, InputFile& input,
                const std::string& input_name) {
  const InputReading reading = read_huckel_input(input, run, kMaxAtoms);
  // The box routines are declared noreturn, so the cases need no break and only kNone gets back to
  // run_job.
  switch (reading.stop) {
    case InputStop::kNone:
      return;
    case InputStop::kReadError:
      RIOERR(platform, reading.status, run.InputFileName,
             read_error_place(input_name, reading.status, reading.place, reading.item));
    case InputStop::kTooManyAtoms:
      refuse_input(platform, "El n\xFAmero de \xE1tomos (" + integer_text(run.NAtoms) +
                                 ") supera el m\xE1ximo de " + integer_text(kMaxAtoms));
    case InputStop::kAsymmetric:
      MHERR(platform);
  }
}

void refuse_overflowing_row(Platform& platform, std::int32_t row) {
  refuse_input(platform, "Los elementos de la fila " + integer_text(row) +
                             " de la matriz de H\xFC"
                             "ckel son demasiado grandes");
}

void refuse_unfilled_levels(Platform& platform, const ClassicRun& run) {
  // Any other stop value falls through both tests and returns, leaving it to the checks around
  // this call.
  if (run.Stop == CalculationStop::kNoOccupiedOrbital) {
    refuse_input(platform, "Con " + integer_text(run.NPiel) +
                               " electrones pi no hay ning\xFAn orbital ocupado");
  }
  if (run.Stop == CalculationStop::kNoEmptyOrbital) {
    refuse_input(platform, "Con " + integer_text(run.NPiel) +
                               " electrones pi no queda ning\xFAn orbital vac\xEDo");
  }
}

// Results past the largest double would be printed as "(Inf)" in a report that looks whole.
void refuse_infinite_results(Platform& platform, const ClassicRun& run) {
  if (run.Stop != CalculationStop::kNotFinite) return;
  // One stop value covers two causes; a finite energy means that an index is the one out of range.
  refuse_input(platform, std::isfinite(run.PiEnergyBeta)
                             ? "Un \xEDndice de reactividad no es un n\xFAmero finito"
                             : "La energ\xED"
                               "a pi total no es un n\xFAmero finito");
}

// The calculation runs whole; its messages, the eigenvector test and the refusals are then shown
// in the order the classic run met them.
void compute(Platform& platform, ClassicRun& run, Destination& window) {
  // Assigns the HuckelResults base alone, so the matrix, the names and the other input held in the
  // run stay as read.
  static_cast<HuckelResults&>(run) = calculate(run.HuckelMatrix, run.NPiel);
  if (run.Stop == CalculationStop::kOverflowingRow)
    refuse_overflowing_row(platform, run.OverflowingRow);
  write_library_messages(window, run.Messages);
  // The messages are already in the window at this point, so the run stops without a box of its
  // own.
  if (run.Stop == CalculationStop::kDecompositionFailed) throw RunStop{};
  // The test appears on request or for a poor index: with flag 0, an index of 100.0 skips it and
  // 100.5 shows it.
  if (run.TestFlag == 1 || run.PerformanceIndex > 100.0) {
    TESTMESSAGE(platform, run.TestFlag, run.PerformanceIndex);
    EIGENTEST(window, run.HuckelMatrix, run.Eigenvectors, run.Eigenvalues, run.NAtoms);
  }
  // Comes before the next write so that Homo and Lumo are not shown when one of them has no
  // orbital.
  refuse_unfilled_levels(platform, run);
  FREEWRITE(window, {run.Homo, run.Lumo});
  refuse_infinite_results(platform, run);
}

void run_job(Platform& platform, ClassicRun& run, const RunOptions& options) {
  if (options.show_about) ABOUT(platform);
  if (options.choose_files) FILEDIALOG(platform, run.InputFileName, run.OutputFileName);
  // Done after the dialog, which may have changed the names, and before they are opened and shown
  // in the window.
  left_justify(run.InputFileName);
  left_justify(run.OutputFileName);

  FileIdentity input_identity;
  const std::string input_name = open_name(platform, run.InputFileName, kInputUnit);
  InputFile input = load_input_file(input_name, input_identity);
  const std::string output_name = open_name(platform, run.OutputFileName, kOutputUnit);
  // Both refusals must precede the ReportFile, since they judge the name by what it leads to
  // before the report is opened there.
  refuse_overwriting_input(output_name, input_identity);
  refuse_standard_stream_report(output_name);
  ReportFile report(output_name);

  TextWindow window(platform);
  FREEWRITE(window, {std::string_view(run.InputFileName.data(), kNameLength)});
  FREEWRITE(window, {std::string_view(run.OutputFileName.data(), kNameLength)});
  read_input(platform, run, input, input_name);
  // Everything is read: the file's pages go back to the heap for the calculation to take.
  std::string().swap(input.bytes);
  compute(platform, run, window);
  write_results_report(report, run, run);
  // Closed here and not left to the end of the scope, because results_ready promises a finished
  // report.
  report.close();
  platform.results_ready(run);
}

}  // namespace

RunOutcome run_program(Platform& platform, ClassicRun& run, const RunOptions& options) {
  try {
    run_job(platform, run, options);
  } catch (const RunStop&) {
    platform.stopped();
    return RunOutcome::kStopped;
  } catch (const RunFailure& failure) {
    platform.failed(failure.what());
    return RunOutcome::kFailed;
  } catch (const std::bad_alloc&) {
    // Stands before std::exception, its base class, which would otherwise catch it and show the
    // library's own wording.
    platform.failed("insufficient memory");
    return RunOutcome::kFailed;
  } catch (const std::exception& error) {
    platform.failed(error.what());
    return RunOutcome::kFailed;
  }
  // Reached only when run_job returned, as each handler above returns its own outcome.
  platform.finished();
  return RunOutcome::kFinished;
}

}  // namespace tavolen
