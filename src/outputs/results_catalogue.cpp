// The results catalogue: every quantity a calculation gives, declared once. A new result is its
// computation and one row below (and its description's translation in po/); the JSON document,
// its schema's test, the tables, the summary and the pages all walk this table.
#include "outputs/results_catalogue.h"

#include <algorithm>
#include <string>

#include "compute/sparse_calculation.h"
#include "outputs/json_parts.h"
#include "textio/json_writer.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

using Numbers = std::optional<ResultNumbers>;

// A list of one value, which may itself be empty. That differs from returning std::nullopt, which
// says the whole column is missing: write_numeric_row() looks inside the lists for values, and
// write_column() writes null in either case for a row that is not per atom.
Numbers one(std::optional<double> value) {
  return ResultNumbers{value};
}

// An empty vector gives an empty list, not a missing one, so a per-atom row writes an empty array
// for it. Use of_vector_or_none() where an empty vector means that the quantity was not
// calculated.
Numbers of_vector(const std::vector<double>& values) {
  return ResultNumbers(values.begin(), values.end());
}

// Takes an empty vector to mean "not calculated": the JSON then has null instead of an empty
// array, and atom_columns() leaves the column out.
Numbers of_vector_or_none(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  return of_vector(values);
}

// Needs view.dense to be set. Callers are either rows of the dense path alone or functions that
// have already returned for a sparse view.
const HuckelResults& results_of(const ResultView& view) {
  return view.dense->results;
}

// Orbitals are numbered from 1 while Eigenvalues starts at 0, so orbital 3 reads Eigenvalues[2]. A
// number outside 1 to the count, such as 0, gives nothing; callers rely on this as their test that
// the orbital exists.
std::optional<double> orbital_x(const HuckelResults& results, int orbital) {
  if (orbital < 1 || orbital > static_cast<int>(results.Eigenvalues.size())) return std::nullopt;
  return results.Eigenvalues[static_cast<std::size_t>(orbital) - 1];
}

// orbital, level, x of a dense frontier orbital; nothing when there is none.
Numbers dense_frontier(const HuckelResults& results, int orbital, std::size_t column) {
  // This lookup is also the range check for the level below: without it, an orbital number that
  // stands for no orbital would index outside the entries.
  const std::optional<double> x = orbital_x(results, orbital);
  if (!x) return std::nullopt;
  switch (column) {
    case 0:
      return one(orbital);
    case 1:
      // Levels.entries is indexed by the orbital number itself, without the 1 that orbital_x()
      // takes off for Eigenvalues.
      return one(results.Levels.entries[static_cast<std::size_t>(orbital)].LevelNumber);
    default:
      return one(x);
  }
}

// The sparse window numbers its orbitals as the whole spectrum does, but not its levels.
Numbers sparse_frontier(std::int64_t orbital, double x, std::size_t column) {
  switch (column) {
    case 0:
      return one(static_cast<double>(orbital));
    case 1:
      // The empty value keeps "level" in the JSON object as null, beside the orbital and x that
      // are known, so the object has the same keys on both paths.
      return one(std::nullopt);
    default:
      return one(x);
  }
}

// The sparse view is tested first because results_of() may be called only for a dense one. Columns
// are numbered as in of_frontier: 0 the orbital, 1 its level, 2 its x. On the dense path a missing
// HOMO leaves all three missing, and the row's null_when_absent turns them into one null.
Numbers homo_numbers(const ResultView& view, std::size_t column) {
  if (view.sparse != nullptr)
    return sparse_frontier(view.sparse->window.homo, view.sparse->window.homo_x, column);
  return dense_frontier(results_of(view), results_of(view).Homo, column);
}

// Works as homo_numbers() does, with the same column numbers. When every orbital is occupied and
// Lumo lies past the last one, orbital_x() finds nothing and the whole row becomes null.
Numbers lumo_numbers(const ResultView& view, std::size_t column) {
  if (view.sparse != nullptr)
    return sparse_frontier(view.sparse->window.lumo, view.sparse->window.lumo_x, column);
  return dense_frontier(results_of(view), results_of(view).Lumo, column);
}

