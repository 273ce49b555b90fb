#include "outputs/document.h"

#include "huckel/parallel.h"
#include "outputs/json_parts.h"
#include "outputs/results_catalogue.h"
#include "textio/json_writer.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tavolen {
namespace {

// Rows of a large matrix are formatted on every core, a block of rows each at a time, and
// appended in order: the shortest digits of N^2 doubles are most of a large document's time.
// A round's blocks together hold about kRoundBytes of text, so that the text waiting to be
// written stays small beside the matrices, and a small matrix takes one round.
constexpr int kThreadedOrder = 256;
constexpr std::size_t kRoundBytes = std::size_t{4} << 20;
constexpr std::size_t kNumberBytes = 20;  // a typical shortest double and its comma

// Rows [first, end) as JSON arrays with commas between them.
void format_rows(const SquareMatrix& matrix, int first, int end, std::string& text) {
  text.clear();
  JsonWriter rows(text);
  const auto n = static_cast<std::size_t>(matrix.order);
  for (int i = first; i < end; ++i) {
    if (i > first) text.push_back(',');
    rows.values(matrix.data() + (i - 1), n, n);
  }
}

// The rounds are double-buffered: the threads format the next round's rows while this thread
// hands on the text of the one before, so that formatting and writing overlap. The threads are
// started once for the whole matrix and meet at a barrier after each round: a large document has
// dozens of rounds, and starting every core's thread anew for each cost more than its writing.
// This thread arrives for round r + 1 only once it has handed on round r - 1, so no thread
// formats into a buffer still being written out; it arrives at every barrier whatever happens to
// its writing, so that no thread is left waiting.
void write_rows_on_threads(JsonWriter& json, const SquareMatrix& matrix, unsigned threads) {
  const int n = matrix.order;
  const std::size_t row_bytes = static_cast<std::size_t>(n) * kNumberBytes;
  const int rows_each = static_cast<int>(
      std::clamp<std::size_t>(kRoundBytes / (row_bytes * threads), 1,
                              (static_cast<std::size_t>(n) + threads - 1) / threads));
  const int round_rows = static_cast<int>(threads) * rows_each;
  const int rounds = (n + round_rows - 1) / round_rows;
  std::array<std::vector<std::string>, 2> pieces{std::vector<std::string>(threads),
                                                 std::vector<std::string>(threads)};
  std::barrier round_done(static_cast<std::ptrdiff_t>(threads) + 1);
  std::vector<std::exception_ptr> failures(threads + 1);
  // Share t of a round; a share that fails (out of memory) leaves its text empty, and the
  // thread still keeps its place at every barrier.
  const auto format_share = [&](int round, unsigned t) {
    std::string& text = pieces[static_cast<std::size_t>(round % 2)][t];
    const int from = std::min(n + 1, 1 + round * round_rows + static_cast<int>(t) * rows_each);
    const int to = std::min(n + 1, from + rows_each);
    try {
      if (!failures[t]) format_rows(matrix, from, to, text);
    } catch (...) {
      failures[t] = std::current_exception();
      text.clear();
    }
  };
  std::vector<std::jthread> pool;
  pool.reserve(threads);
  try {
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (int round = 0; round < rounds; ++round) {
          format_share(round, t);
          round_done.arrive_and_wait();
        }
      });
  } catch (const std::system_error&) {
    // The system would start no more threads: this one formats the shares of those missing.
  }
  const auto started = static_cast<unsigned>(pool.size());
  for (unsigned t = started; t < threads; ++t)
    round_done.arrive_and_drop();
  std::exception_ptr& failure = failures[threads];
  for (int round = 0; round < rounds; ++round) {
    for (unsigned t = started; t < threads; ++t)
      format_share(round, t);
    round_done.arrive_and_wait();
    try {
      for (std::string& piece : pieces[static_cast<std::size_t>(round % 2)])
        if (!failure && !piece.empty()) json.pass_values(piece);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  pool.clear();
  for (const std::exception_ptr& share_failure : failures)
    if (!failure) failure = share_failure;
  if (failure) std::rethrow_exception(failure);
}

// Rows one after another, the text handed on after each: a large matrix on one core.
void write_rows(JsonWriter& json, const SquareMatrix& matrix) {
  const auto n = static_cast<std::size_t>(matrix.order);
  for (int i = 1; i <= matrix.order; ++i) {
    json.values(matrix.data() + (i - 1), n, n);
    json.checkpoint();
  }
}

// Most of the numbers of a small molecule's document are in its symmetric matrices (the Hückel
// matrix, bond orders, polarizabilities): an element below the diagonal that is the same double
// as its mirror above is copied from the mirror's text instead of formatted again. The text is
// handed on only after the whole matrix, so the mirrors are still there to copy.
void write_rows_mirrored(JsonWriter& json, const SquareMatrix& matrix) {
  const auto n = static_cast<std::size_t>(matrix.order);
  thread_local std::vector<std::pair<std::size_t, std::size_t>> texts;
  texts.resize(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    // Row i of the column-major matrix is n doubles apart; column i, its mirror, is contiguous.
    json.mirrored_row({matrix.data() + i, n, matrix.data() + i * n, i, n, texts.data()});
  }
  json.checkpoint();
}

void write_origin(JsonWriter& json, const MoleculeOrigin& origin) {
  json.key("source");
  json.value(origin.source);
  json.key("name");
  json.value(origin.name);
  if (origin.record > 0) {
    json.key("record");
    json.value(static_cast<int>(std::min<std::size_t>(origin.record, INT32_MAX)));
  }
  if (origin.properties) {
    json.key("properties");
    json.begin_object();
    for (const auto& [name, value] : merged_items(*origin.properties)) {
      json.text_key(name);
      json.value(value);
    }
    json.end_object();
  }
}

}  // namespace

