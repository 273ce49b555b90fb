/*
 * Turns the text of a .mtx or .xyz job into a Hückel matrix, sparse or dense. read_sparse_file
 * does the parsing, and sparse_of builds its matrix when the molecule lists elements.
 * dense_model_of starts from read_sparse_file too, then either completes the typed model it got
 * back or rebuilds atoms and bonds from the sparse matrix. declared_order stands apart and only
 * peeks at the text for a size.
 */
#include "compute/sparse_files.h"

#include <algorithm>
#include <sstream>

#include "compute/xyz_model.h"
#include "sparse/matrix_market.h"
#include "sparse/text_numbers.h"
#include "sparse/xyz.h"
#include "structure/reading.h"
#include "textio/translation.h"

namespace tavolen {

std::int64_t declared_order(const MoleculeJob& job) {
  // Only the first 65536 characters are copied; if blank and % lines fill them, the result is 0.
  std::istringstream in(job.text.substr(0, std::min<std::size_t>(job.text.size(), 1 << 16)));
  std::string line;
  while (std::getline(in, line)) {
    std::string_view rest = line;
    const std::string_view first = next_word(rest);
    if (first.empty() || first.front() == '%') continue;
    return whole_number(first).value_or(0);
  }
  return 0;
}

SparseSymmetricMatrix sparse_of(const HuckelModel& model) {
  std::vector<SparseEntry> entries;
  entries.reserve(model.atoms.size() + model.bonds.size());
  for (std::size_t i = 0; i < model.atoms.size(); ++i) {
    const auto row = static_cast<std::int32_t>(i);
    if (model.atoms[i].h != 0.0) entries.push_back({row, row, model.atoms[i].h});
  }
  // Bonds count atoms from 1, the matrix from 0: a bond with a = 1, b = 2 becomes row 1, column 0,
  // in the lower triangle as long as a < b.
  for (const PiBond& bond : model.bonds)
    if (bond.k != 0.0) entries.push_back({bond.b - 1, bond.a - 1, bond.k});
  // The order is passed separately because an atom with zero h and no bonds leaves no entry.
  return SparseSymmetricMatrix::from_entries(static_cast<std::int32_t>(model.atoms.size()),
                                             entries);
}

SparseInput read_sparse_file(const MoleculeJob& job, const CalcSettings& settings,
                             HuckelModel* typed) {
  if (!job.error.empty()) throw StructureError(job.error);
  std::istringstream in(job.text);
  SparseInput input;
  input.title = job.name;
  if (job.kind == InputKind::kMatrixMarket) {
    input.matrix = read_matrix_market(in);
    input.electrons = input.matrix.order();
    return input;
  }
  XyzOptions options;
  options.heteroatoms = settings.params_named;
  const XyzMolecule molecule = read_xyz(in, options);
  if (!molecule.title.empty()) input.title = molecule.title;
  input.plane = pictures::plane_of(molecule.carbons);
  // Without elements `typed` stays untouched, and dense_model_of tells the two cases apart by its
  // empty atoms.
  if (molecule.elements.empty()) {
    input.matrix = huckel_matrix(molecule);
    input.params = "carbon";
    input.electrons = input.matrix.order();
    return input;
  }
  HuckelModel model = xyz_model(molecule, settings.params);
  input.matrix = sparse_of(model);
  input.params = model.params;
  input.electrons = model.electrons;
  if (typed != nullptr) {
    model.title = input.title;
    *typed = std::move(model);
  }
  return input;
}

bool is_sparse_kind(InputKind kind) {
  return kind == InputKind::kMatrixMarket || kind == InputKind::kXyz;
}

HuckelModel dense_model_of(const MoleculeJob& job, const CalcSettings& settings) {
  HuckelModel typed;
  const SparseInput input = read_sparse_file(job, settings, &typed);
  const std::int32_t n = input.matrix.order();
  // Checked before the n × n values are allocated.
  if (n > settings.max_atoms) throw StructureError(too_many_atoms_message(n, settings.max_atoms));
  if (!typed.atoms.empty()) {
    fill_dense_matrix(typed);
    return typed;
  }
  HuckelModel model;
  model.title = input.title;
  model.params = input.params;
  model.electrons = n;
  model.matrix = SquareMatrix(n);
  const std::vector<double> dense = input.matrix.dense();
  model.matrix.values.assign(dense.begin(), dense.end());
  const bool carbons = job.kind == InputKind::kXyz;
  for (std::int32_t i = 1; i <= n; ++i) {
    model.atoms.push_back({0, carbons ? "C" : "", carbons ? "C" : "", model.matrix(i, i),
                           carbons ? std::optional<double>(1.0) : std::nullopt, std::nullopt, 0.0});
  }
  // The diagonal already went into the atoms' h; row 1, column 0 becomes the bond 1-2 again.
  for (const SparseEntry& entry : input.matrix.lower_entries())
    if (entry.row != entry.column)
      model.bonds.push_back({entry.column + 1, entry.row + 1, entry.value});
  std::sort(model.bonds.begin(), model.bonds.end(),
            [](const PiBond& x, const PiBond& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  model.localized_reason =
      tr_message("delocalization energy not defined for a matrix without a structure");
  return model;
}

}  // namespace tavolen