// Both x are in units of beta and descend from the most bonding orbital, so HOMO less LUMO is not
// negative for orbitals in that order. Ethylene has x = 1 and x = -1, a gap of 2.
Numbers gap_numbers(const ResultView& view, std::size_t) {
  if (view.sparse != nullptr) return one(view.sparse->window.homo_x - view.sparse->window.lumo_x);
  const HuckelResults& results = results_of(view);
  const std::optional<double> homo = orbital_x(results, results.Homo);
  const std::optional<double> lumo = orbital_x(results, results.Lumo);
  // Either orbital missing leaves no gap: one empty value, written as null, rather than a
  // difference from a made-up zero.
  return one(homo && lumo ? std::optional(*homo - *lumo) : std::nullopt);
}

// The count is the order of the matrix, one row for each pi atom; the sparse path keeps the same
// number in its window.
Numbers atom_count_numbers(const ResultView& view, std::size_t) {
  if (view.sparse != nullptr) return one(static_cast<double>(view.sparse->window.order));
  return one(view.dense->model.matrix.order);
}

// The dense path takes the electrons from the model and the sparse path from its window.
// pi_energy_numbers() uses the same dense count for its alpha part.
Numbers electron_numbers(const ResultView& view, std::size_t) {
  if (view.sparse != nullptr) return one(static_cast<double>(view.sparse->window.electrons));
  return one(view.dense->model.electrons);
}

// An orbital's energy is α + xβ, so each electron adds exactly one α and the alpha part is the
// number of electrons. For butadiene, with 4 electrons, E = 4α + 4.472β: column 0 gives 4 and
// column 1 gives 4.472.
Numbers pi_energy_numbers(const ResultView& view, std::size_t column) {
  if (column == 0) return one(view.dense->model.electrons);
  return one(results_of(view).PiEnergyBeta);
}

// The densities are the diagonal of the bond order matrix, whose indices run from 1 to its order.
// Reading them there keeps them equal to the diagonal that the "bond_orders" row writes.
Numbers density_numbers(const ResultView& view, std::size_t) {
  const SquareMatrix& orders = results_of(view).BondOrder;
  ResultNumbers densities;
  densities.reserve(static_cast<std::size_t>(orders.order));
  for (int i = 1; i <= orders.order; ++i)
    densities.emplace_back(orders(i, i));
  return densities;
}

// The column index picks from `kinds`, so its order must be that of the columns of
// "localization_energies": electrophilic, radical, nucleophilic. Changing one without the other
// would put values under the wrong key. With no localization at all, each column is missing and
// the row is written as null.
Numbers localization_numbers(const ResultView& view, std::size_t column) {
  const auto& localization = view.dense->analysis.localization;
  if (!localization) return std::nullopt;
  const std::vector<std::optional<double>>* kinds[] = {
      &localization->electrophilic, &localization->radical, &localization->nucleophilic};
  return *kinds[column];
}

// The order here is electrophilic, nucleophilic, radical, as in the columns of
// "superdelocalizabilities"; it is not the order of the localization energies above. The three
// vectors come together or not at all, since they sit behind one optional.
Numbers superdelocalizability_numbers(const ResultView& view, std::size_t column) {
  const auto& values = view.dense->analysis.superdelocalizabilities;
  if (!values) return std::nullopt;
  const std::vector<double>* kinds[] = {&values->electrophilic, &values->nucleophilic,
                                        &values->radical};
  return of_vector(*kinds[column]);
}

// Column 0 is the HOMO's and column 1 the LUMO's. Each is judged alone, so one may be null beside
// the other; as the row does not set null_when_absent, both missing still give an object with two
// null members.
Numbers frontier_density_numbers(const ResultView& view, std::size_t column) {
  const Analysis& analysis = view.dense->analysis;
  return of_vector_or_none(column == 0 ? analysis.homo_density : analysis.lumo_density);
}

// The order of `indices` must match the row's columns: tre, percent_tre, repe. Each index may be
// missing by itself, and is then null under its own key while the others keep their numbers.
Numbers aromaticity_numbers(const ResultView& view, std::size_t column) {
  const Analysis& analysis = view.dense->analysis;
  const std::optional<double>* indices[] = {&analysis.tre, &analysis.percent_tre, &analysis.repe};
  return one(*indices[column]);
}

// Reads view.sparse without a test, which holds because "pi_energy_estimate" is a row of the
// sparse path alone. Without an energy both the value and its error bound are missing, and the row
// becomes a single null.
Numbers estimate_numbers(const ResultView& view, std::size_t column) {
  const auto& energy = view.sparse->energy;
  if (!energy) return std::nullopt;
  return one(column == 0 ? energy->value : energy->error);
}

void write_title(JsonWriter& json, const ResultView& view) {
  json.value(view.dense != nullptr ? view.dense->model.title : view.sparse->input.title);
}

