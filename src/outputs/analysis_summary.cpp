/*
 * Writes the results of the analyses as readable lines at the end of a string the caller owns.
 * Each section decides from its optional values whether to print, to say that there is nothing, or
 * to stay silent. Numbers go through one rounding helper and labels through the translation, while
 * the text of an attack order is shared by the summary and the diagram's notes.
 */
#include "outputs/analysis_summary.h"

#include <cmath>
#include <cstdio>

#include "textio/translation.h"

namespace tavolen {
namespace {

// A fixed three-decimal value without a negative zero.
double shown(double value) {
  // "%.3f" would print -0.0002 as "-0.000"; whatever rounds to zero at three decimals becomes a
  // plain 0.0 first, while -0.0007 is kept and prints as "-0.001".
  return std::fabs(value) < 5e-4 ? 0.0 : value;
}

std::string fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", shown(value));
  return text;
}

void append_orders(std::string& out, const LocalizationEnergies& energies) {
  out += tr("  orders of attack (by localization energy, most reactive first):\n");
  const std::pair<const char*, const std::vector<std::optional<double>>*> kinds[] = {
      {tr("    electrophilic: "), &energies.electrophilic},
      {tr("    radical:       "), &energies.radical},
      {tr("    nucleophilic:  "), &energies.nucleophilic},
  };
  for (const auto& [label, values] : kinds) {
    const std::string order = attack_order_text(order_of_attack(*values));
    // An empty order means that no position could be ranked, and the line then says "none" instead
    // of ending after its label.
    out += label + (order.empty() ? std::string(tr("none")) : order) + "\n";
  }
}

void append_spins(std::string& out, const Calculation& calculation) {
  const Analysis& analysis = calculation.analysis;
  // Orbitals count from 1 and 0 stands for no SOMO, so this return also keeps the index below,
  // somo - 1, from wrapping around.
  if (analysis.somo == 0) return;
  const double x = calculation.results.Eigenvalues[static_cast<std::size_t>(analysis.somo) - 1];
  out += tr_format("  SOMO: orbital %d, x = %s\n", analysis.somo, fixed(x).c_str());
  out += tr("  spin densities:");
  for (std::size_t r = 0; r < analysis.spin_densities.size(); ++r) {
    out += (r == 0 ? " " : ", ") + std::to_string(r + 1) + ": " + fixed(analysis.spin_densities[r]);
  }
  out += "\n";
}

void append_aromaticity(std::string& out, const Analysis& analysis) {
  // The energy and its percentage share a line, so both must be there; if either is missing the
  // line reads "not computed". REPE is simply left out when absent.
  if (analysis.tre && analysis.percent_tre) {
    out += tr_format("  TRE: %s\xCE\xB2 (%.3f %%)\n", fixed(*analysis.tre).c_str(),
                     shown(*analysis.percent_tre));
  } else {
    out += tr("  TRE: not computed\n");
  }
  if (analysis.repe) out += tr_format("  REPE: %s\xCE\xB2\n", fixed(*analysis.repe).c_str());
}

void append_resonance(std::string& out, const Calculation& calculation) {
  const auto& resonance = calculation.analysis.resonance;
  // Without a resonance result the stored refusal gives the reason, and nothing else of this
  // section is printed.
  if (!resonance) {
    out += tr_format("  Kekul\xC3\xA9 structures: not counted (%s)\n",
                     calculation.analysis.resonance_refusal.translated().c_str());
    return;
  }
  // A missing count ends the section too, so the Pauling orders and the Clar number appear only
  // below a Kekulé line.
  if (!resonance->kekule_structures) return;
  out += tr_format("  Kekul\xC3\xA9 structures: %s\n",
                   decimal_text(*resonance->kekule_structures).c_str());
  if (!resonance->pauling.empty()) {
    out += tr("  Pauling bond orders:");
    // The orders match the bonds by index; the second bound stops the loop if there are fewer
    // orders than bonds.
    for (std::size_t i = 0; i < calculation.model.bonds.size() && i < resonance->pauling.size();
         ++i) {
      const PiBond& bond = calculation.model.bonds[i];
      out += i == 0 ? " " : ", ";
      out += std::to_string(bond.a);
      out += '-';
      out += std::to_string(bond.b);
      out += ": ";
      out += fixed(resonance->pauling[i]);
    }
    out += "\n";
  }
  if (!resonance->clar) return;
  std::string sextets;
  // The empty string marks the first ring, which opens the parenthesis; later ones add ";". Rings
  // {1,2,3} and {4,5,6} give " (sextets: 1-2-3; 4-5-6", and the closing parenthesis is added below
  // only if something was opened.
  for (const std::vector<int>& ring : resonance->clar->sextets) {
    sextets += sextets.empty() ? " (sextets:" : ";";
    for (std::size_t i = 0; i < ring.size(); ++i) {
      sextets += i == 0 ? ' ' : '-';
      sextets += std::to_string(ring[i]);
    }
  }
  if (!sextets.empty()) sextets += ")";
  out += tr_format("  Clar number: %d%s\n", resonance->clar->number, sextets.c_str());
}

}  // namespace

// Positions within a group are equally reactive and joined by " = ", and groups are joined by " >
// ". No groups give an empty string, which append_orders turns into "none" and attack_notes leaves
// as it is after the colon.
std::string attack_order_text(const std::vector<std::vector<int>>& groups) {
  std::string text;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) text += " > ";
    for (std::size_t i = 0; i < groups[g].size(); ++i) {
      if (i > 0) text += " = ";
      text += std::to_string(groups[g][i]);
    }
  }
  return text;
}

std::vector<std::string> attack_notes(const Calculation& calculation) {
  const Analysis& analysis = calculation.analysis;
  if (!analysis.localization) return {};
  // The pairs point at the vectors inside the calculation instead of copying them, so they are
  // good only while it lives, which covers this call.
  const std::pair<const char*, const std::vector<std::optional<double>>*> kinds[] = {
      {tr("electrophilic attack"), &analysis.localization->electrophilic},
      {tr("radical attack"), &analysis.localization->radical},
      {tr("nucleophilic attack"), &analysis.localization->nucleophilic},
  };
  std::vector<std::string> notes;
  for (const auto& [label, energies] : kinds)
    notes.push_back(std::string(label) + ": " + attack_order_text(order_of_attack(*energies)));
  return notes;
}

void append_analysis_summary(std::string& out, const Calculation& calculation) {
  const Analysis& analysis = calculation.analysis;
  // append_orders takes the energies themselves, so their presence is checked here; the next three
  // functions check their own.
  if (analysis.localization) append_orders(out, *analysis.localization);
  append_spins(out, calculation);
  append_aromaticity(out, analysis);
  append_resonance(out, calculation);
  if (calculation.omega) {
    out += tr_format("  omega technique: w = %.3f, self-consistent after %d steps\n",
                     calculation.omega->w, calculation.omega->iterations);
  }
}

}  // namespace tavolen