void write_square_matrix(JsonWriter& json, const SquareMatrix& matrix) {
  json.begin_array();
  if (matrix.order < kThreadedOrder) {
    write_rows_mirrored(json, matrix);
    json.end_array();
    return;
  }
  const auto threads = static_cast<unsigned>(core_count());
  if (threads > 1)
    write_rows_on_threads(json, matrix, threads);
  else
    write_rows(json, matrix);
  json.end_array();
}

void write_dense_atoms(JsonWriter& json, const Calculation& calculation) {
  const HuckelModel& model = calculation.model;
  json.begin_array();
  for (std::size_t i = 0; i < model.atoms.size(); ++i) {
    const PiAtom& atom = model.atoms[i];
    json.begin_object();
    json.key("index");
    json.value(static_cast<int>(i) + 1);
    json.key("element");
    atom.element.empty() ? json.null() : json.value(atom.element);
    json.key("type");
    atom.type.empty() ? json.null() : json.value(atom.type);
    json.key("h");
    json.value(atom.h);
    json.key("electrons");
    if (const auto whole = whole_electrons(atom))
      json.value(*whole);
    else
      json.value(atom.electrons);
    json.key("structure_atom");
    atom.structure_atom == 0 ? json.null() : json.value(atom.structure_atom);
    json.end_object();
  }
  json.end_array();
}

void write_dense_bonds(JsonWriter& json, const Calculation& calculation) {
  const HuckelModel& model = calculation.model;
  json.begin_array();
  for (std::size_t i = 0; i < model.bonds.size(); ++i) {
    const PiBond& bond = model.bonds[i];
    json.begin_object();
    json.key("atoms");
    json.begin_array();
    json.value(bond.a);
    json.value(bond.b);
    json.end_array();
    json.key("k");
    json.value(bond.k);
    json.key("order");
    json.value(calculation.results.BondOrder(bond.a, bond.b));
    json.key("length");
    json.value(i < calculation.analysis.bond_lengths.size() ? calculation.analysis.bond_lengths[i]
                                                            : std::nullopt);
    json.key("pauling");
    json.value(pauling_order(calculation, i));
    json.end_object();
  }
  json.end_array();
}

void write_dense_orbitals(JsonWriter& json, const Calculation& calculation) {
  const HuckelResults& results = calculation.results;
  const int n = static_cast<int>(results.Eigenvalues.size());
  json.begin_array();
  for (int k = 1; k <= n; ++k) {
    json.begin_object();
    json.key("x");
    json.value(results.Eigenvalues[static_cast<std::size_t>(k) - 1]);
    json.key("occupation");
    json.value(results.Levels.entries[static_cast<std::size_t>(k)].Occupation);
    json.key("coefficients");
    if (calculation.coefficients) {
      json.values(results.Eigenvectors.data() +
                      static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(n),
                  static_cast<std::size_t>(n));
    } else {
      json.null();
    }
    json.end_object();
    json.checkpoint();
  }
  json.end_array();
}

void write_dense_levels(JsonWriter& json, const Calculation& calculation) {
  const HuckelResults& results = calculation.results;
  const LevelTable& table = results.Levels;
  const int n = static_cast<int>(results.Eigenvalues.size());
  json.begin_array();
  int orbital = 1;
  for (int level = 1; level <= table.LevelCount; ++level) {
    const int degeneracy = table.LevelDegeneracy[static_cast<std::size_t>(level)];
    json.begin_object();
    json.key("x");
    json.value(table.entries[static_cast<std::size_t>(orbital)].Energy);
    json.key("degeneracy");
    json.value(degeneracy);
    json.key("occupation");
    json.value(table.LevelElectrons[static_cast<std::size_t>(level)]);
    json.key("orbitals");
    json.begin_array();
    for (int k = orbital; k < orbital + degeneracy && k <= n; ++k)
      json.value(k);
    json.end_array();
    json.end_object();
    orbital += degeneracy;
  }
  json.end_array();
}

void append_calculation_json(std::string& out, const MoleculeOrigin& origin,
                             const Calculation& calculation) {
  // The matrix's short numbers, then some twenty characters a number for each square of doubles.
  const auto n = static_cast<std::size_t>(calculation.model.matrix.order);
  const std::size_t squares = 1 + (calculation.coefficients ? 1 : 0) +
                              (calculation.atom_atom_polarizabilities.order > 0 ? 1 : 0);
  out.reserve(out.size() + 1024 + n * n * (8 + 22 * squares));
  JsonWriter json(out);
  write_results_document(json, ResultView{origin, &calculation});
}

void write_calculation_json(const MoleculeOrigin& origin, const Calculation& calculation,
                            const std::function<void(std::string&)>& drain, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 64 * 1024 + 32 * static_cast<std::size_t>(calculation.model.matrix.order));
  JsonWriter json(out, drain, bytes);
  write_results_document(json, ResultView{origin, &calculation});
  drain(out);
}

void append_error_json(std::string& out, const MoleculeOrigin& origin, const std::string& error) {
  JsonWriter json(out);
  json.begin_object();
  write_origin(json, origin);
  json.key("error");
  json.value(error);
  json.end_object();
}

}  // namespace tavolen
