#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inputs/sources.h"
#include "structure/model.h"

namespace tavolen {

/// A request the lab answers with an error status instead of a result.
struct RequestError {
  int status = 400;     ///< 400 for a request that is not well formed, 422 for one refused
  std::string message;  ///< what was wrong and where, for the page to show
};

/// The Wheland-Mann omega technique as a request asks for it.
struct OmegaRequest {
  bool on = false;
  std::optional<double> w;  ///< the program's own W when not given
};

/// One POST /api/calc request, read and checked but not yet calculated.
struct CalcRequest {
  MoleculeJob job;  ///< the molecule, as `tavolen calc --smiles` or a molfile would read it
  std::string params = "streitwieser";
  std::optional<int> electrons;
  std::optional<int> charge;
  OmegaRequest omega;
  std::vector<std::pair<int, int>> twist;  ///< pi atom pairs I < J
  ParameterOverrides overrides;
  bool pictures = false;  ///< the SVG pictures beside the document
  bool report = false;    ///< the classic report beside the document
  bool csv = false;       ///< the CSV table (header and row) of `tavolen calc --csv` beside it
  bool geometry = false;  ///< the structure's atoms in three dimensions beside it
  /// The language of the pictures' texts and of the messages beside the document ("es"); the
  /// document itself stays English, as `tavolen calc --json` writes it.
  std::string language;
};

/// Requests nested deeper than this are refused before they are parsed.
inline constexpr int kMaxRequestDepth = 32;
/// The largest |h| or |k| a request may set.
inline constexpr double kMaxParameter = 10.0;

/// Reads a request body; throws RequestError (400) for one that is not a JSON object of the
/// documented keys and types, naming the key and the value.
CalcRequest parse_calc_request(std::string_view body);

/// "I-J" as two pi atom numbers I < J; nothing when the text is not that.
std::optional<std::pair<int, int>> atom_pair(std::string_view text);

}  // namespace tavolen
