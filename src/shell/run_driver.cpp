/*
 * Carries one calculation from the file names to the closed report and turns its ending into a
 * RunOutcome. run_job sets the order: names, files, reading, decomposition, levels, report. Each
 * step leaves its results in the shared HuckelRun, where later steps find them, so the steps
 * cannot be swapped. A step ends the run early by throwing, and run_program catches the exception
 * and tells the platform whether the run stopped or failed.
 */
#include "shell/run_driver.h"

#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "huckel/eigen.h"
#include "huckel/indices.h"
#include "huckel/levels.h"
#include "huckel/reader.h"
#include "huckel/run_failure.h"
#include "report/eigentest.h"
#include "report/report_file.h"
#include "report/results_report.h"
#include "shell/file_dialog.h"
#include "shell/message_boxes.h"
#include "shell/run_files.h"

namespace tavolen {
namespace {

// Drops leading spaces ("  a.dat" becomes "a.dat"); a name of spaces alone becomes the fixed text
// of an empty string.
void left_justify(FixedText& name) {
  const std::string_view text(name.data(), name.size());
  const std::size_t first = text.find_first_not_of(' ');
  name = make_fixed_text(first == std::string_view::npos ? std::string_view() : text.substr(first));
}

// A name that is blank after trimming is asked of the platform. If that gives none, the run ends
// as failed, not as stopped.
std::string open_name(Platform& platform, const FixedText& name, int unit) {
  const std::string_view trimmed = trimmed_right(name);
  if (!trimmed.empty()) return std::string(trimmed);
  std::optional<std::string> chosen = platform.name_for_blank_unit(unit);
  if (!chosen) throw RunFailure("no file was selected for unit " + std::to_string(unit));
  return *chosen;
}

void read_or_stop(Platform& platform, HuckelRun& run, InputFile& input,
                  std::span<const ReadItem> items) {
  const int status = FREEREAD(input, items);
  if (status != kReadOk) RIOERR(platform, status, run.InputFileName);
}

void read_input(Platform& platform, HuckelRun& run, InputFile& input) {
  read_or_stop(platform, run, input, std::vector<ReadItem>{std::span<char>(run.Title)});
  read_or_stop(platform, run, input, std::vector<ReadItem>{&run.NAtoms});
  read_or_stop(platform, run, input, std::vector<ReadItem>{&run.NPiel});
  // Checked before anything is sized by NAtoms, since the matrices below grow with its square.
  if (run.NAtoms > MaxAtoms) {
    refuse_input(platform, "El n\xFAmero de \xE1tomos (" + integer_text(run.NAtoms) +
                               ") supera el m\xE1ximo de " + integer_text(MaxAtoms));
  }
  const std::int32_t n = run.NAtoms;
  // Entries a null value leaves unset read as zero.
  run.HuckelMatrix = SquareMatrix(n);
  run.Eigenvectors = SquareMatrix(n);
  // A negative count is taken as 0 here; cast directly, it would ask for an enormous vector.
  run.Eigenvalues.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  // The items point into HuckelMatrix, which must keep its storage until the read is done. They
  // run row by row: for n = 2, (1,1), (1,2), (2,1), (2,2).
  std::vector<ReadItem> entries;
  entries.reserve(run.HuckelMatrix.values.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j)
      entries.emplace_back(&run.HuckelMatrix(i, j));
  }
  read_or_stop(platform, run, input, entries);
  if (CHECKSYMMETRY(run.HuckelMatrix, n)) MHERR(platform);
  read_or_stop(platform, run, input, std::vector<ReadItem>{&run.TestFlag});
}

// Entries so large that a row of the matrix sums past the largest float would leave the
// decomposition and its performance index without meaning.
void refuse_overflowing_matrix(Platform& platform, const HuckelRun& run) {
  for (std::int32_t i = 1; i <= run.NAtoms; ++i) {
    // Magnitudes are added so that opposite signs cannot cancel: 1e308 and -1e308 sum to 2e308,
    // which is infinite in a double and refused.
    double row_sum = 0.0;
    for (std::int32_t j = 1; j <= run.NAtoms; ++j)
      row_sum += std::fabs(run.HuckelMatrix(i, j));
    if (!std::isfinite(row_sum)) {
      // The literal is split after \xFC because a hex escape takes in every hex digit that
      // follows, and the c of "ckel" is one.
      refuse_input(platform, "Los elementos de la fila " + integer_text(i) +
                                 " de la matriz de H\xFC"
                                 "ckel son demasiado grandes");
    }
  }
}

// The matrix is needed again after DEVCSF: DEPISF and EIGENTEST read it here, and FREEVALENCES in
// write_report. Sorting comes last before the test output, so EIGENTEST and build_levels both see
// the sorted eigenvalues and vectors.
void decompose(Platform& platform, HuckelRun& run, Destination& window) {
  refuse_overflowing_matrix(platform, run);
  const std::int32_t n = run.NAtoms;
  if (!DEVCSF(n, run.HuckelMatrix.data(), n, run.Eigenvalues.data(), run.Eigenvectors.data(), n,
              window)) {
    throw RunStop{};
  }
  run.PerformanceIndex = DEPISF(n, n, run.HuckelMatrix.data(), n, run.Eigenvalues.data(),
                                run.Eigenvectors.data(), n, window);
  SORTEIGEN(run.Eigenvalues.data(), run.Eigenvectors.data(), n, n);
  // The test output comes on request (TestFlag 1) or unasked when the index is above 100: with
  // flag 0, an index of 100.0 prints nothing and 100.5 does.
  if (run.TestFlag == 1 || run.PerformanceIndex > 100.0) {
    TESTMESSAGE(platform, run.TestFlag, run.PerformanceIndex);
    EIGENTEST(window, run.HuckelMatrix, run.Eigenvectors, run.Eigenvalues, n);
  }
}

// The level table must name a real HOMO and LUMO before anything is reported from it.
void refuse_unfilled_levels(Platform& platform, const HuckelRun& run) {
  // Orbitals are numbered from 1, so a Homo of 0 names none.
  if (run.Homo < 1) {
    refuse_input(platform, "Con " + integer_text(run.NPiel) +
                               " electrones pi no hay ning\xFAn orbital ocupado");
  }
  // There are as many orbitals as atoms: with 2 atoms, a Lumo of 3 lies past the last one.
  if (run.Lumo > run.NAtoms) {
    refuse_input(platform, "Con " + integer_text(run.NPiel) +
                               " electrones pi no queda ning\xFAn orbital vac\xEDo");
  }
}

void build_levels(Platform& platform, HuckelRun& run, Destination& window) {
  const std::int32_t n = run.NAtoms;
  // These arrays are only sized and zeroed here; write_report has them filled.
  run.SelfPolarizability.assign(static_cast<std::size_t>(n), 0.0);
  run.FreeValence.assign(static_cast<std::size_t>(n), 0.0);
  run.BondOrder = SquareMatrix(n);
  // The next three calls depend on their order: the level table is built, then filled with NPiel
  // electrons, then searched for the frontier orbitals.
  BUILDLEVELS(run.Eigenvalues, run.Eigenvectors, n, run.Levels);
  FILLLEVELS(run.NPiel, n, run.Levels);
  FINDFRONTIER(run.Levels, n, run.Homo, run.Lumo);
  refuse_unfilled_levels(platform, run);
  FREEWRITE(window, {run.Homo, run.Lumo});
  run.PiEnergyBeta = PIENERGY(run.Levels, n);
}

// Calculation and output alternate. BONDORDERS must run before write_bond_orders and FREEVALENCES,
// which use its result, and SELFPOLAR before write_self_polarizabilities. The order of the writing
// calls is the order of the report's sections.
void write_report(HuckelRun& run, Destination& report) {
  const std::int32_t n = run.NAtoms;
  ESCRIBE(report, run);
  FREEWRITE(report);
  BONDORDERS(run.Levels, n, run.BondOrder);
  write_densities(report, run);
  write_bond_orders(report, run);
  FREEVALENCES(run.HuckelMatrix, run.BondOrder, n, run.FreeValence);
  write_free_valences(report, run);
  write_self_polarizability_heading(report);
  SELFPOLAR(run.Levels, n, run.Homo, run.Lumo, run.SelfPolarizability);
  write_self_polarizabilities(report, run);
  write_frontier_coefficients(report, run);
}

void run_job(Platform& platform, HuckelRun& run, const RunOptions& options) {
  if (options.show_about) ABOUT(platform);
  if (options.choose_files) FILEDIALOG(platform, run.InputFileName, run.OutputFileName);
  left_justify(run.InputFileName);
  left_justify(run.OutputFileName);

  FileIdentity input_identity;
  InputFile input =
      load_input_file(open_name(platform, run.InputFileName, kInputUnit), input_identity);
  const std::string output_name = open_name(platform, run.OutputFileName, kOutputUnit);
  // Needs the identity recorded while the input was loaded, and must come before ReportFile takes
  // the name, or a report could replace its own input.
  refuse_overwriting_input(output_name, input_identity);
  ReportFile report(output_name);

  TextWindow window(platform);
  FREEWRITE(window, {std::string_view(run.InputFileName.data(), kNameLength)});
  FREEWRITE(window, {std::string_view(run.OutputFileName.data(), kNameLength)});
  read_input(platform, run, input);
  decompose(platform, run, window);
  build_levels(platform, run, window);
  write_report(run, report);
  // Closing inside run_job means that an exception thrown here still makes the run a failed one.
  report.close();
}

}  // namespace

RunOutcome run_program(Platform& platform, HuckelRun& run, const RunOptions& options) {
  try {
    run_job(platform, run, options);
  } catch (const RunStop&) {
    platform.stopped();
    return RunOutcome::kStopped;
  } catch (const RunFailure& failure) {
    platform.failed(failure.what());
    return RunOutcome::kFailed;
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is itself a std::exception, so its handler must stand before the general one
    // to keep this message.
    platform.failed("insufficient memory");
    return RunOutcome::kFailed;
  } catch (const std::exception& error) {
    platform.failed(error.what());
    return RunOutcome::kFailed;
  }
  // Reached only when run_job returned normally. It stands outside the try block, so an exception
  // from finished() would pass to the caller.
  platform.finished();
  return RunOutcome::kFinished;
}

}  // namespace tavolen
