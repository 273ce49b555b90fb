#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace RDKit {
class ROMol;
}

namespace tavolen {

/// A structure that cannot be read or modelled; the message is short and names its place.
class StructureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A structure read by RDKit, with what RDKit warned about while reading it.
struct ParsedStructure {
  std::shared_ptr<const RDKit::ROMol> molecule;
  std::vector<std::string> warnings;
};

/// Reads a SMILES string into one Kekulé structure (no aromaticity perceived); throws
/// StructureError with RDKit's reason.
ParsedStructure parse_smiles(const std::string& smiles);

/// Reads an MDL molfile (V2000 or V3000) or one SD record; explicit hydrogens stay, so the
/// atoms keep the file's numbers; aromatic bonds become a Kekulé structure. Throws StructureError
/// with RDKit's reason.
ParsedStructure parse_molblock(const std::string& block);

/// The molecule's title line (the _Name property), empty when it has none.
std::string structure_name(const RDKit::ROMol& molecule);

}  // namespace tavolen
