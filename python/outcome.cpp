/*
 * Turns one source, be it a SMILES, a file, an RDKit molecule or a matrix, into a calculation or
 * into an error that Python can raise. `compute` dispatches on the source's kind through
 * `calculation_of`, whose helpers fill in the outcome's origin and picture data on the way and
 * return the calculation. Failures travel as exceptions up to `compute`, which turns them into the
 * outcome's error fields and drops any partial results. Messages written for the command line are
 * reworded for Python callers before they leave.
 */
#include "outcome.h"

#include <GraphMol/MolOps.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <new>
#include <string_view>
#include <utility>

#include "compute/compute.h"
#include "structure/model.h"
#include "structure/reading.h"
#include "textio/encoding.h"

namespace tavolen::python {
namespace {

// Thrown inside this namespace and caught in `compute`. It hides `tavolen::Refusal`, the library's
// returned value, so that one must be written with its qualifier. With only a message given it
// becomes a value error; `from_file` alone sets an error number.
struct Refusal {
  std::string message;
  ErrorKind kind = ErrorKind::kValue;
  int error_number = 0;
};

std::string in_python_words(std::string message);

// The dense calculation the module's results hold, or the refusal as the exception it raises
// (the message after `place`).
Calculation dense_result(tavolen::Outcome outcome, const std::string& place = {}) {
  if (auto* calculation = std::get_if<Calculation>(&outcome)) return std::move(*calculation);
  throw Refusal{place + in_python_words(std::get<tavolen::Refusal>(outcome).message.english())};
}

Calculation from_file(const std::string& name, const CalcSettings& settings, Outcome& outcome) {
  // Cleared so that a value left by some earlier call is not reported as the reason this file
  // could not be read.
  errno = 0;
  MoleculeFile file(name);
  if (!file.error().empty()) throw Refusal{file.error(), ErrorKind::kFile, errno};
  std::optional<MoleculeJob> job = file.next();
  if (!job) throw Refusal{"'" + name + "' holds no molecule"};
  // The second read is only a probe: a further molecule refuses the whole file, so the first is
  // never calculated as if it stood alone.
  if (file.next()) {
    throw Refusal{"'" + name + "' holds more than one molecule: pass each one to calc"};
  }
  outcome.origin = origin_of(*job);
  // A classic input keeps no structure text, which sends `picture_molecule` on to the bonding
  // graph.
  if (job->kind != InputKind::kClassic) outcome.structure = StructureText{job->kind, job->text};
  return dense_result(tavolen::compute(*job, settings), name + ": ");
}

// The caller's molecule is copied once, into the Kekulé structure the model reads: the pictures
// draw the copy later, and writing a SMILES for the title sets properties on its molecule.
std::shared_ptr<RDKit::RWMol> kekule_copy(const RDKit::ROMol& molecule) {
  auto copy = std::make_shared<RDKit::RWMol>(molecule);
  try {
    // The `true` also clears the aromatic flags, leaving plain single and double bonds.
    RDKit::MolOps::Kekulize(*copy, true);
  } catch (const std::exception&) {
    return nullptr;  // the model says why, from the molecule as it is
  }
  return copy;
}

Calculation from_molecule(const Source& source, const CalcSettings& settings, Outcome& outcome) {
  // The size check comes before the copy and the Kekulé search, so neither is spent on a molecule
  // over the limit.
  refuse_large_pi_system(*source.molecule, settings.max_atoms);
  std::shared_ptr<RDKit::RWMol> copy = kekule_copy(*source.molecule);
  HuckelModel model =
      build_model(copy ? *copy : *source.molecule, settings.params, settings.max_atoms);
  const std::string name = structure_name(*copy);
  // Unnamed, the molecule is titled by its SMILES in its own atom order: canonical ranking
  // would cost more than the calculation.
  model.title = name.empty() ? RDKit::MolToSmiles(*copy, true, false, -1, false) : name;
  // The title is cut before the origin takes it: an unnamed molecule's origin holds the shortened
  // SMILES, a named one's the full name.
  model.title.resize(utf8_prefix(model.title, kNameLength).size());
  outcome.origin = {"rdkit", name.empty() ? model.title : name};
  // Moved last, since the name and the SMILES above are still read through `copy`.
  outcome.molecule = std::move(copy);
  return calculate_model(std::move(model), settings.electrons, settings.calculation,
                         settings.changes);
}

// The cheap checks run before the scan of all entries. The limit is inclusive: with `max_atoms`
// 200, order 200 passes and 201 is refused.
Calculation from_matrix(const Source& source, const CalcSettings& settings, Outcome& outcome) {
  const SquareMatrix& matrix = source.matrix;
  if (matrix.order < 1) throw Refusal{"the matrix has no rows"};
  if (matrix.order > settings.max_atoms) {
    throw Refusal{too_many_atoms_message(matrix.order, settings.max_atoms).english()};
  }
  // Must precede the dereference of `settings.electrons` below.
  if (!settings.electrons) throw Refusal{"a matrix needs electrons=N, its pi-electron count"};
  for (int i = 1; i <= matrix.order; ++i) {
    for (int j = 1; j <= matrix.order; ++j) {
      // Tested before symmetry because NaN differs from itself and would be reported as
      // asymmetric, while a matching pair of infinities would pass.
      if (!std::isfinite(matrix(i, j))) {
        throw Refusal{"the matrix entry (" + std::to_string(i) + ", " + std::to_string(j) +
                      ") is not a finite number"};
      }
      // The comparison is exact, with no tolerance: 0.1 + 0.2 facing 0.3 is refused.
      if (matrix(i, j) != matrix(j, i)) {
        throw Refusal{"the matrix is not symmetric at (" + std::to_string(i) + ", " +
                      std::to_string(j) + ")"};
      }
    }
  }
  HuckelInput input;
  input.NAtoms = matrix.order;
  input.NPiel = *settings.electrons;
  input.HuckelMatrix = matrix;
  HuckelModel model = model_of_input(std::move(input));
  outcome.origin = {"matrix", ""};
  return calculate_model(std::move(model), settings.electrons, settings.calculation,
                         settings.changes);
}

Calculation calculation_of(const Source& source, const CalcSettings& settings, Outcome& outcome) {
  switch (source.kind) {
    case Source::Kind::kSmiles: {
      const MoleculeJob job = smiles_job(source.text);
      outcome.origin = origin_of(job);
      outcome.structure = StructureText{InputKind::kSmiles, job.text};
      return dense_result(tavolen::compute(job, settings));
    }
    case Source::Kind::kFile:
      return from_file(source.text, settings, outcome);
    case Source::Kind::kMolecule:
      return from_molecule(source, settings, outcome);
    case Source::Kind::kMatrix:
      return from_matrix(source, settings, outcome);
    case Source::Kind::kRefused:
      break;
  }
  // Reached by a source already refused while it was read from Python; its own message and error
  // kind are passed on.
  throw Refusal{source.error, source.error_kind};
}

// The library's messages name the command line's options; a Python caller passes keyword
// arguments: "try --params van-catledge" becomes "try params='van-catledge'".
std::string in_python_words(std::string message) {
  static constexpr std::pair<std::string_view, std::string_view> kOptions[] = {
      {"--params ", "params="}, {"--electrons ", "electrons="}, {"--max-atoms ", "max_atoms="}};
  for (const auto& [option, keyword] : kOptions) {
    for (std::size_t at = message.find(option); at != std::string::npos;
         at = message.find(option, at)) {
      const std::size_t value = at + option.size();
      std::size_t end = message.find_first_of(" ;,)", value);
      if (end == std::string::npos) end = message.size();
      const std::string word = message.substr(value, end - value);
      // The first character decides on quotes: "--electrons 6;" becomes "electrons=6;", with the
      // delimiter kept because `end` stops before it.
      const bool number = !word.empty() && std::isdigit(static_cast<unsigned char>(word[0]));
      const std::string replaced = std::string(keyword) + (number ? word : "'" + word + "'");
      message.replace(at, end - at, replaced);
      // The search resumes after the replacement, so later uses of the same option are reworded
      // too.
      at += replaced.size();
    }
  }
  return message;
}

}  // namespace

// Replaces the first match only and leaves the value as it is. It serves refusals that did not
// pass through `in_python_words`, such as the atom limit in `from_matrix`.
std::string python_message(std::string message) {
  constexpr std::string_view kOption = "--max-atoms ";
  if (const std::size_t at = message.find(kOption); at != std::string::npos)
    message.replace(at, kOption.size(), "max_atoms=");
  return message;
}

Outcome compute(const Source& source, const CalcSettings& settings) {
  Outcome outcome;
  // `Refusal` is not a `std::exception` and needs its own handler; `std::bad_alloc` is one, so its
  // handler has to stand before the general one.
  try {
    outcome.calculation = calculation_of(source, settings, outcome);
    const HuckelResults& results = outcome.calculation->results;
    // Levels count from 1, so entry 0 is skipped and orbital k lands at index k - 1 of
    // `occupations`.
    for (int k = 1; k <= results.Eigenvectors.order; ++k)
      outcome.occupations.push_back(results.Levels.entries[static_cast<std::size_t>(k)].Occupation);
    return outcome;
  } catch (const Refusal& refusal) {
    outcome.error = refusal.message;
    outcome.error_kind = refusal.kind;
    outcome.error_number = refusal.error_number;
  } catch (const std::bad_alloc&) {
    outcome.error = "insufficient memory";
    outcome.error_kind = ErrorKind::kValue;
  } catch (const std::exception& error) {
    outcome.error = in_python_words(error.what());
    outcome.error_kind = ErrorKind::kValue;
  }
  outcome.error = python_message(std::move(outcome.error));
  // A helper may have stored its structure or molecule before failing; these are dropped, while
  // the origin stays as far as it was set.
  outcome.calculation.reset();
  outcome.structure.reset();
  outcome.molecule.reset();
  return outcome;
}

}  // namespace tavolen::python
