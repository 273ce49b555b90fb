#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/matchings.h"
#include "analysis/pi_system.h"
#include "textio/message.h"

namespace tavolen {

/// The work the Kekulé count (with the Pauling bond orders) may do: states of its transfer
/// matrix visited, each step of each pass. A benzenoid of a few hundred atoms fits; past it the
/// count is left out with a warning.
inline constexpr long long kKekuleStates = 4'000'000;

/// The work the Clar search may do, over all the Kekulé tests of its candidate sextet sets.
inline constexpr long long kClarStates = 4'000'000;

/// A Clar structure: the most sextet rings no two of which share an atom whose removal leaves
/// a Kekulé structure of the rest, with the double bonds of one such Kekulé structure.
struct ClarStructure {
  int number = 0;                            ///< the Clar number, the count of sextets
  std::vector<std::vector<int>> sextets;     ///< each sextet's ring, pi atoms from 1 in order
  std::vector<std::pair<int, int>> doubles;  ///< the other double bonds, pi atoms from 1, a < b
};

/// Resonance theory of a pi system: its Kekulé structures as perfect matchings of its graph.
struct ResonanceTheory {
  std::optional<BigCount> kekule_structures;  ///< none when not counted (see the warnings)
  /// For each bond of the system, the fraction of Kekulé structures in which it is double;
  /// empty when there is no Kekulé structure or the count was not made.
  std::vector<double> pauling;
  std::optional<ClarStructure> clar;  ///< none without a Kekulé structure or past its budget
  std::vector<Message> warnings;
};

/// Why resonance theory does not apply to `system` (empty when it does): it needs a structure
/// whose every pi atom gives one electron, in the molecule's own electron count.
Message resonance_refusal(const PiSystem& system);

/// Kekulé structures, Pauling bond orders and a Clar structure of `system`, within the budgets;
/// `system` must be one resonance_refusal accepts.
ResonanceTheory resonance_theory(const PiSystem& system, long long kekule_states = kKekuleStates,
                                 long long clar_states = kClarStates);

}  // namespace tavolen
