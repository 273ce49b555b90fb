/*
 * Turns the text of a parameter file into a ParameterSet and answers lookups of h and k in it.
 * Each line loses its comment, is split into fields and is applied to the set, and the first line
 * that fails ends the reading with an error and no set. A map of the lines already used lives only
 * as long as the parse and catches repeated entries. Types are stored in one spelling, and the
 * lookups compare against that spelling, falling back from a type to its element for pairs only.
 */
#include "structure/params.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "textio/encoding.h"

namespace tavolen {
namespace {

// "N." is what a keyboard gives for the middle dot of "N·".
std::string canonical_type(std::string_view type) {
  std::string text(type);
  // A lone "." is left as it is; otherwise the last byte gives way to the two UTF-8 bytes of the
  // dot, so "N." and "N·" share one key.
  if (text.size() >= 2 && text.back() == '.') text.replace(text.size() - 1, 1, "\xC2\xB7");
  return text;
}

// The views point into the caller's text, which must outlive them. Counting '\r' as a blank lets
// files with CRLF line ends read the same.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
      ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
      ++at;
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

// A field as a message quotes it: bytes that are not printable UTF-8 (from a binary file)
// become '?', and a long one is cut.
std::string shown(std::string_view field) {
  constexpr std::size_t kMaxShown = 40;
  std::string out;
  for (std::size_t at = 0; at < field.size() && out.size() < kMaxShown;) {
    const auto c = static_cast<unsigned char>(field[at]);
    const std::size_t length = c < 0x80 ? 1 : utf8_sequence_length(field, at);
    // A length of 0 has to be handled here: adding it to `at` would leave the loop on the same
    // byte forever.
    if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F))) {
      out.push_back('?');
      ++at;
    } else {
      out.append(field.substr(at, length));
      at += length;
    }
  }
  if (out.size() >= kMaxShown) out += "...";
  return out;
}

// No Hückel parameter comes near this; a value past it would overflow the calculation.
constexpr double kMaxParameter = 100.0;

std::optional<double> number_of(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be consumed, so "0.5x" is refused. from_chars accepts "nan", which
  // compares false with the limit, hence the separate finiteness test.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      std::abs(value) > kMaxParameter) {
    return std::nullopt;
  }
  return value;
}

std::string bad_number(std::string_view text) {
  return "bad number '" + shown(text) + "' (a value from -100 to 100)";
}

// The line each atom type and pair was given on, so that a second entry is refused naming both.
using EntryLines = std::map<std::string, std::size_t, std::less<>>;

std::string repeated(const std::string& what, std::size_t first_line) {
  return what + " is given twice: first on line " + std::to_string(first_line);
}

// Applies one entry; returns a message when the line is not one.
std::string apply_entry(const std::vector<std::string_view>& fields, ParameterSet& set,
                        EntryLines& lines, std::size_t line) {
  // Needs at least one field; the caller skips empty lines.
  const std::string_view kind = fields[0];
  if (kind == "set" && fields.size() == 2) {
    set.name = shown(fields[1]);  // it names the set in messages
    return {};
  }
  if (kind == "atom" && fields.size() == 4) {
    const auto h = number_of(fields[2]);
    const auto k = number_of(fields[3]);
    // Both numbers are checked before anything is stored.
    if (!h) return bad_number(fields[2]);
    if (!k) return bad_number(fields[3]);
    const std::string type = canonical_type(fields[1]);
    const std::string key = "atom " + type;
    if (const auto first = lines.find(key); first != lines.end())
      return repeated("atom " + shown(type), first->second);
    lines.emplace(key, line);
    set.atoms[type] = {*h, *k};
    return {};
  }
  if (kind == "pair" && fields.size() == 4) {
    const auto k = number_of(fields[3]);
    if (!k) return bad_number(fields[3]);
    const std::string a = canonical_type(fields[1]);
    const std::string b = canonical_type(fields[2]);
    // Sorting the two types makes "pair O: N· 1" and "pair N· O: 1" the same key, so the reversed
    // form counts as a repeat.
    const std::string key = "pair " + std::min(a, b) + " " + std::max(a, b);
    if (const auto first = lines.find(key); first != lines.end())
      return repeated("pair " + shown(a) + " " + shown(b), first->second);
    lines.emplace(key, line);
    // Stored both ways round, so a lookup need not try the swapped order.
    set.pairs[{a, b}] = *k;
    set.pairs[{b, a}] = *k;
    return {};
  }
  // The keyword is not counted: "atom N· 0.5" is reported with 2 values.
  return "expected 'set NAME', 'atom TYPE h k' or 'pair TYPE TYPE k', not '" + shown(kind) +
         "' with " + std::to_string(fields.size() - 1) + " values";
}

}  // namespace

// Takes one capital and the lower-case letters after it; a type that doesn't start with a capital
// gives an empty string.
std::string element_of_type(std::string_view type) {
  std::size_t length = 0;
  if (!type.empty() && std::isupper(static_cast<unsigned char>(type[0]))) {
    length = 1;
    while (length < type.size() && std::islower(static_cast<unsigned char>(type[length])))
      ++length;
  }
  return std::string(type.substr(0, length));
}

std::optional<AtomParameters> ParameterSet::atom(std::string_view type) const {
  // Answered before the map is searched, so no entry in a file can change carbon.
  if (type == "C" || type == "C+" || type == "C-" || type == "C\xC2\xB7")
    return AtomParameters{0.0, 1.0};
  const auto found = atoms.find(type);
  if (found == atoms.end()) return std::nullopt;
  return found->second;
}

std::optional<double> ParameterSet::pair(std::string_view type_a, std::string_view type_b) const {
  const std::string a(type_a);
  const std::string b(type_b);
  // From most to least specific: for "N·" and "O:" the keys are N·/O:, N·/O, N/O: and N/O, and the
  // first one listed wins.
  for (const auto& key :
       {std::pair{a, b}, std::pair{a, element_of_type(b)}, std::pair{element_of_type(a), b},
        std::pair{element_of_type(a), element_of_type(b)}}) {
    if (const auto found = pairs.find(key); found != pairs.end()) return found->second;
  }
  return std::nullopt;
}

ParameterReading parse_parameter_set(std::string_view text, const std::string& fallback_name) {
  ParameterSet set;
  set.name = fallback_name;
  std::size_t line_number = 0;
  std::size_t at = 0;
  EntryLines lines;
  // `<=` lets an empty last line through, which is skipped; `at` then becomes size + 1 and ends
  // the loop.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Counted before blank and comment lines are skipped, so messages give the line's real
    // position in the file.
    ++line_number;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.empty()) continue;
    if (std::string message = apply_entry(fields, set, lines, line_number); !message.empty()) {
      return {std::nullopt, "line " + std::to_string(line_number) + ": " + message};
    }
  }
  return {std::move(set), {}};
}

}  // namespace tavolen
