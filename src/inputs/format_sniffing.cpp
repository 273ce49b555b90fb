#include "inputs/format_sniffing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace tavolen {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Lines enough to see a molfile's counts line and a few SMILES; the last line of the head may
// be cut, so it is left out unless the head is the whole file.
constexpr std::size_t kLinesLooked = 24;

std::vector<std::string_view> first_lines(std::string_view head, bool whole) {
  if (head.starts_with(kUtf8ByteOrderMark)) head.remove_prefix(kUtf8ByteOrderMark.size());
  std::vector<std::string_view> lines;
  while (!head.empty() && lines.size() < kLinesLooked) {
    const std::size_t end = head.find('\n');
    if (end == std::string_view::npos && !whole) break;
    std::string_view line = head.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool blank(std::string_view line) {
  return trimmed(line).empty();
}

// The first value of a line as the classic reader separates values: up to a blank, a comma or
// a slash.
std::string_view first_value(std::string_view line) {
  line = trimmed(line);
  return line.substr(0, line.find_first_of(" \t,/"));
}

bool is_integer(std::string_view text) {
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

bool is_real(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> found;
  for (;;) {
    line = trimmed(line);
    if (line.empty()) return found;
    const std::size_t end = line.find_first_of(" \t");
    found.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return found;
    line.remove_prefix(end);
  }
}

bool is_element_symbol(std::string_view text) {
  return (text.size() == 1 || text.size() == 2) &&
         std::isupper(static_cast<unsigned char>(text[0])) != 0 &&
         (text.size() == 1 || std::islower(static_cast<unsigned char>(text[1])) != 0);
}

bool is_xyz_frame(const std::vector<std::string_view>& lines) {
  if (lines.size() < 3 || !is_integer(trimmed(lines[0])) || trimmed(lines[0]).starts_with('-'))
    return false;
  const std::vector<std::string_view> atom = fields(lines[2]);
  return atom.size() >= 4 && is_element_symbol(atom[0]) && is_real(atom[1]) && is_real(atom[2]) &&
         is_real(atom[3]);
}

bool is_molfile(const std::vector<std::string_view>& lines) {
  return lines.size() >= 4 && (lines[3].find("V2000") != std::string_view::npos ||
                               lines[3].find("V3000") != std::string_view::npos);
}

bool is_classic(const std::vector<std::string_view>& lines) {
  auto line = std::find_if_not(lines.begin(), lines.end(), blank);
  if (line == lines.end()) return false;
  const std::string_view title = trimmed(*line);
  if (title.starts_with('\'') || title.starts_with('"')) return true;
  // An unquoted title: the atom count and the electron count follow on lines of their own.
  return lines.end() - line >= 3 && is_integer(first_value(line[1])) &&
         is_integer(first_value(line[2]));
}

// The length of the SMILES atom at the start of `text` (an organic-subset symbol, aromatic or
// not, a bracket atom or *); 0 for none.
std::size_t atom_length(std::string_view text) {
  if (text.starts_with("Cl") || text.starts_with("Br")) return 2;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    return close == std::string_view::npos ? 0 : close + 1;
  }
  constexpr std::string_view kOneLetterAtoms = "BCNOPSFIbcnops*";
  return kOneLetterAtoms.find(text.front()) != std::string_view::npos ? 1 : 0;
}

// Whether `token` reads as a SMILES string: atoms, bonds, branches, ring closures and dots,
// starting with an atom. A word of English fails on its first letter outside the atoms.
bool is_smiles_token(std::string_view token) {
  constexpr std::string_view kBetweenAtoms = "-=#$:/\\.()0123456789";
  if (token.empty() || atom_length(token) == 0) return false;
  while (!token.empty()) {
    std::size_t length = atom_length(token);
    if (length == 0 && kBetweenAtoms.find(token.front()) != std::string_view::npos) length = 1;
    if (length == 0 && token.size() >= 3 && token.front() == '%' &&
        std::isdigit(static_cast<unsigned char>(token[1])) != 0 &&
        std::isdigit(static_cast<unsigned char>(token[2])) != 0)
      length = 3;
    if (length == 0) return false;
    token.remove_prefix(length);
  }
  return true;
}

bool is_smiles_list(const std::vector<std::string_view>& lines) {
  bool any = false;
  for (std::string_view line : lines) {
    if (blank(line) || line.starts_with('#')) continue;
    const std::vector<std::string_view> words = fields(line);
    if (!is_smiles_token(words.front())) return false;
    any = true;
  }
  return any;
}

bool has_record_end(const std::vector<std::string_view>& lines, std::string_view head) {
  return std::any_of(lines.begin(), lines.end(),
                     [](std::string_view line) { return line.starts_with("$$$$"); }) ||
         head.find("\n$$$$") != std::string_view::npos;
}

}  // namespace

std::optional<InputKind> sniffed_kind(std::string_view head, bool& many_records) {
  const bool whole = head.size() < kSniffedBytes;
  const std::vector<std::string_view> lines = first_lines(head, whole);
  many_records = false;
  if (lines.empty()) return std::nullopt;
  if (lines.front().starts_with("%%MatrixMarket")) return InputKind::kMatrixMarket;
  if (has_record_end(lines, head)) {
    many_records = true;
    return InputKind::kMolBlock;
  }
  if (is_molfile(lines)) return InputKind::kMolBlock;
  if (is_xyz_frame(lines)) return InputKind::kXyz;
  if (is_classic(lines)) return InputKind::kClassic;
  if (is_smiles_list(lines)) {
    many_records = true;
    return InputKind::kSmiles;
  }
  return std::nullopt;
}

}  // namespace tavolen