void write_params(JsonWriter& json, const ResultView& view) {
  const std::string& params =
      view.dense != nullptr ? view.dense->model.params : view.sparse->input.params;
  // An empty name means that no parameter set was used, and is written as null so that a reader
  // need not treat "" as a name.
  params.empty() ? json.null() : json.value(params);
}

// The properties are dereferenced without a test, so the row's `present` function must have said
// yes first. merged_items() comes before the writing because a JSON object should not repeat a
// name, while the data items of a record may.
void write_properties(JsonWriter& json, const ResultView& view) {
  json.begin_object();
  for (const auto& [name, value] : merged_items(*view.origin.properties)) {
    json.text_key(name);
    json.value(value);
  }
  json.end_object();
}

void write_orbitals(JsonWriter& json, const ResultView& view) {
  view.dense != nullptr ? write_dense_orbitals(json, *view.dense)
                        : write_sparse_orbitals(json, *view.sparse);
}

void write_levels(JsonWriter& json, const ResultView& view) {
  view.dense != nullptr ? write_dense_levels(json, *view.dense)
                        : write_sparse_levels(json, *view.sparse);
}

// Whether there is such an orbital is judged by its number alone: a somo outside the range of
// orbitals, such as 0, finds no x and gives null. The entries are read only after that test, and
// are indexed by the orbital number itself.
void write_somo(JsonWriter& json, const ResultView& view) {
  const HuckelResults& results = results_of(view);
  const int somo = view.dense->analysis.somo;
  const std::optional<double> x = orbital_x(results, somo);
  if (!x) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("orbital");
  json.value(somo);
  json.key("level");
  json.value(results.Levels.entries[static_cast<std::size_t>(somo)].LevelNumber);
  json.key("x");
  json.value(*x);
  json.end_object();
}

// Shared by the matching and the characteristic polynomial. A polynomial that was not calculated
// is null, which keeps it apart from an array of coefficients.
void write_polynomial(JsonWriter& json, const std::optional<std::vector<double>>& polynomial) {
  if (!polynomial) {
    json.null();
    return;
  }
  json.values(polynomial->data(), polynomial->size());
}

// Dereferences the omega result unchecked: the row's `present` function leaves the key out of the
// document when there is none, so this writer must not be reached without it.
void write_omega(JsonWriter& json, const ResultView& view) {
  const OmegaResult& omega = *view.dense->omega;
  json.begin_object();
  json.key("w");
  json.value(omega.w);
  json.key("iterations");
  json.value(omega.iterations);
  json.key("h");
  json.values(omega.h.data(), omega.h.size());
  json.end_object();
}

// Tied to the energy itself, so the reference and "delocalization_energy" are null in the same
// cases and a reader never finds a reference for a number that is absent.
void write_delocalization_reference(JsonWriter& json, const ResultView& view) {
  view.dense->delocalization_energy ? json.value(kDelocalizationReference) : json.null();
}

// The pointer refers into the calculation behind the view and is valid only as long as that is.
// Null means that there is no resonance result, which callers test before looking at its optional
// parts.
const ResonanceTheory* resonance_of(const ResultView& view) {
  const auto& resonance = view.dense->analysis.resonance;
  return resonance ? &*resonance : nullptr;
}

// Every digit of the count, however many: a JSON integer need not fit a double.
void write_kekule_structures(JsonWriter& json, const ResultView& view) {
  const ResonanceTheory* resonance = resonance_of(view);
  // Two things may be missing: the whole resonance result, or just the count inside it. Both are
  // written as null; a count of zero is a result and is written as a number.
  if (resonance == nullptr || !resonance->kekule_structures) {
    json.null();
    return;
  }
  // A double holds every whole number only up to 2^53 = 9007199254740992; a larger count could
  // lose its last digits on the way through one, so it is turned into decimal text instead.
  json.raw_values(decimal_text(*resonance->kekule_structures));
}

// Writes an array of arrays: the lists {1, 2, 3} and {7, 8} become [[1,2,3],[7,8]]. Lists without
// members stay as empty arrays, so their places are kept.
void write_atom_lists(JsonWriter& json, const std::vector<std::vector<int>>& lists) {
  json.begin_array();
  for (const std::vector<int>& atoms : lists) {
    json.begin_array();
    for (const int atom : atoms)
      json.value(atom);
    json.end_array();
  }
  json.end_array();
}

