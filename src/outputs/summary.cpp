/*
 * Writes the readable summary of a dense calculation as fixed-width text. append_summary appends
 * the sections in order: title, pi atoms, level diagram, energies, densities and bond orders, the
 * per-atom table, the further analysis and the warnings. Numbers mostly pass through shown() so
 * that a rounded zero has no minus sign. Orbitals, levels and atoms are numbered from 1 in the
 * results, while the vectors of eigenvalues and model atoms are indexed from 0, so the conversions
 * matter.
 */
#include "outputs/summary.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "outputs/analysis_summary.h"
#include "outputs/result_tables.h"
#include "textio/append_format.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// A fixed three-decimal value without a negative zero.
double shown(double value) {
  // The limit is half of the last printed place: -0.0003 becomes 0.000, while -0.0006 still prints
  // as -0.001.
  return std::fabs(value) < 5e-4 ? 0.0 : value;
}

void append_atoms(std::string& out, const HuckelModel& model) {
  out += tr("  pi atom  input atom  element  type    h       electrons\n");
  for (std::size_t i = 0; i < model.atoms.size(); ++i) {
    const PiAtom& atom = model.atoms[i];
    // An atom number of 0 means that no input atom corresponds to this pi atom.
    const std::string input = atom.structure_atom == 0 ? "-" : std::to_string(atom.structure_atom);
    std::string electrons = "-";
    // Whole electron counts print as integers and other counts with three decimals; an atom with
    // no count keeps the dash.
    if (const auto whole = whole_electrons(atom)) {
      electrons = std::to_string(*whole);
    } else if (atom.electrons) {
      electrons.clear();
      append_format(electrons, "%.3f", *atom.electrons);
    }
    // The type may hold a two-byte middle dot: pad by characters, not bytes.
    std::string type = atom.type.empty() ? "-" : atom.type;
    // The byte C2 starts the two-byte dot, so such a type needs one byte more for the same width:
    // "N·" is 3 bytes and is padded to 7, which shows as 6 characters. A longer type is not cut.
    const std::size_t wide = type.find('\xC2') != std::string::npos ? 1 : 0;
    type.resize(type.size() < 6 + wide ? 6 + wide : type.size(), ' ');
    append_format(out, "  %7zu  %10s  %-7s  %s  %6.3f  %s\n", i + 1, input.c_str(),
                  atom.element.empty() ? "-" : atom.element.c_str(), type.c_str(), shown(atom.h),
                  electrons.c_str());
  }
}

// One box per orbital of the level, with its electrons as arrows.
std::string level_boxes(int degeneracy, double occupation) {
  // The occupation is that of one orbital, not of the whole level, so it is not divided by the
  // degeneracy: degeneracy 2 with occupation 2.0 gives two full boxes.
  std::string boxes;
  for (int k = 0; k < degeneracy; ++k) {
    if (k > 0) boxes += ' ';
    if (occupation >= 1.5)
      boxes += "[\xE2\x86\x91\xE2\x86\x93]";
    else if (occupation >= 0.5)
      boxes += "[\xE2\x86\x91 ]";
    else
      boxes += "[  ]";
  }
  return boxes;
}

void append_levels(std::string& out, const HuckelResults& results) {
  const LevelTable& table = results.Levels;
  out += tr("  levels, E = \xCE\xB1 + x\xCE\xB2 (antibonding at the top):\n");
  out += tr("      x       degeneracy  occupation\n");
  // Running sums give the first orbital of each level: degeneracies 1, 2, 2, 1 give 1, 2, 4, 6
  // from index 1. The two extra places are for the unused index 0 and for the entry written after
  // the last level.
  std::vector<int> first(static_cast<std::size_t>(table.LevelCount) + 2, 1);
  for (int level = 1; level <= table.LevelCount; ++level)
    first[static_cast<std::size_t>(level) + 1] =
        first[static_cast<std::size_t>(level)] +
        table.LevelDegeneracy[static_cast<std::size_t>(level)];
  bool alpha_drawn = false;
  for (int level = table.LevelCount; level >= 1; --level) {
    // The level's first orbital stands for the whole level, as its entry carries the shared
    // energy, degeneracy and occupation.
    const OrbitalLevel& orbital =
        table.entries[static_cast<std::size_t>(first[static_cast<std::size_t>(level)])];
    // The alpha line goes just above the first bonding level met from the top, so nonbonding
    // levels stay over it. Benzene prints -2, -1, the line, 1, 2.
    if (!alpha_drawn && orbital.Energy > 5e-4) {
      out += "      ------------------------------- \xCE\xB1\n";
      alpha_drawn = true;
    }
    const std::string boxes = level_boxes(orbital.Degeneracy, orbital.Occupation);
    append_format(out, "  %9.3f  %6d      %8.3f    %s\n", shown(orbital.Energy), orbital.Degeneracy,
                  orbital.Occupation, boxes.c_str());
  }
  // With no bonding level the loop draws no line, so it goes at the bottom.
  if (!alpha_drawn) out += "      ------------------------------- \xCE\xB1\n";
}

