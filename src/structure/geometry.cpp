#include "structure/geometry.h"

#include <GraphMol/Conformer.h>
#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/RWMol.h>

#include <cmath>

namespace tavolen {
namespace {

// Coordinates this far from a plane are a structure's own 3D places, not a drawing's.
constexpr double kFlatness = 1e-3;
// One seed: the same molecule is placed the same way each time it is asked for.
constexpr int kSeed = 0x7a40;
// ETKDG's torsion preferences reject a closed cage such as a fullerene within a few tries;
// plain distance geometry (ETDG) then places it, as it does any ring system.
constexpr unsigned kTries = 5;

bool has_depth(const RDKit::Conformer& conformer) {
  for (const RDGeom::Point3D& point : conformer.getPositions())
    if (std::abs(point.z) > kFlatness) return true;
  return false;
}

// The first conformer's id of an embedding, or -1 when it failed.
int embedded(RDKit::RWMol& copy) {
  for (const RDKit::DGeomHelpers::EmbedParameters& chosen :
       {RDKit::DGeomHelpers::ETKDGv3, RDKit::DGeomHelpers::ETDG}) {
    RDKit::DGeomHelpers::EmbedParameters params = chosen;
    params.randomSeed = kSeed;
    params.maxIterations = kTries;
    if (const int id = RDKit::DGeomHelpers::EmbedMolecule(copy, params); id >= 0) return id;
  }
  return -1;
}

Geometry from_conformer(const RDKit::ROMol& molecule, const RDKit::Conformer& conformer,
                        bool embedded) {
  Geometry geometry;
  geometry.embedded = embedded;
  for (const RDKit::Atom* atom : molecule.atoms()) {
    const RDGeom::Point3D& point = conformer.getAtomPos(atom->getIdx());
    geometry.elements.push_back(atom->getSymbol());
    geometry.positions.push_back({point.x, point.y, point.z});
  }
  for (const RDKit::Bond* bond : molecule.bonds()) {
    geometry.bonds.emplace_back(static_cast<int>(bond->getBeginAtomIdx()) + 1,
                                static_cast<int>(bond->getEndAtomIdx()) + 1);
  }
  return geometry;
}

}  // namespace

std::optional<Geometry> geometry_of(const RDKit::ROMol& molecule) {
  for (auto conformer = molecule.beginConformers(); conformer != molecule.endConformers();
       ++conformer) {
    if ((*conformer)->is3D() && has_depth(**conformer))
      return from_conformer(molecule, **conformer, false);
  }
  if (molecule.getNumAtoms() == 0 || molecule.getNumAtoms() > kMaxEmbeddedAtoms)
    return std::nullopt;
  RDKit::RWMol copy(molecule);
  const int id = embedded(copy);
  if (id < 0) return std::nullopt;
  return from_conformer(copy, copy.getConformer(id), true);
}

}  // namespace tavolen
