/*
 * Lays out the results of a computed run as text records, sent to a Destination through
 * Fortran-style formats. write_results_report sets the order: ESCRIBE for the input, matrices and
 * levels, then the index sections, which can also be written singly. The sections share one value
 * buffer per thread, handed out by line_values, so a section must finish with its values before
 * another takes the buffer. Matrices and level entries are indexed from 1, FreeValence and
 * SelfPolarizability from 0.
 */
#include "report/results_report.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "textio/format_items.h"

namespace tavolen {
namespace {

// The view points into the FixedText itself, which must stay alive and unchanged until the record
// is written.
std::string_view text_of(const FixedText& text) {
  return {text.data(), text.size()};
}

// The values of a report line, in one buffer that every line of every report on this thread
// reuses: a report needs only a few kilobytes of them, which then stay on pages already touched.
std::vector<Value>& line_values(std::size_t count) {
  // Clearing keeps the capacity, so reserve allocates only when more values are asked for than the
  // vector has room for. Each call on a thread returns the same vector and wipes what an earlier
  // caller left in it.
  thread_local std::vector<Value> values;
  values.clear();
  values.reserve(count);
  return values;
}

// A heading, then the n × n values of a matrix n to a line under "^(2X,F6.3)": when n >= 1 the
// same records as one write of heading and values together, the line format restarting for each
// line, but one line of values held at a time instead of the whole matrix.
template <typename Entry>
void write_matrix(Destination& report, const FormatView& heading_format,
                  const FormatView& whole_format, std::int32_t n, Entry entry) {
  // The loop below would make no pass, so the whole format is written once with an empty value
  // list instead.
  if (n < 1) {
    FORMATWRITE(report, whole_format, {}, n);
    return;
  }
  FORMATWRITE(report, heading_format, {});
  std::vector<Value>& line = line_values(static_cast<std::size_t>(n));
  // Gives the line its n slots once; each pass of the outer loop then overwrites them by index,
  // and nothing is appended.
  line.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j)
      line[static_cast<std::size_t>(j - 1)] = entry(i, j);
    // The count for ^ is the last argument: with n = 3 the group runs three times, giving three
    // fields of 8 characters, 24 in the record.
    FORMATWRITE(report, static_format<"(^(2X,F6.3))">(), line, n);
  }
}

void write_levels(Destination& report, const HuckelInput& input, const HuckelResults& results) {
  const std::int32_t n = input.NAtoms;
  const auto& e = results.Levels.entries;
  std::vector<Value>& coefficients = line_values(static_cast<std::size_t>(n));
  coefficients.resize(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) {
    // A heading is due at the first orbital and wherever the level number changes: numbers 1, 2,
    // 2, 3 give headings at k = 1, 2 and 4, and orbitals 2 and 3 share one. The k == 1 test stands
    // first so that entry 0 is not consulted.
    if (k == 1 || e[k - 1].LevelNumber != e[k].LevelNumber) {
      FORMATWRITE(report,
                  static_format<"(/,/,5X,'Tipo  ',I3,' Degeneracion ',I3,' Ocupacion ',F4.2,/,5X,"
                                "'E = alfa + (',F6.3,') beta')">(),
                  {e[k].LevelNumber, e[k].Degeneracy, e[k].Occupation, e[k].Energy});
    }
    // Orbital k is column k of Eigenvectors, so the atom index i runs along the printed line.
    for (std::int32_t i = 1; i <= n; ++i)
      coefficients[static_cast<std::size_t>(i - 1)] = results.Eigenvectors(i, k);
    FORMATWRITE(report, static_format<"(T5,^(2X,F6.3))">(), coefficients, n);
  }
}