void append_frontier(std::string& out, const char* name, const HuckelResults& results, int k) {
  // An orbital number outside 1 to order means there is no such orbital, as for the LUMO when all
  // are filled. The test also protects the index k - 1 below.
  if (k < 1 || k > results.Eigenvectors.order) {
    append_format(out, tr("  %s: none\n"), name);
    return;
  }
  append_format(out, tr("  %s: orbital %d, x = %.3f\n"), name, k,
                shown(results.Eigenvalues[static_cast<std::size_t>(k) - 1]));
}

void append_energies(std::string& out, const Calculation& calculation) {
  const HuckelResults& results = calculation.results;
  append_frontier(out, "HOMO", results, results.Homo);
  append_frontier(out, "LUMO", results, results.Lumo);
  // The gap needs both orbitals, so it is left out when either was reported as none.
  if (results.Homo >= 1 && results.Lumo <= results.Eigenvectors.order) {
    append_format(out, tr("  HOMO-LUMO gap: %.3f\xCE\xB2\n"),
                  shown(results.Eigenvalues[static_cast<std::size_t>(results.Homo) - 1] -
                        results.Eigenvalues[static_cast<std::size_t>(results.Lumo) - 1]));
  }
  append_format(out, "  E = %d\xCE\xB1 %c %.3f\xCE\xB2\n", calculation.model.electrons,
                results.PiEnergyBeta < 0 ? '-' : '+', std::fabs(shown(results.PiEnergyBeta)));
  // An absent value is reported as not defined, which differs from a calculated zero.
  if (calculation.delocalization_energy) {
    append_format(out, tr("  delocalization energy: %.3f\xCE\xB2\n"),
                  shown(*calculation.delocalization_energy));
    out +=
        tr("  delocalization reference: isolated double bonds, each lone pair and cationic, "
           "anionic or radical centre at its own \xCE\xB1\n");
  } else {
    out += tr("  delocalization energy: not defined\n");
  }
}

// Both lists come from one matrix: the diagonal holds the atoms' densities, and the element at a
// bond's two atoms holds its order.
void append_indices(std::string& out, const Calculation& calculation) {
  const HuckelResults& results = calculation.results;
  out += tr("  pi-electron densities:");
  for (int i = 1; i <= results.BondOrder.order; ++i) {
    append_format(out, "%s %d: %.3f", i == 1 ? "" : ",", i, shown(results.BondOrder(i, i)));
  }
  out += tr("\n  bond orders:");
  bool first = true;
  for (const PiBond& bond : calculation.model.bonds) {
    append_format(out, "%s %d-%d: %.3f", first ? "" : ",", bond.a, bond.b,
                  shown(results.BondOrder(bond.a, bond.b)));
    first = false;
  }
  out += "\n";
}

// The label right-aligned in `width` characters (a label may hold a two-byte letter: L·, π).
std::string padded(std::string_view label, std::size_t width) {
  std::size_t characters = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "L·" is 3 bytes but 2
  // characters, so width 8 puts 6 spaces before it.
  for (const char c : label)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return std::string(width > characters ? width - characters : 0, ' ') + std::string(label);
}

// Every per-atom index the catalogue declares and the calculation gave, a column each.
void append_atom_table(std::string& out, const ResultView& view) {
  // This must equal the width in the "%8.3f" below, or the numbers no longer stand under their
  // labels.
  constexpr std::size_t kWidth = 8;
  const std::vector<AtomColumn> columns = atom_columns(view);
  if (columns.empty()) return;
  out += tr("  per atom:\n");
  out += "    atom";
  for (const AtomColumn& column : columns)
    out += padded(column.column->label, kWidth);
  out += "\n";
  // The view must hold a dense result, since the row count comes from its model.
  const std::size_t atoms = view.dense->model.atoms.size();
  for (std::size_t i = 0; i < atoms; ++i) {
    append_format(out, "  %6zu", i + 1);
    for (const AtomColumn& column : columns) {
      // A column shorter than the atom list, or without a value for this atom, shows a dash, so
      // the later columns stay in line.
      const std::optional<double> value =
          i < column.values.size() ? column.values[i] : std::nullopt;
      if (value) {
        append_format(out, "%8.3f", shown(*value));
      } else {
        out += padded("-", kWidth);
      }
    }
    out += "\n";
  }
}

}  // namespace

void append_summary(std::string& out, const MoleculeOrigin& origin,
                    const Calculation& calculation) {
  const HuckelModel& model = calculation.model;
  out += model.title.empty() ? origin.name : model.title;
  out += "  (" + origin.source + ")\n";
  // Empty params mean the numbers came straight from the input matrix, and the line says so.
  append_format(out, tr("  %zu pi atoms, %d pi electrons, parameters: %s\n"), model.atoms.size(),
                model.electrons,
                model.params.empty() ? tr("as in the input matrix") : model.params.c_str());
  append_atoms(out, model);
  append_levels(out, calculation.results);
  append_energies(out, calculation);
  append_indices(out, calculation);
  append_atom_table(out, ResultView{origin, &calculation});
  append_analysis_summary(out, calculation);
  for (const Message& warning : model.warnings)
    out += tr("  warning: ") + warning.translated() + "\n";
}

}  // namespace tavolen
