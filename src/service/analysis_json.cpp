/*
 * Writes the analysis part of a molecule's JSON document as a run of keys with their values. One
 * entry function calls a helper for each group of results, and all of them append to the same
 * writer, so the order of the calls is the order of the keys. No object is opened around the
 * groups: the caller must have one open already and close it afterwards. An analysis that was not
 * made is written as null, except the omega group, which is left out whole.
 */
#include "service/analysis_json.h"

namespace tavolen {
namespace {

// An empty vector gives an empty array here, not null.
void write_numbers(JsonWriter& json, const std::vector<double>& values) {
  json.begin_array();
  for (double value : values)
    json.value(value);
  json.end_array();
}

// Each entry is handed on as an optional, the empty ones included, so that an entry's place in the
// array stays its place in the vector.
void write_optional_numbers(JsonWriter& json, const std::vector<std::optional<double>>& values) {
  json.begin_array();
  for (const std::optional<double>& value : values)
    json.value(value);
  json.end_array();
}

// For results whose empty vector means there is nothing to report: {} becomes null, {0.5} becomes
// an array of one number.
void write_numbers_or_null(JsonWriter& json, const std::vector<double>& values) {
  values.empty() ? json.null() : write_numbers(json, values);
}

void write_localization(JsonWriter& json, const Analysis& analysis) {
  json.key("localization_energies");
  // The key is already written, so a value has to follow before returning, or the next key would
  // land where a value belongs.
  if (!analysis.localization) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("electrophilic");
  write_optional_numbers(json, analysis.localization->electrophilic);
  json.key("radical");
  write_optional_numbers(json, analysis.localization->radical);
  json.key("nucleophilic");
  write_optional_numbers(json, analysis.localization->nucleophilic);
  json.end_object();
}

void write_superdelocalizabilities(JsonWriter& json, const Analysis& analysis) {
  json.key("superdelocalizabilities");
  if (!analysis.superdelocalizabilities) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("electrophilic");
  write_numbers(json, analysis.superdelocalizabilities->electrophilic);
  json.key("nucleophilic");
  write_numbers(json, analysis.superdelocalizabilities->nucleophilic);
  json.key("radical");
  write_numbers(json, analysis.superdelocalizabilities->radical);
  json.end_object();
}

void write_densities(JsonWriter& json, const Analysis& analysis) {
  json.key("spin_densities");
  write_numbers(json, analysis.spin_densities);
  // The object is always written; its two members become null separately, so one orbital's density
  // can be there without the other's.
  json.key("frontier_densities");
  json.begin_object();
  json.key("homo");
  write_numbers_or_null(json, analysis.homo_density);
  json.key("lumo");
  write_numbers_or_null(json, analysis.lumo_density);
  json.end_object();
}

void write_aromaticity(JsonWriter& json, const Analysis& analysis) {
  json.key("aromaticity");
  json.begin_object();
  json.key("tre");
  json.value(analysis.tre);
  json.key("percent_tre");
  json.value(analysis.percent_tre);
  json.key("repe");
  json.value(analysis.repe);
  json.end_object();
  json.key("matching_polynomial");
  // Both polynomials are tested separately: one may be null while the other has its coefficients,
  // in the order the vector holds them.
  analysis.matching_polynomial ? write_numbers(json, *analysis.matching_polynomial) : json.null();
  json.key("characteristic_polynomial");
  analysis.characteristic_polynomial ? write_numbers(json, *analysis.characteristic_polynomial)
                                     : json.null();
}

void write_omega(JsonWriter& json, const std::optional<OmegaResult>& omega) {
  // Returns before the key is written, so a calculation without the omega technique has no such
  // key at all.
  if (!omega) return;
  json.key("omega");
  json.begin_object();
  json.key("w");
  json.value(omega->w);
  json.key("iterations");
  json.value(omega->iterations);
  json.key("h");
  write_numbers(json, omega->h);
  json.end_object();
}

void write_clar(JsonWriter& json, const std::optional<ClarStructure>& clar) {
  json.key("clar");
  if (!clar) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("number");
  json.value(clar->number);
  json.key("sextets");
  json.begin_array();
  for (const std::vector<int>& ring : clar->sextets) {
    json.begin_array();
    for (const int atom : ring)
      json.value(atom);
    json.end_array();
  }
  json.end_array();
  json.key("double_bonds");
  json.begin_array();
  // Each double bond becomes an array of two, so the pair (1, 2) is written as [1,2].
  for (const auto& [a, b] : clar->doubles) {
    json.begin_array();
    json.value(a);
    json.value(b);
    json.end_array();
  }
  json.end_array();
  json.end_object();
}

// The count as a JSON integer of every digit, however long.
void write_resonance(JsonWriter& json, const Analysis& analysis) {
  json.key("kekule_structures");
  // Null stands both for no resonance analysis and for one without a count. The digits go in as
  // text because a double would round counts beyond 2^53.
  if (analysis.resonance && analysis.resonance->kekule_structures)
    json.raw_values(decimal_text(*analysis.resonance->kekule_structures));
  else
    json.null();
  write_clar(json, analysis.resonance ? analysis.resonance->clar : std::nullopt);
}

}  // namespace

void write_analysis_json(JsonWriter& json, const Calculation& calculation) {
  const Analysis& analysis = calculation.analysis;
  write_localization(json, analysis);
  write_superdelocalizabilities(json, analysis);
  write_densities(json, analysis);
  write_aromaticity(json, analysis);
  write_resonance(json, analysis);
  write_omega(json, calculation.omega);
}

}  // namespace tavolen