void write_frontier(Destination& report, const HuckelInput& input, const HuckelResults& results) {
  // Homo and Lumo are orbital numbers, counted like k in write_levels. They index the entries
  // directly, so both must be valid before this is called.
  const OrbitalLevel& homo = results.Levels.entries[results.Homo];
  const OrbitalLevel& lumo = results.Levels.entries[results.Lumo];
  FORMATWRITE(
      report,
      static_format<
          "(/,/,5X,'HOMO: Tipo  ',I3,' Degeneracion ',I3,/,5X,'E = alfa + (',F6.3,') beta')">(),
      {homo.LevelNumber, homo.Degeneracy, homo.Energy});
  FORMATWRITE(
      report,
      static_format<
          "(/,/,5X,'LUMO: Tipo  ',I3,' Degeneracion ',I3,/,5X,'E = alfa + (',F6.3,') beta')">(),
      {lumo.LevelNumber, lumo.Degeneracy, lumo.Energy});
  // The electron count is the coefficient of alfa. It becomes a float because F9.4 edits a real
  // value: 6 electrons print as 6.0000 after three blanks.
  FORMATWRITE(report, static_format<"(/,/,5X,'E_pi =',F9.4,' alfa + (',F9.4,') beta')">(),
              {static_cast<float>(input.NPiel), results.PiEnergyBeta});
}

// One list of (atom, value) pairs, five to a line.
void write_atom_list(Destination& report, const FormatView& format, std::int32_t atoms,
                     auto value_of) {
  // Room for two values per atom. The callers' formats repeat their inner group after five pairs,
  // and the colon stops output before a label that has no value: 7 atoms give one line of five
  // pairs and one of two.
  std::vector<Value>& values = line_values(2 * static_cast<std::size_t>(atoms));
  for (std::int32_t i = 1; i <= atoms; ++i) {
    values.emplace_back(i);
    values.emplace_back(value_of(i));
  }
  FORMATWRITE(report, format, values);
}

}  // namespace

void ESCRIBE(Destination& report, const HuckelInput& input, const HuckelResults& results) {
  const std::int32_t n = input.NAtoms;
  FORMATWRITE(report, static_format<"(A80,/,/)">(), {text_of(input.Title)});
  // A without a width prints the whole string, so the blanks inside the labels are part of the
  // layout: 6 atoms print as the label, its blank, then 6 right-aligned in five columns.
  FORMATWRITE(report, static_format<"( A,I5)">(), {std::string_view("NAtoms "), input.NAtoms});
  FORMATWRITE(report, static_format<"( A,I5)">(), {std::string_view(" NPiel  "), input.NPiel});
  write_matrix(report, static_format<"('Matriz de Huckel ',/)">(),
               static_format<"('Matriz de Huckel ',/,/,^(2X,F6.3))">(), n,
               [&](std::int32_t i, std::int32_t j) { return input.HuckelMatrix(i, j); });
  FREEWRITE(report);
  FREEWRITE(report);
  FORMATWRITE(report, static_format<"(/,A,F6.3)">(),
              {std::string_view(" EVSCF Performance index = "), results.PerformanceIndex});
  FREEWRITE(report);
  FREEWRITE(report);
  // This reference names the buffer that the eigenvector matrix below takes over, so the
  // eigenvalues have to be written before that call.
  std::vector<Value>& eigenvalues = line_values(results.Eigenvalues.size());
  eigenvalues.assign(results.Eigenvalues.begin(), results.Eigenvalues.end());
  FORMATWRITE(report, static_format<"(2X,' Autovalores ',/,^(2X,F6.3))">(), eigenvalues, n);
  // Line k is eigenvector k, column k of the matrix.
  write_matrix(report, static_format<"(/,2X,'Matriz de autovectores')">(),
               static_format<"(/,2X,'Matriz de autovectores',/,^(2X,F6.3))">(), n,
               [&](std::int32_t k, std::int32_t i) { return results.Eigenvectors(i, k); });
  FREEWRITE(report);
  FREEWRITE(report);
  write_levels(report, input, results);
  write_frontier(report, input, results);
}

