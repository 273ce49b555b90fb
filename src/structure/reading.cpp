#include "structure/reading.h"

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include <cctype>
#include <mutex>
#include <ostream>
#include <streambuf>

#include "structure/model.h"
#include "textio/encoding.h"

namespace tavolen {
namespace {

// RDKit writes its warnings and errors to global loggers. They are pointed once at a stream
// whose buffer belongs to the calling thread, so each reading collects what RDKit said about it
// alone, and nothing reaches the terminal unasked.
thread_local std::string captured;

class CaptureBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) captured.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    captured.append(text, static_cast<std::size_t>(count));
    return count;
  }
};

void capture_rdkit_logs() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never destroyed: RDKit's loggers flush their stream when they are destroyed at exit,
    // after every static of this program.
    static std::ostream* const stream = new std::ostream(new CaptureBuffer);
    RDLog::InitLogs();
    for (const RDLogger& logger : {rdErrorLog, rdWarningLog}) {
      if (logger) {
        logger->dp_dest = stream;
        logger->df_owner = false;
      }
    }
    if (rdInfoLog) rdInfoLog->df_enabled = false;
  });
}

// RDKit's line without the repeat of the whole input it ends some with (the caller names the
// input), and cut to a length a terminal line and a JSON error take.
std::string bounded(std::string line) {
  for (const char* repeat : {" for input: '", " while parsing: "}) {
    if (const std::size_t input = line.find(repeat); input != std::string::npos) line.erase(input);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  constexpr std::size_t kMaxLine = 200;
  if (line.size() > kMaxLine) {
    line = std::string(utf8_prefix(line, kMaxLine)) + "...";
  }
  return line;
}

// The aromatic atoms a SMILES spells, counted from its text: lower-case symbols outside brackets
// (the organic subset's b, c, n, o, p, s; "Cl" and "Br" end in other letters) and bracket atoms
// whose symbol is lower-case. Each is a pi atom once read, and RDKit's parser itself takes
// seconds for tens of thousands of ring closures, so a SMILES far past the limit is refused
// before it is parsed.
void refuse_large_aromatic_text(const std::string& smiles, long long max_atoms) {
  // A short SMILES is parsed in microseconds, and then counted exactly.
  constexpr std::size_t kLongSmiles = 4096;
  if (smiles.size() < kLongSmiles || static_cast<long long>(smiles.size()) <= max_atoms) return;
  long long aromatic = 0;
  bool in_bracket = false;
  bool symbol_next = false;  // in a bracket, before its element symbol (after the isotope)
  for (const char c : smiles) {
    if (c == '[') {
      in_bracket = true;
      symbol_next = true;
    } else if (c == ']') {
      in_bracket = false;
    } else if (in_bracket && symbol_next && !std::isdigit(static_cast<unsigned char>(c))) {
      if (std::islower(static_cast<unsigned char>(c))) ++aromatic;
      symbol_next = false;
    } else if (!in_bracket && std::string_view("bcnops").find(c) != std::string_view::npos) {
      ++aromatic;
    }
  }
  if (aromatic > max_atoms) throw PastDenseLimit(too_many_atoms_message(aromatic, max_atoms));
}

// A NUL ends the text for RDKit's parser, which would read only what comes before it.
void refuse_nul(const std::string& text, const char* what) {
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    throw StructureError(tr_message("cannot read %s: NUL byte at position %s", what, nul + 1));
  }
}

// RDKit's lines, without their time stamps and repeats of the input.
std::vector<std::string> captured_lines() {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < captured.size()) {
    std::size_t end = captured.find('\n', at);
    if (end == std::string::npos) end = captured.size();
    std::string line = captured.substr(at, end - at);
    at = end + 1;
    if (line.size() > 11 && line[0] == '[' && line[9] == ']') line.erase(0, 11);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
      line.pop_back();
    if (line.empty() || line.find_first_not_of(" ^") == std::string::npos) continue;
    if (line.starts_with("SMILES Parse Error: Failed parsing SMILES")) continue;
    if (line.starts_with("SMILES Parse Error: ")) line.erase(0, 20);
    lines.push_back(bounded(std::move(line)));
  }
  captured.clear();
  return lines;
}

std::string first_or(const std::vector<std::string>& lines, const std::string& fallback) {
  return lines.empty() ? fallback : lines.front();
}

std::string shortened(const std::string& text) {
  return text.size() <= 60 ? text : text.substr(0, 57) + "...";
}

bool has_aromatic_part(const RDKit::ROMol& molecule) {
  for (const RDKit::Atom* atom : molecule.atoms())
    if (atom->getIsAromatic()) return true;
  for (const RDKit::Bond* bond : molecule.bonds())
    if (bond->getIsAromatic() || bond->getBondType() == RDKit::Bond::AROMATIC) return true;
  return false;
}

