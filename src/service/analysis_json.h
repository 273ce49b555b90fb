#pragma once

#include "service/calculation.h"
#include "service/json_writer.h"

namespace tavolen {

/// The analyses' keys of a molecule's JSON document: localization energies,
/// superdelocalizabilities, spin and frontier densities, aromaticity, the polynomials and, when
/// the omega technique ran, its end.
void write_analysis_json(JsonWriter& json, const Calculation& calculation);

}  // namespace tavolen
