#pragma once

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "textio/message.h"

namespace RDKit {
class ROMol;
}

namespace tavolen {

/// A structure that cannot be read or modelled; the message is short and names its place.
class StructureError : public MessageError {
 public:
  using MessageError::MessageError;
};

/// A structure whose pi system passes the dense calculation's limit: the sparse path takes it.
class PastDenseLimit : public StructureError {
 public:
  using StructureError::StructureError;
};

/// A structure read by RDKit, with what RDKit warned about while reading it.
struct ParsedStructure {
  std::shared_ptr<const RDKit::ROMol> molecule;
  std::vector<std::string> warnings;
};

/// Reads a SMILES string into one Kekulé structure (no aromaticity perceived); throws
/// StructureError with RDKit's reason, and before looking for the Kekulé structure when more
/// than `max_atoms` atoms are surely in the pi system.
ParsedStructure parse_smiles(const std::string& smiles,
                             long long max_atoms = std::numeric_limits<long long>::max());

/// Reads an MDL molfile (V2000 or V3000) or one SD record; explicit hydrogens stay, so the
/// atoms keep the file's numbers; aromatic bonds become a Kekulé structure. Throws StructureError
/// with RDKit's reason, and as parse_smiles does for more than `max_atoms` pi atoms.
ParsedStructure parse_molblock(const std::string& block,
                               long long max_atoms = std::numeric_limits<long long>::max());

/// Throws StructureError when more than `max_atoms` atoms are surely in the pi system (aromatic
/// ones and those in a double or triple bond), before any Kekulé structure is looked for.
void refuse_large_pi_system(const RDKit::ROMol& molecule, long long max_atoms);

/// The molecule's title line (the _Name property), empty when it has none.
std::string structure_name(const RDKit::ROMol& molecule);

}  // namespace tavolen
