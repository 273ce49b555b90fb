/*
 * Makes the changes a run asks for in a model before it is solved, and hands the model to the
 * analyses as a PiSystem. The changes work in place on the electrons, bonds and matrix. A new
 * charge or an omega run also drops the localized energy, whose reference no longer fits, and
 * leaves the reason in its place.
 */
#include "compute/model_changes.h"

#include <cmath>
#include <cstdio>

#include "analysis/analysis.h"
#include "analysis/omega.h"

namespace tavolen {
namespace {

std::string pair_text(const std::pair<int, int>& pair) {
  return std::to_string(pair.first) + "-" + std::to_string(pair.second);
}

void forget_localized_energy(HuckelModel& model, Message reason) {
  // The first reason stays: with --charge 1 and --omega together, the message names the charge.
  if (!model.localized_energy) return;
  model.localized_energy.reset();
  model.localized_reason = tr_message("delocalization energy not defined: %s", std::move(reason));
}

}  // namespace

void apply_charge(HuckelModel& model, int charge) {
  // Taken in long long, since the difference of two ints can overflow. Six electrons with charge 2
  // leave 4, with charge -2 they become 8.
  const long long electrons = static_cast<long long>(model.electrons) - charge;
  if (electrons < 0) {
    throw StructureError(tr_message("--charge %s leaves %s pi electrons", charge, electrons));
  }
  if (charge == 0) return;
  model.electrons = static_cast<int>(electrons);
  forget_localized_energy(model, tr_message("the electron count was set by --charge"));
}

void apply_twists(HuckelModel& model, const std::vector<std::pair<int, int>>& twists) {
  for (const auto& pair : twists) {
    // The bond is looked up with its smaller atom first, so the pair 5-2 finds bond 2-5.
    const int a = std::min(pair.first, pair.second);
    const int b = std::max(pair.first, pair.second);
    PiBond* found = nullptr;
    for (PiBond& bond : model.bonds)
      if (bond.a == a && bond.b == b) found = &bond;
    if (found == nullptr) {
      throw UsageRefusal(
          tr_message("--twist %s: pi atoms %s and %s are not bonded", pair_text(pair), a, b));
    }
    // The bond and both halves of the matrix change together, which keeps the matrix symmetric. A
    // pair listed twice gets its first sign back.
    found->k = -found->k;
    model.matrix(a, b) = model.matrix(b, a) = found->k;
  }
}

OmegaResult apply_omega(HuckelModel& model, double w) {
  std::vector<int> charges;
  for (const PiAtom& atom : model.atoms) {
    // A single atom without a core charge refuses the whole model.
    const std::optional<int> z = core_charge(atom);
    if (!z) {
      throw UsageRefusal(
          tr_message("--omega needs the atoms' core charges, which a classic input file (a "
                     "matrix without atom types) does not give"));
    }
    charges.push_back(*z);
  }
  const OmegaRun run = omega_technique(model.matrix, model.electrons, charges, w);
  if (!run.converged) {
    char change[32];
    std::snprintf(change, sizeof change, "%.3g", run.last_change);
    throw StructureError(
        tr_message("the omega technique did not converge in %s steps (the last change of h was "
                   "%s)",
                   run.iterations, change));
  }
  // Reached only by a converged run, so a failed one never puts its matrix into the model.
  model.matrix = run.matrix;
  forget_localized_energy(model, tr_message("the omega technique changed the Coulomb integrals"));
  OmegaResult result{w, run.iterations, {}};
  // Matrix indices start at 1, so h[0] belongs to pi atom 1.
  for (int r = 1; r <= model.matrix.order; ++r)
    result.h.push_back(model.matrix(r, r));
  return result;
}

PiSystem pi_system_of(const HuckelModel& model, bool electrons_changed, bool twisted) {
  PiSystem system;
  // Past kPolynomialAtoms the matrix is left out, which spares copying a large one.
  if (model.matrix.order <= kPolynomialAtoms) system.matrix = model.matrix;
  system.electrons = model.electrons;
  system.structure = !model.params.empty();
  system.twisted = twisted;
  system.electrons_changed = electrons_changed;
  for (const PiAtom& atom : model.atoms) {
    // The formal charge is rounded to a whole number, halves away from zero: 0.5 becomes 1.
    system.atoms.push_back({atom.element == "C", atom.hydrogens, core_charge(atom),
                            whole_electrons(atom),
                            static_cast<int>(std::lround(atom.formal_charge))});
  }
  for (const PiBond& bond : model.bonds)
    system.bonds.push_back({bond.a, bond.b, bond.k, bond.kekule_double});
  return system;
}

}  // namespace tavolen