// As with the count of Kekulé structures, either the whole resonance result or only its Clar part
// may be missing; null stands for both. The object is begun only after that test, so null is never
// written inside a half-open object.
void write_clar(JsonWriter& json, const ResultView& view) {
  const ResonanceTheory* resonance = resonance_of(view);
  if (resonance == nullptr || !resonance->clar) {
    json.null();
    return;
  }
  const ClarStructure& clar = *resonance->clar;
  json.begin_object();
  json.key("number");
  json.value(clar.number);
  json.key("sextets");
  write_atom_lists(json, clar.sextets);
  json.key("double_bonds");
  // The double bonds are pairs, the sextets are lists of atoms. Copying each pair into a list of
  // two lets write_atom_lists() write both: the bond (3, 4) becomes [3,4].
  std::vector<std::vector<int>> doubles;
  for (const auto& [a, b] : clar.doubles)
    doubles.push_back({a, b});
  write_atom_lists(json, doubles);
  json.end_object();
}

void write_warnings(JsonWriter& json, const ResultView& view) {
  const std::vector<Message>& warnings =
      view.dense != nullptr ? view.dense->model.warnings : view.sparse->input.warnings;
  json.begin_array();
  // The English text is written whatever language the program speaks, so the document does not
  // change with the locale. No warnings give an empty array, not null.
  for (const Message& warning : warnings)
    json.value(warning.english());
  json.end_array();
}

