/*
 * Turns the JSON text of a calculation request into a CalcRequest, or throws RequestError at the
 * first thing wrong. parse_calc_request checks the nesting depth on the raw text, parses, settles
 * that exactly one molecule is given, then hands each key to read_key, which passes the value to a
 * reader for its type. Those readers fill the request in place and report through bad() as status
 * 400; a number of the right type but out of range for h or k is 422. Whether atom numbers exist
 * in the molecule isn't checked here.
 */
#include "serve/calc_request.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace tavolen {
namespace {

using Json = nlohmann::json;

// Being [[noreturn]], this lets callers use a value right after the check and lets twist_pair end
// without a return.
[[noreturn]] void bad(std::string message) {
  throw RequestError{400, std::move(message)};
}

// The parser recurses into each array and object: a body of a million '[' would take the
// stack, so depth is counted on the text first.
bool nested_too_deep(std::string_view body) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so the quote in \" doesn't end the string and brackets
        // after it aren't counted.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Counts before comparing: 32 open brackets pass, the 33rd is refused.
      if (++depth > kMaxRequestDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Value as quoted in error messages, at most 40 characters: a longer dump keeps 37 and gains
// "...". The replace handler keeps dump() from throwing on invalid UTF-8 while an error is being
// reported.
std::string shown(const Json& value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

int whole_number(const Json& value, const std::string& key, int low) {
  // The type test comes first because get<long long>() would quietly truncate 2.5 to 2.
  if (!value.is_number_integer() || value.get<long long>() < low ||
      value.get<long long>() > std::numeric_limits<int>::max()) {
    bad("\"" + key + "\" must be a whole number of at least " + std::to_string(low) + ", not " +
        shown(value));
  }
  return static_cast<int>(value.get<long long>());
}

double parameter_value(const Json& value, const std::string& place) {
  if (!value.is_number() || !std::isfinite(value.get<double>())) {
    bad(place + " must be a number, not " + shown(value));
  }
  const double number = value.get<double>();
  // Exactly 10 or -10 is accepted. The message spells the limits out, so it has to change together
  // with kMaxParameter.
  if (std::abs(number) > kMaxParameter) {
    throw RequestError{422, place + " is " + shown(value) + ", outside -10 to 10"};
  }
  return number;
}

// Returns 0 for anything but a positive number filling the whole text: "12" gives 12, while "",
// "0", "-3", "+3" and "12a" give 0.
int atom_number(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < 1) return 0;
  return number;
}

std::string checked_text(const Json& value, const std::string& key) {
  if (!value.is_string()) bad("\"" + key + "\" must be a string, not " + shown(value));
  return value.get<std::string>();
}

bool checked_flag(const Json& value, const std::string& key) {
  if (!value.is_boolean()) bad("\"" + key + "\" must be true or false, not " + shown(value));
  return value.get<bool>();
}

// A molfile's first line names its molecule, as a .mol file's does.
MoleculeJob molfile_job(const std::string& block) {
  MoleculeJob job;
  job.kind = InputKind::kMolBlock;
  job.source = "molfile";
  job.text = block;
  std::string first = block.substr(0, block.find_first_of("\r\n"));
  while (!first.empty() && (first.back() == ' ' || first.back() == '\t'))
    first.pop_back();
  job.name = first.empty() ? "molfile" : first;
  // A blank block is recorded on the job instead of thrown, so parsing the request still succeeds.
  if (block.find_first_not_of(" \t\r\n") == std::string::npos)
    job.error = tr_message("empty molfile");
  return job;
}

void read_h(const Json& value, ParameterOverrides& overrides) {
  if (!value.is_object()) bad("\"h\" must be an object of atom numbers, not " + shown(value));
  for (const auto& [key, h] : value.items()) {
    const int atom = atom_number(key);
    if (atom == 0) bad("\"h\" key '" + key.substr(0, 40) + "' is not a pi atom number");
    overrides.h[atom] = parameter_value(h, "h of atom " + key);
  }
}

void read_k(const Json& value, ParameterOverrides& overrides) {
  if (!value.is_object()) bad("\"k\" must be an object of \"I-J\" bonds, not " + shown(value));
  for (const auto& [key, k] : value.items()) {
    const auto pair = atom_pair(key);
    if (!pair) bad("\"k\" key '" + key.substr(0, 40) + "' is not a bond \"I-J\" of pi atoms");
    // atom_pair puts the lower atom first, so "1-2" and "2-1" set the same bond and the one read
    // later stands.
    overrides.k[*pair] = parameter_value(k, "k of bond " + key);
  }
}

std::pair<int, int> twist_pair(const Json& item) {
  if (item.is_string()) {
    if (const auto pair = atom_pair(item.get<std::string>())) return *pair;
  } else if (item.is_array() && item.size() == 2 && item[0].is_number_integer() &&
             item[1].is_number_integer()) {
    // Rebuilding the text sends both forms through the same checks: [3, 1] becomes "3-1" and
    // yields (1, 3), while [-1, 2] becomes "-1-2", whose first dash leaves an empty first number,
    // and is refused.
    if (const auto pair = atom_pair(std::to_string(item[0].get<long long>()) + "-" +
                                    std::to_string(item[1].get<long long>())))
      return *pair;
  }
  bad("\"twist\" item " + shown(item) + " is not a bond \"I-J\" of pi atoms");
}

void read_twist(const Json& value, CalcRequest& request) {
  if (!value.is_array()) bad("\"twist\" must be a list of \"I-J\" bonds, not " + shown(value));
  for (const Json& item : value)
    request.twist.push_back(twist_pair(item));
}

void read_omega(const Json& value, OmegaRequest& omega) {
  if (value.is_boolean()) {
    // A plain true leaves w unset, and settings_of then supplies the default. A number, even 0,
    // switches omega on with that w.
    omega.on = value.get<bool>();
  } else if (value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0) {
    omega.on = true;
    omega.w = value.get<double>();
  } else {
    bad("\"omega\" must be true, false or a number not below 0, not " + shown(value));
  }
}

// Keys arrive in the JSON object's order, not the sender's, so no branch may rely on another
// having run.
void read_key(const std::string& key, const Json& value, CalcRequest& request) {
  if (key == "smiles") {
    request.job = smiles_job(checked_text(value, key));
  } else if (key == "molfile") {
    request.job = molfile_job(checked_text(value, key));
  } else if (key == "params") {
    request.params = checked_text(value, key);
  } else if (key == "electrons") {
    request.electrons = whole_number(value, key, 0);
  } else if (key == "charge") {
    // Charge may be negative, so it can't share whole_number's lower bound: -2 passes, 1001 is
    // refused.
    if (!value.is_number_integer() || std::abs(value.get<long long>()) > 1000)
      bad("\"charge\" must be a whole number, not " + shown(value));
    request.charge = static_cast<int>(value.get<long long>());
  } else if (key == "omega") {
    read_omega(value, request.omega);
  } else if (key == "twist") {
    read_twist(value, request);
  } else if (key == "h") {
    read_h(value, request.overrides);
  } else if (key == "k") {
    read_k(value, request.overrides);
  } else if (key == "pictures") {
    request.pictures = checked_flag(value, key);
  } else if (key == "report") {
    request.report = checked_flag(value, key);
  } else if (key == "csv") {
    request.csv = checked_flag(value, key);
  } else if (key == "geometry") {
    request.geometry = checked_flag(value, key);
  } else if (key == "language") {
    request.language = checked_text(value, key).substr(0, 35);
  } else {
    bad("unknown key \"" + key.substr(0, 40) + "\"");
  }
}

}  // namespace

std::optional<std::pair<int, int>> atom_pair(std::string_view text) {
  // Splits at the first dash; "1-2-3" leaves "2-3" as the second number, which atom_number
  // rejects.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const int a = atom_number(text.substr(0, dash));
  const int b = atom_number(text.substr(dash + 1));
  if (a == 0 || b == 0 || a == b) return std::nullopt;
  return std::pair(std::min(a, b), std::max(a, b));
}

CalcRequest parse_calc_request(std::string_view body) {
  if (nested_too_deep(body)) {
    bad("the request nests deeper than " + std::to_string(kMaxRequestDepth) + " levels");
  }
  // With exceptions off, malformed text comes back as a discarded value, tested next.
  const Json document = Json::parse(body, nullptr, false);
  if (document.is_discarded()) bad("the request is not well-formed JSON");
  if (!document.is_object()) bad("the request must be a JSON object, not " + shown(document));
  // Equal answers mean both keys or neither, so the loop below sets the job once.
  if (document.contains("smiles") == document.contains("molfile")) {
    bad(document.contains("smiles") ? "give \"smiles\" or \"molfile\", not both"
                                    : "no molecule: give \"smiles\" or \"molfile\"");
  }
  CalcRequest request;
  for (const auto& [key, value] : document.items())
    read_key(key, value, request);
  // Tests presence, not value: a charge of 0 beside electrons is refused too.
  if (request.charge && request.electrons) bad("\"charge\" and \"electrons\" exclude each other");
  return request;
}

}  // namespace tavolen
