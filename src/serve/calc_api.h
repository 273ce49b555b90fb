#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "structure/params.h"

namespace tavolen {

/// What the lab calculates with: the parameter sets it offers (a request names one of them,
/// never a file) and the largest pi system it takes.
struct LabSettings {
  std::map<std::string, ParameterSet, std::less<>> sets;
  long long max_atoms = 300;
};

/// An HTTP status and the JSON body that goes with it.
struct ApiAnswer {
  int status = 200;
  std::string body;
};

/// {"error": message}, the body of every refusal that names no molecule.
std::string error_body(std::string_view message);

/// The results the documents hold, declared once in the results catalogue, as a JSON array of
/// {key, scope, unit, description, columns: [{key, label}]} with each description in `language`
/// (English when it has no catalogue): what the page's tables name their columns from.
std::string results_body(std::string_view language);

/// Answers a POST /api/calc body: 200 with the document of `tavolen calc --json` (plus
/// "pictures" and "report" when asked), 400 for a malformed request, 422 for a molecule refused
/// with the command line's message. Never throws for bad input.
ApiAnswer answer_calc(std::string_view body, const LabSettings& lab);

}  // namespace tavolen