void write_densities(Destination& report, const HuckelInput& input, const HuckelResults& results) {
  FORMATWRITE(
      report,
      static_format<"(/,/,T20,'INDICES DE REACCION',/,/,' Densidad electrones pi sobre atomos')">(),
      {});
  write_atom_list(report, static_format<"(/,(T5,5(2X,:,'q_i(',I2,')=',F5.3),/))">(), input.NAtoms,
                  [&](std::int32_t i) { return results.BondOrder(i, i); });
}

void write_bond_orders(Destination& report, const HuckelInput& input,
                       const HuckelResults& results) {
  FORMATWRITE(report, static_format<"(/,/,' Orden de enlace pi ')">(), {});
  // Atom 1 has the longest list, n - 1 bonds of three values each, so 3n covers every atom and the
  // loop does not reallocate.
  std::vector<Value>& values = line_values(3 * static_cast<std::size_t>(input.NAtoms));
  for (std::int32_t i = 1; i <= input.NAtoms; ++i) {
    values.clear();
    // Starting at i + 1 lists each pair once and leaves out the diagonal: 4 atoms give lists of 3,
    // 2, 1 and 0 pairs. The last atom's empty list is still written, which yields only what the
    // format puts out before its first value.
    for (std::int32_t j = i + 1; j <= input.NAtoms; ++j) {
      values.emplace_back(i);
      values.emplace_back(j);
      values.emplace_back(results.BondOrder(i, j));
    }
    FORMATWRITE(report, static_format<"(/,(T5,5(2X,:,'p_ij(',I2,',',I2,')=',F5.3),/))">(), values);
  }
}

void write_free_valences(Destination& report, const HuckelInput& input,
                         const HuckelResults& results) {
  FORMATWRITE(report, static_format<"(/,/,' Indices de valencia libre ')">(), {});
  write_atom_list(
      report, static_format<"(/,(T5,5(2X,:,'Fr(',I2,')=',F5.3),/))">(), input.NAtoms,
      [&](std::int32_t i) { return results.FreeValence[static_cast<std::size_t>(i - 1)]; });
}

void write_self_polarizability_heading(Destination& report) {
  FORMATWRITE(report, static_format<"(/,/,' Atom self polarizability ')">(), {});
}

void write_self_polarizabilities(Destination& report, const HuckelInput& input,
                                 const HuckelResults& results) {
  write_atom_list(
      report, static_format<"(/,(T5,5(2X,:,'Pirr(',I2,')=',F5.3),/))">(), input.NAtoms,
      [&](std::int32_t i) { return results.SelfPolarizability[static_cast<std::size_t>(i - 1)]; });
}

void write_frontier_coefficients(Destination& report, const HuckelInput& input,
                                 const HuckelResults& results) {
  // Both lists share this format. F5.4 has no column for a leading zero, so 0.25 prints as .2500.
  const FormatView kSquares = static_format<"(/,(T5,5(2X,:,'c^2(',I2,')=',F5.4),/))">();
  const SquareMatrix& c = results.Eigenvectors;
  FORMATWRITE(report, static_format<"(/,/,' HOMO - c(I)^2')">(), {});
  write_atom_list(report, kSquares, input.NAtoms,
                  [&](std::int32_t i) { return c(i, results.Homo) * c(i, results.Homo); });
  FORMATWRITE(report, static_format<"(/,/,' LUMO - c(I)^2')">(), {});
  write_atom_list(report, kSquares, input.NAtoms,
                  [&](std::int32_t i) { return c(i, results.Lumo) * c(i, results.Lumo); });
}

void write_results_report(Destination& report, const HuckelInput& input,
                          const HuckelResults& results) {
  ESCRIBE(report, input, results);
  FREEWRITE(report);
  write_densities(report, input, results);
  write_bond_orders(report, input, results);
  write_free_valences(report, input, results);
  write_self_polarizability_heading(report);
  write_self_polarizabilities(report, input, results);
  write_frontier_coefficients(report, input, results);
}

}  // namespace tavolen