// What the model needs of RDKit's sanitization: valences, radicals and one Kekulé structure.
// Aromaticity, conjugation, hybridization and stereochemistry are left out: the model reads the
// pi system from the Kekulé structure, and perceiving them would cost more than the rest of a
// molecule's calculation.
//
// A structure already written as a Kekulé structure (most molfiles, SMILES in capitals) is not
// kekulized: RDKit's Kekulize first finds the smallest set of smallest rings, whatever it finds
// then, and that search grows as the square of a fused system's length (seconds for a polyacene
// of thousands of atoms).
void sanitize(RDKit::RWMol& molecule) {
  unsigned failed = 0;
  unsigned operations = RDKit::MolOps::SANITIZE_CLEANUP | RDKit::MolOps::SANITIZE_PROPERTIES |
                        RDKit::MolOps::SANITIZE_FINDRADICALS;
  if (has_aromatic_part(molecule)) operations |= RDKit::MolOps::SANITIZE_KEKULIZE;
  RDKit::MolOps::sanitizeMol(molecule, failed, operations);
}

// A molfile bond the model can take: single, double, triple or aromatic, or a dative bond (which
// the model refuses by name later). RDKit reads the query types (5 to 8) and numbers it does not
// know as query bonds, which match any bond and would drop the atoms they join from the pi system.
bool supported_bond(const RDKit::Bond& bond) {
  if (bond.hasQuery()) return false;
  switch (bond.getBondType()) {
    case RDKit::Bond::SINGLE:
    case RDKit::Bond::DOUBLE:
    case RDKit::Bond::TRIPLE:
    case RDKit::Bond::AROMATIC:
    case RDKit::Bond::DATIVE:
    case RDKit::Bond::DATIVEONE:
    case RDKit::Bond::DATIVEL:
    case RDKit::Bond::DATIVER:
      return true;
    default:
      return false;
  }
}

void refuse_unsupported_bonds(const RDKit::ROMol& molecule) {
  for (const RDKit::Bond* bond : molecule.bonds()) {
    if (!supported_bond(*bond))
      throw StructureError(tr_message("bond %s: unsupported bond type", bond->getIdx() + 1));
  }
}

}  // namespace

ParsedStructure parse_smiles(const std::string& smiles, long long max_atoms) {
  refuse_nul(smiles, "SMILES");
  refuse_large_aromatic_text(smiles, max_atoms);
  capture_rdkit_logs();
  captured.clear();
  std::unique_ptr<RDKit::RWMol> molecule;
  std::string reason;
  try {
    RDKit::SmilesParserParams params;
    params.sanitize = false;
    params.removeHs = false;
    params.allowCXSMILES = false;
    params.parseName = false;
    molecule.reset(RDKit::SmilesToMol(smiles, params));
    if (molecule) refuse_large_pi_system(*molecule, max_atoms);
    if (molecule) sanitize(*molecule);
  } catch (const StructureError&) {
    captured.clear();
    throw;
  } catch (const std::exception& error) {
    reason = bounded(error.what());
  }
  std::vector<std::string> lines = captured_lines();
  if (!reason.empty()) molecule.reset();
  if (!molecule) {
    throw StructureError(
        reason.empty() && lines.empty()
            ? tr_message("cannot read SMILES '%s': syntax error", shortened(smiles))
            : tr_message("cannot read SMILES '%s': %s", shortened(smiles),
                         first_or(lines, reason)));
  }
  return {std::shared_ptr<const RDKit::ROMol>(std::move(molecule)), std::move(lines)};
}

ParsedStructure parse_molblock(const std::string& block, long long max_atoms) {
  capture_rdkit_logs();
  captured.clear();
  std::unique_ptr<RDKit::RWMol> molecule;
  std::string reason;
  try {
    molecule.reset(RDKit::MolBlockToMol(block, false, false, true));
    if (molecule) refuse_unsupported_bonds(*molecule);
    if (molecule) refuse_large_pi_system(*molecule, max_atoms);
    if (molecule) sanitize(*molecule);
  } catch (const StructureError&) {
    captured.clear();
    throw;
  } catch (const std::exception& error) {
    reason = bounded(error.what());
  }
  std::vector<std::string> lines = captured_lines();
  if (!reason.empty()) molecule.reset();
  if (!molecule) {
    throw StructureError(!reason.empty() ? tr_message("cannot read molfile: %s", reason)
                         : lines.empty() ? tr_message("cannot read molfile: no molecule in it")
                                         : tr_message("cannot read molfile: %s", lines.front()));
  }
  return {std::shared_ptr<const RDKit::ROMol>(std::move(molecule)), std::move(lines)};
}

// Counted before the Kekulé structure is looked for, whose ring search grows as the square of a
// fused system's size, so that a molecule far past the limit is refused at once.
void refuse_large_pi_system(const RDKit::ROMol& molecule, long long max_atoms) {
  if (static_cast<long long>(molecule.getNumAtoms()) <= max_atoms) return;
  long long core = 0;
  for (const RDKit::Atom* atom : molecule.atoms()) {
    if (atom->getAtomicNum() <= 1) continue;
    bool in_core = atom->getIsAromatic();
    for (const RDKit::Bond* bond : molecule.atomBonds(atom)) {
      const auto type = bond->getBondType();
      in_core = in_core || type == RDKit::Bond::DOUBLE || type == RDKit::Bond::TRIPLE ||
                type == RDKit::Bond::AROMATIC || bond->getIsAromatic();
    }
    if (in_core) ++core;
  }
  if (core > max_atoms) throw PastDenseLimit(too_many_atoms_message(core, max_atoms));
}

std::string structure_name(const RDKit::ROMol& molecule) {
  std::string name;
  molecule.getPropIfPresent(RDKit::common_properties::_Name, name);
  return name;
}

}  // namespace tavolen