// Builds the table that every output walks. The order of the rows is the order of the document's
// keys and of the tables' columns, so moving a row changes the outputs. A row needs either `json`,
// which writes its value itself, or `numbers` with `columns`; only rows with `numbers` reach the
// tables. Functions that read view.dense or view.sparse unchecked depend on `paths` being right,
// so widening a row's paths means changing its functions too.
std::vector<ResultRow> make_catalogue() {
  using enum ResultScope;
  // The columns shared by "homo" and "lumo", in the order the frontier functions switch on. Only x
  // has a name for the table, so table_columns() passes over the orbital's number and its level.
  const auto of_frontier = [](std::string_view table, std::string_view sd) {
    return std::vector<ResultColumn>{
        {"orbital", "orbital", "", ""}, {"level", "level", "", ""}, {"x", "x", table, sd}};
  };
  std::vector<ResultRow> rows = {
      {.key = "title",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the molecule's title: a classic file's title line, a "
                                   "structure's name"),
       .paths = kBothPaths,
       .json = write_title},
      {.key = "source",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("where the molecule was read: FILE:LINE, FILE or --smiles"),
       .paths = kBothPaths,
       .json = [](JsonWriter& json, const ResultView& view) { json.value(view.origin.source); }},
      {.key = "name",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the molecule's name in its file, or the SMILES itself"),
       .paths = kBothPaths,
       .json = [](JsonWriter& json, const ResultView& view) { json.value(view.origin.name); }},
      {.key = "record",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the molecule's number in a file of several, from 1"),
       .paths = kBothPaths,
       .json =
           [](JsonWriter& json, const ResultView& view) {
             // The record number is a std::size_t and the writer is given an int, so it is capped
             // before the cast: record 3000000000 is written as 2147483647 instead of wrapping to
             // a negative number.
             json.value(static_cast<int>(std::min<std::size_t>(view.origin.record, INT32_MAX)));
           },
       .present = [](const ResultView& view) { return view.origin.record > 0; }},
      {.key = "properties",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("an SD record's data items, each name once, its values on "
                                   "lines of their own"),
       .paths = kBothPaths,
       .json = write_properties,
       .present = [](const ResultView& view) { return view.origin.properties.has_value(); }},
      {.key = "params",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the parameter set's name; null for a classic input file or "
                                   "a matrix"),
       .paths = kBothPaths,
       .json = write_params},
      {.key = "method",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the calculation that gave the results: sparse"),
       .paths = kSparsePath,
       .json = [](JsonWriter& json, const ResultView&) { json.value("sparse"); }},
      {.key = "atom_count",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the number of pi atoms"),
       .paths = kBothPaths,
       .columns = {{"", "N", "pi_atoms", "TAVOLEN_PI_ATOMS"}},
       .numbers = atom_count_numbers},
      {.key = "bond_count",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the number of bonds between pi atoms"),
       .paths = kSparsePath,
       .columns = {{"", "bonds", "", ""}},
       .numbers = [](const ResultView& view,
                     std::size_t) { return one(static_cast<double>(view.sparse->bonds)); }},
      {.key = "atoms",
       .scope = kAtom,
       .unit = "",
       .description = translatable("the pi atoms in matrix order: element, type, h, electrons "
                                   "and the structure's atom"),
       .paths = kDensePath,
       .json = [](JsonWriter& json,
                  const ResultView& view) { write_dense_atoms(json, *view.dense); }},
      {.key = "bonds",
       .scope = kBond,
       .unit = "",
       .description = translatable("the bonds: their atoms, k, pi bond order, Coulson length "
                                   "in angstrom and Pauling bond order"),
       .paths = kDensePath,
       .json = [](JsonWriter& json,
                  const ResultView& view) { write_dense_bonds(json, *view.dense); }},
      {.key = "pi_electrons",
       .scope = kMolecule,
       .unit = "electrons",
       .description = translatable("the pi electrons placed"),
       .paths = kBothPaths,
       .columns = {{"", "electrons", "pi_electrons", "TAVOLEN_PI_ELECTRONS"}},
       .numbers = electron_numbers},
      {.key = "matrix",
       .scope = kMatrix,
       .unit = "beta",
       .description = translatable("the Hückel matrix: h on the diagonal, k off it"),
       .paths = kDensePath,
       .json = [](JsonWriter& json,
                  const ResultView& view) { write_square_matrix(json, view.dense->model.matrix); }},
      {.key = "orbitals",
       .scope = kOrbital,
       .unit = "beta",
       .description = translatable("the orbitals, x descending: x, occupation and coefficients"),
       .paths = kBothPaths,
       .json = write_orbitals},
      {.key = "levels",
       .scope = kLevel,
       .unit = "beta",
       .description = translatable("the energy levels: x, degeneracy, electrons and their "
                                   "orbitals"),
       .paths = kBothPaths,
       .json = write_levels},
      {.key = "homo",
       .scope = kOrbital,
       .unit = "beta",
       .description = translatable("the highest occupied orbital: its number, its level (null on "
                                   "the sparse path) and x"),
       .paths = kBothPaths,
       .columns = of_frontier("homo_x", "TAVOLEN_HOMO_X"),
       .numbers = homo_numbers,
       .null_when_absent = true},
      {.key = "lumo",
       .scope = kOrbital,
       .unit = "beta",
       .description = translatable("the lowest empty orbital: its number, its level (null on the "
                                   "sparse path) and x"),
       .paths = kBothPaths,
       .columns = of_frontier("lumo_x", "TAVOLEN_LUMO_X"),
       .numbers = lumo_numbers,
       .null_when_absent = true},
      {.key = "somo",
       .scope = kOrbital,
       .unit = "beta",
       .description = translatable("the first orbital of the highest partly filled level; null "
                                   "for a closed shell"),
       .paths = kDensePath,
       .json = write_somo},
      {.key = "homo_lumo_gap",
       .scope = kMolecule,
       .unit = "beta",
       .description = translatable("x of the HOMO less x of the LUMO"),
       .paths = kBothPaths,
       .columns = {{"", "gap", "homo_lumo_gap", "TAVOLEN_GAP"}},
       .numbers = gap_numbers},
      {.key = "pi_energy",
       .scope = kMolecule,
       .unit = "beta",
       .description = translatable("the total pi energy, E = alpha α + beta β"),
       .paths = kDensePath,
       .columns = {{"alpha", "α", "pi_energy_alpha", "TAVOLEN_EPI_ALPHA"},
                   {"beta", "β", "pi_energy_beta", "TAVOLEN_EPI_BETA"}},
       .numbers = pi_energy_numbers},
      {.key = "delocalization_energy",
       .scope = kMolecule,
       .unit = "beta",
       .description = translatable("E_pi less the localized reference named by "
                                   "delocalization_reference; null with the reason in warnings"),
       .paths = kDensePath,
       .columns = {{"", "DE", "delocalization_energy", "TAVOLEN_DELOCALIZATION_ENERGY"}},
       .numbers = [](const ResultView& view,
                     std::size_t) { return one(view.dense->delocalization_energy); }},
      {.key = "delocalization_reference",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("what the delocalization energy is measured against: isolated "
                                   "double bonds, each lone pair and cationic, anionic or radical "
                                   "centre at its own alpha; null when it is null"),
       .paths = kDensePath,
       .json = write_delocalization_reference},
      {.key = "densities",
       .scope = kAtom,
       .unit = "electrons",
       .description = translatable("the pi-electron density q of each atom"),
       .paths = kDensePath,
       .columns = {{"", "q", "", "TAVOLEN_DENSITIES"}},
       .numbers = density_numbers},
      {.key = "charges",
       .scope = kAtom,
       .unit = "electrons",
       .description = translatable("the net pi charge of each atom, its core's electrons less q; "
                                   "null for a matrix without atom types"),
       .paths = kDensePath,
       .columns = {{"", "charge", "", ""}},
       .numbers = [](const ResultView& view,
                     std::size_t) { return of_vector_or_none(view.dense->analysis.charges); }},
      {.key = "bond_orders",
       .scope = kMatrix,
       .unit = "",
       .description = translatable("the pi bond orders p of every pair of atoms, the densities "
                                   "on the diagonal"),
       .paths = kDensePath,
       .json =
           [](JsonWriter& json, const ResultView& view) {
             // The whole matrix goes out, both halves and the diagonal; the "densities" row
             // repeats that diagonal as a plain list.
             write_square_matrix(json, results_of(view).BondOrder);
           }},
      {.key = "free_valences",
       .scope = kAtom,
       .unit = "",
       .description = translatable("the free valence F of each atom"),
       .paths = kDensePath,
       .columns = {{"", "F", "", ""}},
       .numbers = [](const ResultView& view,
                     std::size_t) { return of_vector(results_of(view).FreeValence); }},
      {.key = "self_polarizabilities",
       .scope = kAtom,
       .unit = "1/beta",
       .description = translatable("the atom self-polarizabilities, the classic report's sign "
                                   "(never above zero)"),
       .paths = kDensePath,
       .columns = {{"", "π", "", ""}},
       .numbers = [](const ResultView& view,
                     std::size_t) { return of_vector(results_of(view).SelfPolarizability); }},
      {.key = "atom_atom_polarizabilities",
       .scope = kMatrix,
       .unit = "1/beta",
       .description = translatable("the atom-atom polarizabilities, the self-polarizabilities' "
                                   "sign; null past 300 pi atoms unless --polarizabilities"),
       .paths = kDensePath,
       .json =
           [](JsonWriter& json, const ResultView& view) {
             // An order of 0 is the sign that this matrix was not calculated; it is written as
             // null, not as an empty matrix.
             const SquareMatrix& matrix = view.dense->atom_atom_polarizabilities;
             matrix.order > 0 ? write_square_matrix(json, matrix) : json.null();
           }},
      {.key = "performance_index",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the eigen-decomposition's largest scaled residual; below 1 "
                                   "as exact as the arithmetic allows"),
       .paths = kDensePath,
       .columns = {{"", "performance", "", ""}},
       .numbers = [](const ResultView& view,
                     std::size_t) { return one(results_of(view).PerformanceIndex); }},
      {.key = "localization_energies",
       .scope = kAtom,
       .unit = "beta",
       .description = translatable("Wheland's localization energies for electrophilic, radical "
                                   "and nucleophilic attack; null past 150 pi atoms"),
       .paths = kDensePath,
       .columns = {{"electrophilic", "L+", "", ""},
                   {"radical", "L·", "", ""},
                   {"nucleophilic", "L-", "", ""}},
       .numbers = localization_numbers,
       .null_when_absent = true},
      {.key = "superdelocalizabilities",
       .scope = kAtom,
       .unit = "1/beta",
       .description = translatable("Fukui's superdelocalizabilities; null (with a warning) when "
                                   "a nonbonding orbital enters"),
       .paths = kDensePath,
       .columns = {{"electrophilic", "S_E", "", ""},
                   {"nucleophilic", "S_N", "", ""},
                   {"radical", "S_R", "", ""}},
       .numbers = superdelocalizability_numbers,
       .null_when_absent = true},
      {.key = "spin_densities",
       .scope = kAtom,
       .unit = "electrons",
       .description = translatable("the spin density of each atom in the high-spin filling; "
                                   "zeros for a closed shell"),
       .paths = kDensePath,
       .columns = {{"", "spin", "", ""}},
       .numbers = [](const ResultView& view,
                     std::size_t) { return of_vector(view.dense->analysis.spin_densities); }},
      {.key = "frontier_densities",
       .scope = kAtom,
       .unit = "electrons",
       .description = translatable("the squared coefficients summed over the HOMO's and the "
                                   "LUMO's whole levels"),
       .paths = kDensePath,
       .columns = {{"homo", "f_HOMO", "", ""}, {"lumo", "f_LUMO", "", ""}},
       .numbers = frontier_density_numbers},
      {.key = "aromaticity",
       .scope = kMolecule,
       .unit = "beta",
       .description = translatable("the topological resonance energy, it in percent of E_pi, and "
                                   "the Hess-Schaad resonance energy per pi electron"),
       .paths = kDensePath,
       .columns = {{"tre", "TRE", "tre", "TAVOLEN_TRE"},
                   {"percent_tre", "%TRE", "percent_tre", "TAVOLEN_PERCENT_TRE"},
                   {"repe", "REPE", "repe", "TAVOLEN_REPE"}},
       .numbers = aromaticity_numbers},
      {.key = "window",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the window's place in the spectrum: orbitals above and below "
                                   "it, and the Fermi level"),
       .paths = kSparsePath,
       .json = [](JsonWriter& json,
                  const ResultView& view) { write_sparse_window(json, *view.sparse); }},
      {.key = "dos",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the density of states by the kernel polynomial method; null "
                                   "without --dos"),
       .paths = kSparsePath,
       .json = [](JsonWriter& json,
                  const ResultView& view) { write_sparse_dos(json, *view.sparse); }},
      {.key = "pi_energy_estimate",
       .scope = kMolecule,
       .unit = "beta",
       .description = translatable("the pi energy's beta part estimated from the density of "
                                   "states, with its error bound; null without --dos"),
       .paths = kSparsePath,
       .columns = {{"value", "E_pi", "pi_energy_estimate", "TAVOLEN_EPI_BETA_ESTIMATE"},
                   {"error", "±", "pi_energy_error", "TAVOLEN_EPI_BETA_ERROR"}},
       .numbers = estimate_numbers,
       .null_when_absent = true},
      {.key = "matching_polynomial",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the matching polynomial's coefficients, highest power first; "
                                   "null past its budget"),
       .paths = kDensePath,
       .json =
           [](JsonWriter& json, const ResultView& view) {
             write_polynomial(json, view.dense->analysis.matching_polynomial);
           }},
      {.key = "characteristic_polynomial",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the characteristic polynomial's coefficients, highest power "
                                   "first; null past its budget"),
       .paths = kDensePath,
       .json =
           [](JsonWriter& json, const ResultView& view) {
             write_polynomial(json, view.dense->analysis.characteristic_polynomial);
           }},
      {.key = "kekule_structures",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the number of Kekulé structures, every digit; null where "
                                   "resonance theory does not apply (a pi atom that does not give "
                                   "one electron) or past its work budget"),
       .paths = kDensePath,
       .json = write_kekule_structures},
      {.key = "clar",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the Clar number and one Clar structure: its sextet rings and "
                                   "other double bonds; null without a Kekulé structure"),
       .paths = kDensePath,
       .json = write_clar},
      {.key = "omega",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("the omega technique's end: w, its iterations and the atoms' "
                                   "final h; present only with --omega"),
       .paths = kDensePath,
       .json = write_omega,
       .present = [](const ResultView& view) { return view.dense->omega.has_value(); }},
      {.key = "warnings",
       .scope = kMolecule,
       .unit = "",
       .description = translatable("every assumption the model made, one text each"),
       .paths = kBothPaths,
       .json = write_warnings},
  };
  return rows;
}

