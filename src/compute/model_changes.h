#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/pi_system.h"
#include "structure/model.h"
#include "structure/reading.h"

namespace tavolen {

/// What a run changes in every molecule's model before it is calculated.
struct ModelChanges {
  std::optional<int> charge;                ///< --charge: the pi electrons less this
  std::vector<std::pair<int, int>> twists;  ///< --twist: bonds whose beta changes sign
  std::optional<double> omega;              ///< --omega: the w of the omega technique
};

/// A molecule refused because an option does not fit it: the command line is at fault.
class UsageRefusal : public StructureError {
 public:
  using StructureError::StructureError;
};

/// The omega technique's end, as the results show it.
struct OmegaResult {
  double w = 0.0;
  int iterations = 0;
  std::vector<double> h;  ///< the self-consistent h_r in pi-atom order
};

/// Removes `charge` from the model's pi electrons; throws StructureError when fewer than none
/// would be left.
void apply_charge(HuckelModel& model, int charge);

/// Changes the sign of the resonance integral of each bond of `twists` (pi atoms from 1);
/// throws UsageRefusal naming a pair that is not bonded.
void apply_twists(HuckelModel& model, const std::vector<std::pair<int, int>>& twists);

/// Runs the omega technique on the model and leaves the self-consistent h_r on its matrix's
/// diagonal; throws UsageRefusal for a model without atom types and StructureError when the
/// iteration does not converge.
OmegaResult apply_omega(HuckelModel& model, double w);

/// The pi system of a model as the analyses take it.
PiSystem pi_system_of(const HuckelModel& model, bool electrons_changed, bool twisted);

}  // namespace tavolen
