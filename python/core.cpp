// The compiled half of the Python module: sources read from Python objects, calculations run
// without the GIL, results handed out as read-only NumPy views of the calculation's own arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "compute/calculation.h"
#include "compute/settings.h"
#include "depiction.h"
#include "huckel/run_data.h"
#include "inputs/resources.h"
#include "inputs/thread_limit.h"
#include "outcome.h"
#include "outputs/document.h"
#include "outputs/results_catalogue.h"
#include "pictures/level_diagram.h"
#include "pictures/molecular_diagram.h"
#include "pictures/orbital_picture.h"
#include "rdkit_bridge.h"
#include "report/results_report.h"
#include "runner.h"
#include "sparse.h"
#include "structure/model.h"
#include "textio/encoding.h"
#include "textio/layout.h"

namespace py = pybind11;

namespace tavolen::python {
namespace {

/// A loaded parameter set, kept by the Python side for the calls that name it.
struct Parameters {
  ParameterSet set;
  bool named = true;  ///< given as params=, not the default: an .xyz file's heteroatoms take it
};

// A set that can't be loaded becomes a Python exception here: ValueError when load_parameter_set
// marks the argument itself as wrong through usage, OSError otherwise. The caller must hold the
// GIL, since both paths build Python objects.
Parameters load_parameters(const std::string& argument) {
  std::string error;
  bool usage = false;
  std::optional<ParameterSet> set = load_parameter_set(argument, error, usage);
  if (!set) {
    if (usage) throw py::value_error(error);
    // error_already_set takes over whatever error Python has pending, so the error has to be set
    // before the throw.
    PyErr_SetString(PyExc_OSError, error.c_str());
    throw py::error_already_set();
  }
  // Only the set is given, so named keeps its default of true; the Python constructor of
  // Parameters overwrites it afterwards.
  return {std::move(*set)};
}

/// What calc and calc_many change in every model: charge=, twist=, omega=.
struct Changes {
  std::optional<int> charge;
  std::vector<std::pair<int, int>> twists;
  std::optional<double> omega;
};

// Shared by calc and Batch, so that one molecule and a run of many are refused for the same
// settings with the same messages. It raises ValueError and starts no calculation.
CalcSettings settings_of(const Parameters& parameters, std::optional<int> electrons,
                         long long max_atoms, const Changes& changes) {
  // Zero and negative limits are refused here, before max_atoms reaches the request or is compared
  // with a matrix's row count.
  if (max_atoms < 1)
    throw py::value_error("bad value '" + std::to_string(max_atoms) + "' for max_atoms");
  SettingsRequest request;
  request.electrons = electrons;
  request.max_atoms = max_atoms;
  request.changes = {changes.charge, changes.twists, changes.omega};
  request.params_named = parameters.named;
  SettingsError error;
  std::optional<CalcSettings> settings = make_settings(parameters.set, request, error);
  if (!settings) throw py::value_error(error.message);
  // calc's results are the dense ones; a large matrix goes to calc_sparse.
  settings->dense_output = DenseOutput{"calc", std::numeric_limits<std::int32_t>::max()};
  // The optional is a local about to go, so its contents are moved out rather than copied with the
  // whole parameter set.
  return std::move(*settings);
}

// A bad source is returned as a value, not thrown. In a run of many it takes its place in the
// chunk beside the good ones, so one bad entry does not stop the whole list from being queued;
// calc raises only once it has the outcome.
Source refused(std::string message, ErrorKind kind) {
  Source source;
  source.error = std::move(message);
  source.error_kind = kind;
  return source;
}

// The rows of a matrix-like object, found without converting it: a matrix past max_atoms is
// refused before it is copied.
py::ssize_t rows_of(py::handle object) {
  // An array knows its own shape. One with no dimensions has no shape(0) to ask for, so it counts
  // as 0 rows, passes the size limit and is refused later by the shape test.
  if (py::isinstance<py::array>(object)) {
    const py::array array = py::reinterpret_borrow<py::array>(object);
    return array.ndim() > 0 ? array.shape(0) : 0;
  }
  // For a list or tuple this is the number of outer items, read without looking at the items
  // themselves.
  return static_cast<py::ssize_t>(py::len(object));
}

// Turns an array, list or tuple into a matrix source in a fixed order: the size limit, the
// conversion to doubles, the shape, the copy. The size comes first because the conversion may
// already allocate the full matrix.
Source matrix_source(py::handle object, long long max_atoms) {
  if (const py::ssize_t rows = rows_of(object); rows > max_atoms) {
    return refused(python_message(too_many_atoms_message(rows, max_atoms).english()),
                   ErrorKind::kValue);
  }
  // f_style asks for column-major order, the layout that matrix_view describes for SquareMatrix,
  // so the numbers can be copied in one run further down. forcecast lets integers and other
  // numeric types be converted to double.
  py::array_t<double, py::array::f_style | py::array::forcecast> array;
  try {
    // ensure gives an empty array when the conversion fails. The empty catch brings a thrown
    // Python error to the same test below, so both ways of failing give one message.
    array = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(object);
  } catch (const py::error_already_set&) {
  }
  if (!array) {
    // The refusal travels as a plain value, so no Python error may stay pending: it would surface
    // at some later, unrelated call.
    PyErr_Clear();
    return refused("the matrix holds something that is not a number", ErrorKind::kValue);
  }
  // Catches what converts well but is no matrix. The list [1, 2, 3] has one dimension and is
  // reported with shape (3); two rows of three numbers are reported as (2, 3).
  if (array.ndim() != 2 || array.shape(0) != array.shape(1)) {
    std::string shape;
    for (py::ssize_t d = 0; d < array.ndim(); ++d)
      shape += (d > 0 ? ", " : "") + std::to_string(array.shape(d));
    return refused("the matrix is not square: its shape is (" + shape + ")", ErrorKind::kValue);
  }
  Source source;
  source.kind = Source::Kind::kMatrix;
  const auto n = static_cast<int>(array.shape(0));
  source.matrix = SquareMatrix(n);
  // size() is n * n here, because the shape was just found square, so the copy fills the new
  // matrix exactly.
  std::copy(array.data(), array.data() + array.size(), source.matrix.data());
  return source;
}

// Looks at the module name of the object's type, for example "rdkit.Chem.rdchem", so RDKit need
// not be imported to ask. Other RDKit classes pass as well; rdkit_molecule decides whether the
// object is a molecule. A type may define __module__ as something other than text, hence the first
// test.
bool is_rdkit_object(py::handle object) {
  const py::object module = py::type::handle_of(object).attr("__module__");
  return py::isinstance<py::str>(module) && module.cast<std::string>().starts_with("rdkit");
}

// What a Python object is as a source: the tests run in this order, so that a string naming an
// existing file is that file and any other string a SMILES.
Source source_of(py::handle object, long long max_atoms) {
  Source source;
  if (py::isinstance<py::str>(object)) {
    source.text = object.cast<std::string>();
    // The overload with an error code does not throw. A SMILES can be too long to be a file name,
    // for instance; exists then returns false and the text is taken as a SMILES.
    std::error_code code;
    source.kind = !source.text.empty() && std::filesystem::exists(source.text, code)
                      ? Source::Kind::kFile
                      : Source::Kind::kSmiles;
    return source;
  }
  if (py::hasattr(object, "__fspath__")) {
    // os.fspath may also return bytes, which are refused as a TypeError rather than decoded by a
    // guess.
    const py::object path = py::module_::import("os").attr("fspath")(object);
    if (!py::isinstance<py::str>(path)) return refused("a path must be text", ErrorKind::kType);
    source.kind = Source::Kind::kFile;
    source.text = path.cast<std::string>();
    return source;
  }
  if (is_rdkit_object(object)) {
    // An RDKit object that gives no molecule is not refused on the spot: it falls through to the
    // last return, whose message names its type.
    source.molecule = rdkit_molecule(object.ptr());
    if (source.molecule) {
      source.kind = Source::Kind::kMolecule;
      return source;
    }
  }
  // Only these three types are tried as matrices. Any other sequence or iterable gets the
  // TypeError below instead of an attempt to convert it.
  if (py::isinstance<py::array>(object) || py::isinstance<py::list>(object) ||
      py::isinstance<py::tuple>(object)) {
    return matrix_source(object, max_atoms);
  }
  return refused(
      "a source is a SMILES string, a file name or path, an RDKit Mol or a square "
      "matrix, not " +
          py::str(py::type::handle_of(object).attr("__name__")).cast<std::string>(),
      ErrorKind::kType);
}

// Maps the error kind of an outcome to a Python exception. It must run with the GIL held, and each
// path through the switch ends in a throw, as noreturn demands.
[[noreturn]] void raise(const Outcome& outcome) {
  switch (outcome.error_kind) {
    case ErrorKind::kFile:
      if (outcome.error_number != 0) {
        // Given a number and a text, Python picks the fitting subclass of OSError itself: with
        // ENOENT the caller can catch FileNotFoundError. With the text alone, as in the other
        // branch, it stays a plain OSError without errno.
        PyErr_SetObject(PyExc_OSError, py::make_tuple(outcome.error_number, outcome.error).ptr());
      } else {
        PyErr_SetString(PyExc_OSError, outcome.error.c_str());
      }
      throw py::error_already_set();
    case ErrorKind::kType:
      throw py::type_error(outcome.error);
    // kNone shares this branch so that an error with no kind still raises something, a ValueError.
    case ErrorKind::kValue:
    case ErrorKind::kNone:
      break;
  }
  throw py::value_error(outcome.error);
}

using Shared = std::shared_ptr<Outcome>;

// The gate for everything that needs results: a refused source has no calculation, and asking for
// its numbers raises ValueError with the reason. The reference points into the outcome, so it is
// valid only as long as the outcome is.
const Calculation& calculation_of(const Outcome& outcome) {
  if (!outcome.calculation) throw py::value_error("no results: " + outcome.error);
  return *outcome.calculation;
}

Shared calc(py::handle object, const Parameters& parameters, std::optional<int> electrons,
            long long max_atoms, const Changes& changes) {
  // Settings and source are both read from Python objects, so both come before the GIL is
  // released.
  const CalcSettings settings = settings_of(parameters, electrons, max_atoms, changes);
  const Source source = source_of(object, max_atoms);
  auto outcome = std::make_shared<Outcome>();
  {
    // Other Python threads run while the calculation does. The block ends before the error test
    // because raise creates Python exceptions and needs the GIL back.
    py::gil_scoped_release unlocked;
    *outcome = compute(source, settings);
  }
  if (!outcome->error.empty()) raise(*outcome);
  return outcome;
}

// A read-only NumPy view of the outcome's numbers, holding the outcome alive.
py::array view(py::object owner, const double* data, std::vector<py::ssize_t> shape,
               std::vector<py::ssize_t> strides) {
  // Callers give strides in numbers, while NumPy counts in bytes: a stride of 3 becomes 24.
  for (py::ssize_t& stride : strides)
    stride *= static_cast<py::ssize_t>(sizeof(double));
  // Passing an owner makes pybind11 refer to data in place; without one it would copy. The array
  // then holds a reference to the owner, so data must belong to the owner and must not be moved or
  // resized while any view exists.
  py::array array(py::dtype::of<double>(), std::move(shape), std::move(strides), data, owner);
  // pybind11 marks such an array as writable. Clearing the flag keeps Python code from changing
  // numbers that other views and the report read from the same memory.
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

// values must live inside the object passed as owner; a view of a local vector would be left
// pointing at freed memory.
py::array vector_view(py::object owner, const std::vector<double>& values) {
  return view(std::move(owner), values.data(), {static_cast<py::ssize_t>(values.size())}, {1});
}

py::array matrix_view(py::object owner, const SquareMatrix& matrix) {
  const py::ssize_t n = matrix.order;
  // Column-major layout: one step down a column is 1 number, one step along a row is n. For n = 3
  // the element at row 0, column 2 is number 6.
  return view(std::move(owner), matrix.data(), {n, n}, {1, n});
}

// Borrows the outcome from its Python object without a copy. Properties that return views take
// self as a Python object because they need it twice: here for the numbers and again as the owner
// of the array.
const Outcome& outcome_of(const py::object& self) {
  return *self.cast<const Shared&>();
}

// Raises for a refused source before any writing starts, since calculation_of is asked first and
// with the GIL held.
std::string report_of(const Outcome& outcome) {
  const Calculation& calculation = calculation_of(outcome);
  CrLfBuffer report;
  {
    // The report is written from C++ data into a local buffer, so the GIL is not needed until the
    // text is returned.
    py::gil_scoped_release unlocked;
    write_results_report(report, input_of(calculation), report_results(calculation));
  }
  // pybind11 decodes a returned std::string as UTF-8, so the Windows-1252 bytes of the report must
  // be converted first or its non-ASCII characters would fail to decode.
  return utf8_from_cp1252(report.bytes());
}

// A refused source raises ValueError here; no error record is written in its place.
std::string json_of(const Outcome& outcome) {
  std::string text;
  append_calculation_json(text, outcome.origin, calculation_of(outcome));
  return text;
}

std::string svg_of(const Outcome& outcome, const std::string& kind, std::optional<int> orbital) {
  const Calculation& calculation = calculation_of(outcome);
  const HuckelResults& results = calculation.results;
  // The level diagram needs only the results and the title, so it is drawn before picture_molecule
  // has a chance to refuse the molecule.
  if (kind == "levels") return pictures::level_diagram_svg(results, calculation.model.title);
  // The kind is checked before the molecule is prepared, so a misspelt kind is reported as such
  // and not hidden behind an error about the molecule.
  if (kind != "orbital" && kind != "orbitals" && kind != "diagram" && kind != "charges") {
    throw py::value_error("unknown picture '" + kind +
                          "' (levels, orbital, orbitals, diagram or charges)");
  }
  pictures::PictureMolecule molecule;
  try {
    molecule = picture_molecule(outcome);
  } catch (const std::exception& error) {
    // Turns any standard exception from the preparation into ValueError; a plain one would
    // otherwise reach Python as RuntimeError.
    throw py::value_error(error.what());
  }
  if (kind == "orbitals") return pictures::orbital_sheet_svg(molecule, results);
  if (kind == "diagram") return pictures::molecular_diagram_svg(molecule, results);
  if (kind == "charges") {
    return pictures::molecular_diagram_svg(molecule, results, pictures::AtomValue::kCharge);
  }
  // Only the single orbital picture uses the orbital number, and without one it shows the HOMO.
  // The range test below covers that default too. With six orbitals, 1 to 6 are accepted, 0 and 7
  // refused.
  const int k = orbital.value_or(results.Homo);
  if (k < 1 || k > results.Eigenvectors.order) {
    throw py::value_error("no orbital " + std::to_string(k) + ": the orbitals are 1 to " +
                          std::to_string(results.Eigenvectors.order));
  }
  return pictures::orbital_svg(molecule, results, k);
}

// Describes one orbital as its number, its level's number and its eigenvalue. An index outside 1
// to n gives None, which is how homo, lumo and somo report that there is no such orbital.
py::object frontier(const HuckelResults& results, int k) {
  if (k < 1 || k > results.Eigenvectors.order) return py::none();
  // The two tables count differently: Levels.entries is indexed by the orbital number itself,
  // Eigenvalues from zero. Orbital 1 is entries[1] and Eigenvalues[0].
  return py::make_tuple(k, results.Levels.entries[static_cast<std::size_t>(k)].LevelNumber,
                        results.Eigenvalues[static_cast<std::size_t>(k) - 1]);
}

// Groups the orbitals by level. The table stores how many orbitals a level has, not which ones, so
// the numbers come from a running count over consecutive orbitals.
py::list levels_of(const HuckelResults& results) {
  py::list levels;
  const LevelTable& table = results.Levels;
  // First orbital of the current level. With degeneracies 1, 2, 2, 1 it goes 1, 2, 4, 6, and the
  // levels get the orbitals (1), (2, 3), (4, 5) and (6).
  int orbital = 1;
  for (int level = 1; level <= table.LevelCount; ++level) {
    const int degeneracy = table.LevelDegeneracy[static_cast<std::size_t>(level)];
    py::list orbitals;
    for (int k = orbital; k < orbital + degeneracy && k <= results.Eigenvectors.order; ++k)
      orbitals.append(k);
    // The energy of a level is that of its first orbital, so orbital must not be advanced before
    // this line.
    levels.append(py::make_tuple(table.entries[static_cast<std::size_t>(orbital)].Energy,
                                 degeneracy, table.LevelElectrons[static_cast<std::size_t>(level)],
                                 py::tuple(orbitals)));
    orbital += degeneracy;
  }
  return levels;
}

// Each atom becomes a plain tuple without field names, so the order of the values is part of the
// interface: code that unpacks it depends on it.
py::list atoms_of(const HuckelModel& model) {
  py::list atoms;
  for (std::size_t i = 0; i < model.atoms.size(); ++i) {
    const PiAtom& atom = model.atoms[i];
    const auto text_or_none = [](const std::string& text) -> py::object {
      return text.empty() ? py::none() : py::object(py::str(text));
    };
    // Atoms are numbered from 1. The electron count is an int when it is whole, a float when it is
    // not, and None when the atom has none recorded; a structure_atom of 0 also becomes None.
    atoms.append(py::make_tuple(
        static_cast<int>(i) + 1, text_or_none(atom.element), text_or_none(atom.type), atom.h,
        whole_electrons(atom) ? py::object(py::int_(*whole_electrons(atom)))
        : atom.electrons      ? py::object(py::float_(*atom.electrons))
                              : py::none(),
        atom.structure_atom == 0 ? py::none() : py::object(py::int_(atom.structure_atom))));
  }
  return atoms;
}

py::list bonds_of(const Calculation& calculation) {
  py::list bonds;
  const std::vector<std::optional<double>>& lengths = calculation.analysis.bond_lengths;
  for (std::size_t i = 0; i < calculation.model.bonds.size(); ++i) {
    const PiBond& bond = calculation.model.bonds[i];
    // The atom numbers a and b count from 1, as BondOrder's call operator expects. The list of
    // lengths is matched to the bonds by position and may be shorter than they are; a bond past
    // its end gets None.
    bonds.append(py::make_tuple(bond.a, bond.b, bond.k,
                                calculation.results.BondOrder(bond.a, bond.b),
                                i < lengths.size() ? py::cast(lengths[i]) : py::none(),
                                py::cast(pauling_order(calculation, i))));
  }
  return bonds;
}

// None when there is no resonance analysis, and also when there is one without a count.
py::object kekule_structures_of(const Calculation& calculation) {
  const auto& resonance = calculation.analysis.resonance;
  if (!resonance || !resonance->kekule_structures) return py::none();
  const std::string digits = decimal_text(*resonance->kekule_structures);
  // Going through decimal digits gives a Python int of any size, with no limit from a C++ integer
  // type. PyLong_FromString returns a new reference, which steal takes over; borrowing it would
  // leak the number.
  return py::reinterpret_steal<py::object>(PyLong_FromString(digits.c_str(), nullptr, 10));
}

// As with the Kekulé count, a missing analysis and an analysis without a Clar structure both give
// None, so the caller need not tell them apart.
py::object clar_of(const Calculation& calculation) {
  const auto& resonance = calculation.analysis.resonance;
  if (!resonance || !resonance->clar) return py::none();
  py::dict clar;
  clar["number"] = resonance->clar->number;
  py::list sextets;
  for (const std::vector<int>& ring : resonance->clar->sextets)
    sextets.append(py::cast(ring));
  clar["sextets"] = sextets;
  py::list doubles;
  for (const auto& [a, b] : resonance->clar->doubles)
    doubles.append(py::cast(std::vector<int>{a, b}));
  clar["double_bonds"] = doubles;
  return clar;
}

py::dict localization_of(const LocalizationEnergies& energies) {
  py::dict kinds;
  kinds["electrophilic"] = py::cast(energies.electrophilic);
  kinds["radical"] = py::cast(energies.radical);
  kinds["nucleophilic"] = py::cast(energies.nucleophilic);
  return kinds;
}

py::object superdelocalizabilities_of(py::object self, const Analysis& analysis) {
  if (!analysis.superdelocalizabilities) return py::none();
  // Must stay a reference: the arrays below point into these vectors and are kept alive by self,
  // so a local copy would leave them dangling.
  const Superdelocalizabilities& s = *analysis.superdelocalizabilities;
  py::dict kinds;
  kinds["electrophilic"] = vector_view(self, s.electrophilic);
  kinds["nucleophilic"] = vector_view(self, s.nucleophilic);
  kinds["radical"] = vector_view(self, s.radical);
  return kinds;
}

// Both keys are present in the dictionary whatever was computed. A density that was not filled in
// is None, not an array of length zero.
py::dict frontier_densities_of(py::object self, const Analysis& analysis) {
  py::dict levels;
  levels["homo"] = analysis.homo_density.empty()
                       ? py::none()
                       : py::object(vector_view(self, analysis.homo_density));
  levels["lumo"] = analysis.lumo_density.empty()
                       ? py::none()
                       : py::object(vector_view(self, analysis.lumo_density));
  return levels;
}

py::dict aromaticity_of(const Analysis& analysis) {
  py::dict values;
  values["tre"] = py::cast(analysis.tre);
  values["percent_tre"] = py::cast(analysis.percent_tre);
  values["repe"] = py::cast(analysis.repe);
  return values;
}

py::object omega_of(const std::optional<OmegaResult>& omega) {
  if (!omega) return py::none();
  py::dict values;
  values["w"] = omega->w;
  values["iterations"] = omega->iterations;
  values["h"] = py::cast(omega->h);
  return values;
}

/// A calc_many run: its threads, and the chunks given to them.
class Batch {
 public:
  Batch(const Parameters& parameters, std::optional<int> electrons, long long threads,
        long long max_atoms, const Changes& changes)
      : max_atoms_(max_atoms) {
    // Tested before the cast to unsigned below, where -1 would turn into a huge count.
    if (threads < 1)
      throw py::value_error("bad value '" + std::to_string(threads) + "' for processes");
    if (std::string refusal =
            thread_count_refusal(static_cast<unsigned long long>(threads), "processes");
        !refusal.empty()) {
      throw py::value_error(refusal);
    }
    // Created last, so that a bad thread count or bad settings raise before the runner exists.
    runner_ = std::make_unique<Runner>(settings_of(parameters, electrons, max_atoms, changes),
                                       static_cast<unsigned>(threads));
  }

  /// Reads the sources (with the GIL) and queues them; returns the chunk to wait for.
  std::shared_ptr<Chunk> submit(const py::list& objects) {
    // close leaves the runner empty, so a late submit gets a clear error instead of a null
    // pointer.
    if (!runner_) throw py::value_error("the run is closed");
    std::vector<Source> sources;
    sources.reserve(objects.size());
    // The whole list is read before anything is queued. If reading an object raises, nothing from
    // this list reaches the threads.
    for (py::handle object : objects)
      sources.push_back(source_of(object, max_atoms_));
    // Shared between the runner, which fills it, and the Python caller, who waits on it with take.
    auto chunk = std::make_shared<Chunk>(std::move(sources));
    runner_->submit(chunk);
    return chunk;
  }

  /// Stops the threads once their current sources are done: after it, no thread reads a Python
  /// object given to the run.
  void close() {
    // Waiting for the threads may take as long as a calculation, so the rest of Python goes on
    // meanwhile. A second close finds the pointer already empty and does nothing.
    py::gil_scoped_release unlocked;
    runner_.reset();
  }

 private:
  // Kept after construction because submit needs it too: source_of refuses an oversized matrix
  // before it is copied.
  long long max_atoms_;
  // Empty once the run is closed; submit tests for that.
  std::unique_ptr<Runner> runner_;
};

// Waits for the chunk a slice at a time, taking the GIL between slices to let a signal's
// handler run: Ctrl+C raises KeyboardInterrupt at once, not once the whole chunk is done.
std::vector<Shared> take(Chunk& chunk) {
  // The longest wait between two looks for signals, and so about the delay before Ctrl+C is
  // noticed. Shorter slices would take the GIL more often.
  constexpr std::chrono::milliseconds kSlice{50};
  for (;;) {
    bool done = false;
    {
      py::gil_scoped_release unlocked;
      done = chunk.wait_for(kSlice);
    }
    if (done) break;
    // Runs pending signal handlers, which needs the GIL, so it stands outside the block above. A
    // nonzero result means a handler raised, and that exception is passed on as it is.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  // Reached only when the chunk is done. The results are C++ objects, so they can be collected
  // without the GIL; it is taken again before pybind11 turns them into a Python list.
  py::gil_scoped_release unlocked;
  return chunk.take();
}

}  // namespace
}  // namespace tavolen::python

// The name must match the file name of the extension module, because Python looks up the
// initialisation function by it.
PYBIND11_MODULE(_core, module) {
  using namespace tavolen;
  using namespace tavolen::python;
  module.doc() = "The compiled core of tavolen; use the tavolen package's functions.";
  module.attr("__version__") = TAVOLEN_VERSION;

  py::class_<Parameters>(module, "Parameters")
      .def(py::init([](const std::string& argument, bool named) {
             Parameters parameters = load_parameters(argument);
             // Set after loading, since load_parameters leaves it true for any set.
             parameters.named = named;
             return parameters;
           }),
           py::arg("argument"), py::arg("named") = true)
      .def_property_readonly("name", [](const Parameters& p) { return p.set.name; });

  // None of the three arguments has a default, so the Python side must pass each one, with None
  // for a charge or omega it does not want to set.
  py::class_<Changes>(module, "Changes")
      .def(py::init([](std::optional<int> charge, std::vector<std::pair<int, int>> twists,
                       std::optional<double> omega) {
             return Changes{charge, std::move(twists), omega};
           }),
           py::arg("charge"), py::arg("twists"), py::arg("omega"));

  module.def("calc", &calc, py::arg("source"), py::arg("params"), py::arg("electrons"),
             py::arg("max_atoms"), py::arg("changes"));
  module.def("max_threads", &max_thread_count);
  // The results catalogue as JSON text: the package reads each result's key from it.
  module.def("results_catalogue", &catalogue_json);
  module.def(
      "sparse_calc",
      [](const std::string& text, std::optional<int> electrons, int frontier,
         std::optional<int> dos_moments, std::optional<int> dos_vectors,
         std::optional<double> dos_tolerance, bool coefficients, const Changes& changes) {
        return sparse_calc(text, electrons, frontier, {dos_moments, dos_vectors, dos_tolerance},
                           coefficients, {changes.charge, changes.twists, changes.omega});
      },
      py::arg("matrix_market"), py::arg("electrons"), py::arg("frontier"), py::arg("dos_moments"),
      py::arg("dos_vectors"), py::arg("dos_tolerance"), py::arg("coefficients"),
      py::arg("changes"));
  module.attr("DEFAULT_MAX_ATOMS") = kDefaultMaxAtoms;
  module.def("catalogue_json", &catalogue_json);

  // The holder must be shared_ptr, as Batch.submit returns one and the runner keeps its own. The
  // class has no methods here: Python can only pass a chunk on to take.
  py::class_<Chunk, std::shared_ptr<Chunk>>(module, "Chunk");
  py::class_<Batch>(module, "Batch")
      .def(py::init<const Parameters&, std::optional<int>, long long, long long, const Changes&>(),
           py::arg("params"), py::arg("electrons"), py::arg("threads"), py::arg("max_atoms"),
           py::arg("changes"))
      .def("submit", &Batch::submit, py::arg("sources"))
      .def("close", &Batch::close);
  // The lambda receives the shared pointer, so the chunk stays alive through a wait during which
  // the GIL is released.
  module.def(
      "take", [](const std::shared_ptr<Chunk>& chunk) { return take(*chunk); }, py::arg("chunk"));

  // Results are properties, fetched when asked for, and most of them raise ValueError for a
  // refused source. The holder is the same shared pointer that calc and take return. Registering
  // the class after them works because pybind11 looks up the type when a call returns.
  py::class_<Outcome, Shared>(module, "Outcome")
      .def_property_readonly("error",
                             [](const Outcome& o) -> py::object {
                               return o.error.empty() ? py::none() : py::object(py::str(o.error));
                             })
      .def_property_readonly("source", [](const Outcome& o) { return o.origin.source; })
      .def_property_readonly("name", [](const Outcome& o) { return o.origin.name; })
      // A refused source keeps its title readable, as its name is: a table of results needs
      // one for every row.
      .def_property_readonly("title",
                             [](const Outcome& o) {
                               return o.calculation ? o.calculation->model.title : o.origin.name;
                             })
      .def_property_readonly("params",
                             [](const Outcome& o) -> py::object {
                               const std::string& name = calculation_of(o).model.params;
                               return name.empty() ? py::none() : py::object(py::str(name));
                             })
      .def_property_readonly("pi_electrons",
                             [](const Outcome& o) { return calculation_of(o).model.electrons; })
      .def_property_readonly("order",
                             [](const Outcome& o) { return calculation_of(o).model.matrix.order; })
      .def_property_readonly("x",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               return vector_view(self, calculation_of(o).results.Eigenvalues);
                             })
      .def_property_readonly("occupations",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               // Called only for its exception. The occupations are stored in the
                               // outcome itself, so without this line a refused source would not
                               // raise here as it does for the other arrays.
                               calculation_of(o);
                               return vector_view(self, o.occupations);
                             })
      .def_property_readonly("coefficients",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               return matrix_view(self, calculation_of(o).results.Eigenvectors);
                             })
      .def_property_readonly("densities",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               const SquareMatrix& p = calculation_of(o).results.BondOrder;
                               // The diagonal of the bond order matrix as a vector, without a
                               // copy: a step of order + 1 goes one down and one across. For order
                               // 3 it reads the numbers 0, 4 and 8.
                               return view(self, p.data(), {p.order}, {p.order + 1});
                             })
      .def_property_readonly("bond_orders",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               return matrix_view(self, calculation_of(o).results.BondOrder);
                             })
      .def_property_readonly("free_valences",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               return vector_view(self, calculation_of(o).results.FreeValence);
                             })
      .def_property_readonly("self_polarizabilities",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               return vector_view(self,
                                                  calculation_of(o).results.SelfPolarizability);
                             })
      .def_property_readonly("atom_atom_polarizabilities",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               return matrix_view(self,
                                                  calculation_of(o).atom_atom_polarizabilities);
                             })
      .def_property_readonly("matrix",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               return matrix_view(self, calculation_of(o).model.matrix);
                             })
      .def_property_readonly("levels",
                             [](const Outcome& o) { return levels_of(calculation_of(o).results); })
      .def_property_readonly("homo",
                             [](const Outcome& o) {
                               const HuckelResults& r = calculation_of(o).results;
                               return frontier(r, r.Homo);
                             })
      .def_property_readonly("lumo",
                             [](const Outcome& o) {
                               const HuckelResults& r = calculation_of(o).results;
                               return frontier(r, r.Lumo);
                             })
      .def_property_readonly(
          "pi_energy_beta", [](const Outcome& o) { return calculation_of(o).results.PiEnergyBeta; })
      .def_property_readonly(
          "performance_index",
          [](const Outcome& o) { return calculation_of(o).results.PerformanceIndex; })
      .def_property_readonly(
          "delocalization_energy",
          [](const Outcome& o) { return calculation_of(o).delocalization_energy; })
      .def_property_readonly("delocalization_reference",
                             [](const Outcome& o) -> py::object {
                               // The text names what the energy is measured against, so it is None
                               // whenever there is no energy.
                               if (!calculation_of(o).delocalization_energy) return py::none();
                               return py::str(kDelocalizationReference);
                             })
      .def_property_readonly(
          "kekule_structures",
          [](const Outcome& o) { return kekule_structures_of(calculation_of(o)); })
      .def_property_readonly("clar", [](const Outcome& o) { return clar_of(calculation_of(o)); })
      .def_property_readonly("atoms",
                             [](const Outcome& o) { return atoms_of(calculation_of(o).model); })
      .def_property_readonly("bonds", [](const Outcome& o) { return bonds_of(calculation_of(o)); })
      .def_property_readonly("somo",
                             [](const Outcome& o) {
                               const Calculation& c = calculation_of(o);
                               // The index comes from the analysis; one outside the orbital range
                               // gives None, as for homo and lumo.
                               return frontier(c.results, c.analysis.somo);
                             })
      .def_property_readonly("localization_energies",
                             [](const Outcome& o) -> py::object {
                               const Analysis& a = calculation_of(o).analysis;
                               if (!a.localization) return py::none();
                               return localization_of(*a.localization);
                             })
      .def_property_readonly("superdelocalizabilities",
                             [](py::object self) {
                               return superdelocalizabilities_of(
                                   self, calculation_of(outcome_of(self)).analysis);
                             })
      .def_property_readonly("spin_densities",
                             [](py::object self) {
                               const Outcome& o = outcome_of(self);
                               // There is no None case here: if the vector is empty, the result is
                               // an array of length zero.
                               return vector_view(self, calculation_of(o).analysis.spin_densities);
                             })
      .def_property_readonly("frontier_densities",
                             [](py::object self) {
                               return frontier_densities_of(
                                   self, calculation_of(outcome_of(self)).analysis);
                             })
      .def_property_readonly(
          "aromaticity",
          [](const Outcome& o) { return aromaticity_of(calculation_of(o).analysis); })
      .def_property_readonly(
          "matching_polynomial",
          [](const Outcome& o) { return calculation_of(o).analysis.matching_polynomial; })
      .def_property_readonly(
          "characteristic_polynomial",
          [](const Outcome& o) { return calculation_of(o).analysis.characteristic_polynomial; })
      .def_property_readonly("omega",
                             [](const Outcome& o) { return omega_of(calculation_of(o).omega); })
      .def_property_readonly("warnings",
                             [](const Outcome& o) {
                               std::vector<std::string> warnings;
                               // Does not raise for a refused source, unlike the results: it gives
                               // an empty list, so warnings can be collected over a whole run
                               // without a test for each outcome.
                               if (o.calculation)
                                 for (const Message& warning : o.calculation->model.warnings)
                                   warnings.push_back(warning.english());
                               return warnings;
                             })
      .def("report", &report_of)
      .def("to_json", &json_of)
      .def("svg", &svg_of, py::arg("kind"), py::arg("orbital"));
}
