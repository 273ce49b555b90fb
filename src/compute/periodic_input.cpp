#include "compute/periodic_input.h"

#include <GraphMol/RWMol.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "bands/extended_xyz.h"
#include "compute/xyz_model.h"
#include "structure/model.h"
#include "structure/reading.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

constexpr const char* kCopyProperty = "tavolen_repeat_copy";
constexpr const char* kIndexProperty = "tavolen_repeat_index";

PeriodicModel xyz_cell(const MoleculeJob& job, const CalcSettings& settings) {
  std::istringstream in(job.text);
  XyzOptions options;
  options.heteroatoms = settings.params_named;
  const PeriodicStructure structure = read_extended_xyz(in, options);
  PeriodicModel model;
  model.kind = translatable("extended XYZ");
  model.k_unit = "1/angstrom";
  model.cell = carbon_cell(structure);
  model.cell.title = structure.title.empty() ? job.name : structure.title;
  model.params = "carbon";
  if (structure.carbon_only()) return model;
  // Heteroatoms are typed by their neighbours, the images' counted: the graph of the cell with
  // each bond to a neighbouring cell as a bond to the atom itself.
  XyzMolecule graph;
  graph.carbons = structure.positions;
  graph.file_atoms = structure.file_atoms;
  graph.elements = structure.elements;
  graph.hydrogens = structure.hydrogens;
  for (const PeriodicBond& bond : structure.bonds)
    graph.bonds.emplace_back(bond.a, bond.b);
  const HuckelModel typed = xyz_model(graph, settings.params);
  std::map<std::pair<std::int32_t, std::int32_t>, double> k;
  for (const PiBond& bond : typed.bonds)
    k[{bond.a - 1, bond.b - 1}] = bond.k;
  for (std::size_t i = 0; i < typed.atoms.size(); ++i)
    model.cell.h[i] = typed.atoms[i].h;
  for (Hopping& hopping : model.cell.hoppings)
    hopping.k = k.at({hopping.a, hopping.b});
  model.cell.electrons = typed.electrons;
  model.params = typed.params;
  model.warnings = typed.warnings;
  return model;
}

// The two [*] ends of a repeat unit, in SMILES order, and the atom each is bonded to.
struct RepeatEnds {
  unsigned head_end = 0;
  unsigned head = 0;
  unsigned tail_end = 0;
  unsigned tail = 0;
};

RepeatEnds repeat_ends(const RDKit::ROMol& unit, const std::string& smiles) {
  std::vector<unsigned> ends;
  for (const RDKit::Atom* atom : unit.atoms())
    if (atom->getAtomicNum() == 0) ends.push_back(atom->getIdx());
  if (ends.size() != 2)
    throw BandsError(tr_message("repeat unit '%s' needs two [*] ends, as in [*]C=C[*]; it has %s",
                                smiles, ends.size()));
  RepeatEnds found;
  unsigned* atoms[2] = {&found.head, &found.tail};
  for (std::size_t e = 0; e < 2; ++e) {
    const RDKit::Atom* end = unit.getAtomWithIdx(ends[e]);
    if (end->getDegree() != 1)
      throw BandsError(tr_message("repeat unit '%s': [*] end %s has %s bonds; an end takes one",
                                  smiles, e + 1, end->getDegree()));
    const RDKit::Bond* bond = *unit.atomBonds(end).begin();
    const RDKit::Atom* other = bond->getOtherAtom(end);
    if (other->getAtomicNum() == 0)
      throw BandsError(
          tr_message("repeat unit '%s': the two [*] ends are bonded to each other", smiles));
    if (bond->getBondType() != RDKit::Bond::SINGLE)
      throw BandsError(tr_message(
          "repeat unit '%s': the bond to [*] end %s is not single; the units are joined by "
          "single bonds",
          smiles, e + 1));
    *atoms[e] = other->getIdx();
  }
  found.head_end = ends[0];
  found.tail_end = ends[1];
  return found;
}

// Two units joined tail to head, their outer ends hydrogens: each atom of the first unit has the
// neighbours it has in the polymer, so its type and its bond to the next unit are the model's.
RDKit::RWMol joined_units(const RDKit::ROMol& unit, const RepeatEnds& ends) {
  RDKit::RWMol pair(unit);
  pair.insertMol(unit);
  const unsigned n = unit.getNumAtoms();
  for (unsigned i = 0; i < 2 * n; ++i) {
    RDKit::Atom* atom = pair.getAtomWithIdx(i);
    atom->setProp<int>(kCopyProperty, i < n ? 0 : 1);
    atom->setProp<int>(kIndexProperty, static_cast<int>(i % n));
  }
  pair.getAtomWithIdx(ends.head_end)->setAtomicNum(1);
  pair.getAtomWithIdx(n + ends.tail_end)->setAtomicNum(1);
  pair.addBond(ends.tail, n + ends.head, RDKit::Bond::SINGLE);
  // The higher index first: removing an atom renumbers those after it.
  pair.removeAtom(n + ends.head_end);
  pair.removeAtom(ends.tail_end);
  pair.updatePropertyCache(false);
  return pair;
}

