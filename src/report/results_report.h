#pragma once

#include "huckel/run_data.h"
#include "textio/layout.h"

namespace tavolen {

// ESCRIBE: historical routine name (docs/ARCHITECTURE.md, "Names in the code").

/// First stretch of the report: title, counts, matrix, performance index, eigenvalues and
/// eigenvectors, the levels with their coefficients, HOMO, LUMO and the total pi energy.
void ESCRIBE(Destination& report, const HuckelInput& input, const HuckelResults& results);

/// Heading of the reactivity indices and the pi-electron densities (the diagonal of BondOrder).
void write_densities(Destination& report, const HuckelInput& input, const HuckelResults& results);
/// Bond-order heading and one list of (i, j, p_ij), j > i, for each atom i.
void write_bond_orders(Destination& report, const HuckelInput& input, const HuckelResults& results);
/// Free-valence heading and list.
void write_free_valences(Destination& report, const HuckelInput& input,
                         const HuckelResults& results);
/// Self-polarizability heading (written before the values are computed).
void write_self_polarizability_heading(Destination& report);
/// Self-polarizability list.
void write_self_polarizabilities(Destination& report, const HuckelInput& input,
                                 const HuckelResults& results);
/// Squared coefficients of the HOMO, then of the LUMO.
void write_frontier_coefficients(Destination& report, const HuckelInput& input,
                                 const HuckelResults& results);

/// The whole report of a computed run: ESCRIBE, an empty record, then every index section.
void write_results_report(Destination& report, const HuckelInput& input,
                          const HuckelResults& results);

}  // namespace tavolen