// Writes one column's value. A missing column is null; a per-atom one is an array with null for
// each atom without a value, such as [0.5,null,0.5]; for another scope only the first number is
// written, and an empty list counts as null.
void write_column(JsonWriter& json, const ResultRow& row, const Numbers& numbers) {
  if (!numbers) {
    json.null();
  } else if (row.scope == ResultScope::kAtom) {
    json.begin_array();
    for (const std::optional<double>& value : *numbers)
      json.value(value);
    json.end_array();
  } else {
    json.value(numbers->empty() ? std::nullopt : numbers->front());
  }
}

void write_numeric_row(JsonWriter& json, const ResultRow& row, const ResultView& view) {
  // A single column without a key needs no object around it: "homo_lumo_gap" is written as a bare
  // number, while "pi_energy" becomes {"alpha":4,"beta":4.472} for butadiene. A single column that
  // has a key still gets an object.
  if (row.columns.size() == 1 && row.columns.front().key.empty()) {
    write_column(json, row, row.numbers(view, 0));
    return;
  }
  // All columns are calculated before anything is written, because the choice between null and an
  // object depends on every one of them.
  std::vector<Numbers> columns;
  for (std::size_t c = 0; c < row.columns.size(); ++c)
    columns.push_back(row.numbers(view, c));
  // A column counts as absent when it is missing and also when its list holds no value. One value
  // anywhere is enough to keep the object: on the sparse path the HOMO has no level, but its
  // orbital and x are there.
  const bool none = std::none_of(columns.begin(), columns.end(), [](const Numbers& numbers) {
    return numbers && std::any_of(numbers->begin(), numbers->end(),
                                  [](const auto& value) { return value.has_value(); });
  });
  // Without the flag a row with no values keeps its shape, as aromaticity does:
  // {"tre":null,"percent_tre":null,"repe":null}. With it the row shrinks to one null, as
  // localization energies do.
  if (row.null_when_absent && none) {
    json.null();
    return;
  }
  json.begin_object();
  for (std::size_t c = 0; c < row.columns.size(); ++c) {
    json.key(row.columns[c].key);
    write_column(json, row, columns[c]);
  }
  json.end_object();
}

}  // namespace

