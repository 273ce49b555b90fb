#include "report/results_report.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "textio/format_items.h"

namespace tavolen {
namespace {

std::string_view text_of(const FixedText& text) {
  return {text.data(), text.size()};
}

// The values of a report line, in one buffer that every line of every report on this thread
// reuses: a report needs only a few kilobytes of them, which then stay on pages already touched.
std::vector<Value>& line_values(std::size_t count) {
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
  if (n < 1) {
    FORMATWRITE(report, whole_format, {}, n);
    return;
  }
  FORMATWRITE(report, heading_format, {});
  std::vector<Value>& line = line_values(static_cast<std::size_t>(n));
  line.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j)
      line[static_cast<std::size_t>(j - 1)] = entry(i, j);
    FORMATWRITE(report, static_format<"(^(2X,F6.3))">(), line, n);
  }
}

void write_levels(Destination& report, const HuckelRun& run) {
  const std::int32_t n = run.NAtoms;
  const auto& e = run.Levels.entries;
  std::vector<Value>& coefficients = line_values(static_cast<std::size_t>(n));
  coefficients.resize(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) {
    if (k == 1 || e[k - 1].LevelNumber != e[k].LevelNumber) {
      FORMATWRITE(report,
                  static_format<"(/,/,5X,'Tipo  ',I3,' Degeneracion ',I3,' Ocupacion ',F4.2,/,5X,"
                                "'E = alfa + (',F6.3,') beta')">(),
                  {e[k].LevelNumber, e[k].Degeneracy, e[k].Occupation, e[k].Energy});
    }
    for (std::int32_t i = 1; i <= n; ++i)
      coefficients[static_cast<std::size_t>(i - 1)] = run.Eigenvectors(i, k);
    FORMATWRITE(report, static_format<"(T5,^(2X,F6.3))">(), coefficients, n);
  }
}

void write_frontier(Destination& report, const HuckelRun& run) {
  const OrbitalLevel& homo = run.Levels.entries[run.Homo];
  const OrbitalLevel& lumo = run.Levels.entries[run.Lumo];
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
  FORMATWRITE(report, static_format<"(/,/,5X,'E_pi =',F9.4,' alfa + (',F9.4,') beta')">(),
              {static_cast<float>(run.NPiel), run.PiEnergyBeta});
}

// One list of (atom, value) pairs, five to a line.
void write_atom_list(Destination& report, const FormatView& format, const HuckelRun& run,
                     auto value_of) {
  std::vector<Value>& values = line_values(2 * static_cast<std::size_t>(run.NAtoms));
  for (std::int32_t i = 1; i <= run.NAtoms; ++i) {
    values.emplace_back(i);
    values.emplace_back(value_of(i));
  }
  FORMATWRITE(report, format, values);
}

}  // namespace

void ESCRIBE(Destination& report, const HuckelRun& run) {
  const std::int32_t n = run.NAtoms;
  FORMATWRITE(report, static_format<"(A80,/,/)">(), {text_of(run.Title)});
  FORMATWRITE(report, static_format<"( A,I5)">(), {std::string_view("NAtoms "), run.NAtoms});
  FORMATWRITE(report, static_format<"( A,I5)">(), {std::string_view(" NPiel  "), run.NPiel});
  write_matrix(report, static_format<"('Matriz de Huckel ',/)">(),
               static_format<"('Matriz de Huckel ',/,/,^(2X,F6.3))">(), n,
               [&](std::int32_t i, std::int32_t j) { return run.HuckelMatrix(i, j); });
  FREEWRITE(report);
  FREEWRITE(report);
  FORMATWRITE(report, static_format<"(/,A,F6.3)">(),
              {std::string_view(" EVSCF Performance index = "), run.PerformanceIndex});
  FREEWRITE(report);
  FREEWRITE(report);
  std::vector<Value>& eigenvalues = line_values(run.Eigenvalues.size());
  eigenvalues.assign(run.Eigenvalues.begin(), run.Eigenvalues.end());
  FORMATWRITE(report, static_format<"(2X,' Autovalores ',/,^(2X,F6.3))">(), eigenvalues, n);
  // Line k is eigenvector k, column k of the matrix.
  write_matrix(report, static_format<"(/,2X,'Matriz de autovectores')">(),
               static_format<"(/,2X,'Matriz de autovectores',/,^(2X,F6.3))">(), n,
               [&](std::int32_t k, std::int32_t i) { return run.Eigenvectors(i, k); });
  FREEWRITE(report);
  FREEWRITE(report);
  write_levels(report, run);
  write_frontier(report, run);
}