PeriodicModel repeat_unit_cell(const MoleculeJob& job, const CalcSettings& settings) {
  if (!job.error.empty()) throw StructureError(job.error);
  const ParsedStructure parsed = parse_smiles(job.text);
  const RepeatEnds ends = repeat_ends(*parsed.molecule, job.text);
  const RDKit::RWMol pair = joined_units(*parsed.molecule, ends);
  const HuckelModel model = build_pi_system(pair, settings.params);
  // Each pi atom's unit and its index in the unit, by its place in the model.
  std::vector<std::pair<int, int>> unit_of(model.atoms.size());
  std::map<int, std::int32_t> orbital_of;  // a first-unit atom's index to its orbital
  PeriodicModel cell;
  cell.kind = translatable("SMILES repeat unit");
  cell.k_unit = "1/a";
  cell.params = model.params;
  cell.warnings = model.warnings;
  for (const std::string& warning : parsed.warnings)
    cell.warnings.push_back(Message::verbatim("RDKit: " + warning));
  cell.cell.title = job.name.empty() ? job.text : job.name;
  // An atom shared over resonance forms brings a fraction; the cell's atoms a whole number.
  double electrons = 0.0;
  for (std::size_t i = 0; i < model.atoms.size(); ++i) {
    const RDKit::Atom* atom =
        pair.getAtomWithIdx(static_cast<unsigned>(model.atoms[i].structure_atom - 1));
    unit_of[i] = {atom->getProp<int>(kCopyProperty), atom->getProp<int>(kIndexProperty)};
    if (unit_of[i].first != 0) continue;
    orbital_of[unit_of[i].second] = cell.cell.orbitals();
    cell.cell.h.push_back(model.atoms[i].h);
    cell.cell.input_atoms.push_back(unit_of[i].second + 1);
    electrons += model.atoms[i].electrons.value_or(0.0);
  }
  cell.cell.electrons += std::llround(electrons);
  if (cell.cell.h.empty())
    throw BandsError(tr_message("repeat unit '%s' has no pi atoms", job.text));
  for (const PiBond& bond : model.bonds) {
    const auto& [copy_a, index_a] = unit_of[static_cast<std::size_t>(bond.a - 1)];
    const auto& [copy_b, index_b] = unit_of[static_cast<std::size_t>(bond.b - 1)];
    if (copy_a == 1 && copy_b == 1) continue;  // the first unit's own bond again
    const auto a = orbital_of.find(copy_a == 0 ? index_a : index_b);
    const auto b = orbital_of.find(copy_a == 0 ? index_b : index_a);
    if (a == orbital_of.end() || b == orbital_of.end())
      throw BandsError(
          tr_message("repeat unit '%s': atom %s is a pi atom in one unit and not in "
                     "the next",
                     job.text, (a == orbital_of.end() ? index_a : index_b) + 1));
    // A bond between the units joins the first unit's tail to the head of the unit after it.
    const bool between = copy_a != copy_b;
    cell.cell.hoppings.push_back({a->second, b->second, {between ? 1 : 0, 0, 0}, bond.k});
  }
  return cell;
}

}  // namespace

bool takes_periodic_path(const MoleculeJob& job, const CalcSettings& settings) {
  if (settings.bands.asked()) return true;
  if (job.kind == InputKind::kXyz) return is_periodic_xyz(job.text);
  // Two [*] ends make a repeat unit; a SMILES with another count of them is a molecule with
  // dummy atoms, refused as such unless bands are asked for.
  return job.kind == InputKind::kSmiles && std::count(job.text.begin(), job.text.end(), '*') == 2;
}

PeriodicModel periodic_model_of(const MoleculeJob& job, const CalcSettings& settings) {
  if (!job.error.empty()) throw StructureError(job.error);
  if (job.kind == InputKind::kXyz) return xyz_cell(job, settings);
  if (job.kind == InputKind::kSmiles) return repeat_unit_cell(job, settings);
  throw BandsError(
      tr_message("band structures are calculated for extended XYZ cells (.xyz with "
                 "Lattice= and pbc=) and SMILES repeat units with two [*] ends"));
}

}  // namespace tavolen