// The rows are built at the first call and kept to the end of the program; the language makes that
// first call safe from several threads. Tables hold pointers to rows and columns, so the vector
// must stay const and must not be rebuilt.
std::span<const ResultRow> results_catalogue() {
  static const std::vector<ResultRow> rows = make_catalogue();
  return rows;
}

// A linear search that compares whole keys. The result is null for an unknown key, and otherwise
// points into the static table, so it need not be copied or freed.
const ResultRow* result_row(std::string_view key) {
  const auto rows = results_catalogue();
  const auto found =
      std::find_if(rows.begin(), rows.end(), [&](const ResultRow& row) { return row.key == key; });
  return found == rows.end() ? nullptr : &*found;
}

// These names are written into catalogue_json(), so changing one changes that output. The switch
// has no default, which lets a compiler point out a scope added to the enum without a name; the
// last return serves a value outside it.
std::string_view scope_name(ResultScope scope) {
  switch (scope) {
    case ResultScope::kMolecule:
      return "molecule";
    case ResultScope::kAtom:
      return "atom";
    case ResultScope::kBond:
      return "bond";
    case ResultScope::kLevel:
      return "level";
    case ResultScope::kOrbital:
      return "orbital";
    case ResultScope::kMatrix:
      return "matrix";
  }
  return "molecule";
}