void write_densities(Destination& report, const HuckelRun& run) {
  FORMATWRITE(
      report,
      static_format<"(/,/,T20,'INDICES DE REACCION',/,/,' Densidad electrones pi sobre atomos')">(),
      {});
  write_atom_list(report, static_format<"(/,(T5,5(2X,:,'q_i(',I2,')=',F5.3),/))">(), run,
                  [&](std::int32_t i) { return run.BondOrder(i, i); });
}

void write_bond_orders(Destination& report, const HuckelRun& run) {
  FORMATWRITE(report, static_format<"(/,/,' Orden de enlace pi ')">(), {});
  std::vector<Value>& values = line_values(3 * static_cast<std::size_t>(run.NAtoms));
  for (std::int32_t i = 1; i <= run.NAtoms; ++i) {
    values.clear();
    for (std::int32_t j = i + 1; j <= run.NAtoms; ++j) {
      values.emplace_back(i);
      values.emplace_back(j);
      values.emplace_back(run.BondOrder(i, j));
    }
    FORMATWRITE(report, static_format<"(/,(T5,5(2X,:,'p_ij(',I2,',',I2,')=',F5.3),/))">(), values);
  }
}

void write_free_valences(Destination& report, const HuckelRun& run) {
  FORMATWRITE(report, static_format<"(/,/,' Indices de valencia libre ')">(), {});
  write_atom_list(report, static_format<"(/,(T5,5(2X,:,'Fr(',I2,')=',F5.3),/))">(), run,
                  [&](std::int32_t i) { return run.FreeValence[static_cast<std::size_t>(i - 1)]; });
}

void write_self_polarizability_heading(Destination& report) {
  FORMATWRITE(report, static_format<"(/,/,' Atom self polarizability ')">(), {});
}

void write_self_polarizabilities(Destination& report, const HuckelRun& run) {
  write_atom_list(
      report, static_format<"(/,(T5,5(2X,:,'Pirr(',I2,')=',F5.3),/))">(), run,
      [&](std::int32_t i) { return run.SelfPolarizability[static_cast<std::size_t>(i - 1)]; });
}

void write_frontier_coefficients(Destination& report, const HuckelRun& run) {
  const FormatView kSquares = static_format<"(/,(T5,5(2X,:,'c^2(',I2,')=',F5.4),/))">();
  const SquareMatrix& c = run.Eigenvectors;
  FORMATWRITE(report, static_format<"(/,/,' HOMO - c(I)^2')">(), {});
  write_atom_list(report, kSquares, run,
                  [&](std::int32_t i) { return c(i, run.Homo) * c(i, run.Homo); });
  FORMATWRITE(report, static_format<"(/,/,' LUMO - c(I)^2')">(), {});
  write_atom_list(report, kSquares, run,
                  [&](std::int32_t i) { return c(i, run.Lumo) * c(i, run.Lumo); });
}

void write_results_report(Destination& report, const HuckelRun& run) {
  ESCRIBE(report, run);
  FREEWRITE(report);
  write_densities(report, run);
  write_bond_orders(report, run);
  write_free_valences(report, run);
  write_self_polarizability_heading(report);
  write_self_polarizabilities(report, run);
  write_frontier_coefficients(report, run);
}

}  // namespace tavolen
