#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/matchings.h"

namespace tavolen {

/// One resonance form of a pi system: where its double bonds are, and what each atom is then.
struct ResonanceForm {
  std::vector<std::string> types;            ///< each pi atom's type in this form
  std::vector<int> electrons;                ///< the pi electrons each brings in this form
  std::vector<int> charges;                  ///< each one's formal charge in this form
  std::vector<std::pair<int, int>> doubles;  ///< the double bonds, pi atoms from 0
};

/// The type of pi atom `atom` with `charge` when it is in a double bond (`paired`) or holds
/// `electrons` of its own outside one; empty when it cannot be so.
using FormTyper =
    std::function<std::string(std::size_t atom, int charge, int electrons, bool paired)>;

/// The forms found and whether the search found them all.
struct FormSearch {
  std::vector<ResonanceForm> forms;
  bool complete = true;
};

/// The most resonance forms searched for.
inline constexpr std::size_t kMaxForms = 256;

/// The resonance forms of `graph` reached from `written` by moving each atom outside the double
/// bonds (a lone pair, a cationic, anionic or radical centre) to another atom while the rest keep
/// a Kekulé structure, with no more charged atoms than `written` has; `written` first. Of them
/// those with the fewest charged atoms and then the fewest charged carbons (a charge on the
/// heteroatom that bears it rather than on a carbon). At most kMaxForms forms and
/// `budget_states` states of the Kekulé tests.
FormSearch resonance_forms(const MatchingGraph& graph, const ResonanceForm& written,
                           const FormTyper& type_of, const std::vector<bool>& carbon,
                           long long budget_states);

}  // namespace tavolen