// A row's own writer goes first, and `numbers` is used only when there is none. Neither the path
// nor `present` is tested here: a caller that picks a row by itself must do so, or a function may
// read results that the view does not have.
void write_result_json(JsonWriter& json, const ResultRow& row, const ResultView& view) {
  if (row.json != nullptr) {
    row.json(json, view);
  } else {
    write_numeric_row(json, row, view);
  }
}

void write_results_document(JsonWriter& json, const ResultView& view) {
  json.begin_object();
  for (const ResultRow& row : results_catalogue()) {
    // The path has to be tested before `present`: the function of "omega" reads view.dense, which
    // a sparse view does not have. A row that fails either test gets no key at all, whereas a row
    // that is present without a result is written as null.
    if (!row.on(view.path()) || (row.present != nullptr && !row.present(view))) continue;
    json.key(row.key);
    write_result_json(json, row, view);
  }
  json.end_object();
}

// Describes the rows themselves and needs no calculation, so every row appears whatever its path
// or `present` function. Each becomes an object with its key, scope, unit, description, paths and
// columns.
std::string catalogue_json() {
  std::string out;
  JsonWriter json(out);
  json.begin_array();
  for (const ResultRow& row : results_catalogue()) {
    json.begin_object();
    json.key("key");
    json.value(row.key);
    json.key("scope");
    json.value(scope_name(row.scope));
    json.key("unit");
    json.value(row.unit);
    json.key("description");
    json.value(row.description);
    json.key("paths");
    json.begin_array();
    // A row of both paths passes both tests and lists "dense" and then "sparse"; "matrix", for
    // example, lists only "dense".
    if (row.on(kDensePath)) json.value("dense");
    if (row.on(kSparsePath)) json.value("sparse");
    json.end_array();
    json.key("columns");
    json.begin_array();
    // Rows that write their own JSON and declare no columns get an empty array here. Empty names
    // are written as they are: an empty "table" marks a column that table_columns() leaves out.
    for (const ResultColumn& column : row.columns) {
      json.begin_object();
      json.key("key");
      json.value(column.key);
      json.key("label");
      json.value(column.label);
      json.key("table");
      json.value(column.table);
      json.key("sd");
      json.value(column.sd);
      json.end_object();
    }
    json.end_array();
    json.end_object();
  }
  json.end_array();
  return out;
}

}  // namespace tavolen
