#include "structure/model.h"

#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/PeriodicTable.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <set>

#include "structure/reading.h"
#include "structure/resonance_forms.h"

namespace tavolen {
namespace {

constexpr const char* kDot = "\xC2\xB7";  // the radical dot of "N·"

Message atom_text(const RDKit::Atom& atom) {
  return tr_message("atom %s (%s)", atom.getIdx() + 1, atom.getSymbol());
}

// The periodic group decides which rules pi_type and pi_electrons apply, so that sulfur and
// selenium follow oxygen. 0 stands for an element outside this list.
int group_of(int atomic_number) {
  switch (atomic_number) {
    case 5:
      return 13;
    case 6:
    case 14:
    case 32:
      return 14;
    case 7:
    case 15:
    case 33:
      return 15;
    case 8:
    case 16:
    case 34:
    case 52:
      return 16;
    case 9:
    case 17:
    case 35:
    case 53:
      return 17;
    default:
      return 0;
  }
}

// Works by exclusion: any number missing from the set counts as a metal, 0 included.
bool is_metal(int atomic_number) {
  static const std::set<int> nonmetals{1,  2,  5,  6,  7,  8,  9,  10, 14, 15, 16, 17,
                                       18, 32, 33, 34, 35, 36, 52, 53, 54, 85, 86};
  return nonmetals.count(atomic_number) == 0;
}

bool is_multiple(const RDKit::Bond& bond) {
  const auto type = bond.getBondType();
  return type == RDKit::Bond::DOUBLE || type == RDKit::Bond::TRIPLE ||
         type == RDKit::Bond::AROMATIC;
}

bool is_dative(const RDKit::Bond& bond) {
  const auto type = bond.getBondType();
  return type == RDKit::Bond::DATIVE || type == RDKit::Bond::DATIVEONE ||
         type == RDKit::Bond::DATIVEL || type == RDKit::Bond::DATIVER;
}

// Aromatic atoms and atoms in a double or triple bond: the conjugated core.
bool in_core(const RDKit::ROMol& molecule, const RDKit::Atom& atom) {
  // Hydrogens and dummy atoms never belong to the core, whatever their bonds.
  if (atom.getAtomicNum() <= 1) return false;
  // Matters only while aromatic flags are set. After build_any has kekulized a molecule, the
  // double bonds decide, so the nitrogen of pyrrole is not in the core and joins later by its lone
  // pair.
  if (atom.getIsAromatic()) return true;
  for (const RDKit::Bond* bond : molecule.atomBonds(&atom))
    if (is_multiple(*bond)) return true;
  return false;
}

void refuse_unmodelled(const RDKit::ROMol& molecule) {
  for (const RDKit::Atom* atom : molecule.atoms()) {
    // `*`, and the Q, A and R# of molfiles, stand for any atom: there is nothing to model.
    if (atom->getAtomicNum() == 0) {
      throw StructureError(
          tr_message("%s is a query or dummy atom: not modelled", atom_text(*atom)));
    }
    // Has to follow the dummy test, since is_metal is true for atomic number 0 as well and would
    // give the wrong message.
    if (is_metal(atom->getAtomicNum())) {
      throw StructureError(
          tr_message("%s is a metal: metal complexes are not modelled", atom_text(*atom)));
    }
  }
  for (const RDKit::Bond* bond : molecule.bonds()) {
    if (is_dative(*bond)) {
      throw StructureError(tr_message("dative bond between atoms %s and %s is not modelled",
                                      bond->getBeginAtomIdx() + 1, bond->getEndAtomIdx() + 1));
    }
  }
}

// Called for atoms of the core and for ions beside it. Returns quietly when the atom has at most
// one double or triple bond.
void refuse_cumulated(const RDKit::ROMol& molecule, const RDKit::Atom& atom) {
  int multiple = 0;
  for (const RDKit::Bond* bond : molecule.atomBonds(&atom)) {
    const auto type = bond->getBondType();
    if (type == RDKit::Bond::DOUBLE || type == RDKit::Bond::TRIPLE) ++multiple;
  }
  if (multiple < 2) return;
  const int group = group_of(atom.getAtomicNum());
  // Heavier atoms of groups 15 and 16, such as the sulfur of a sulfone, are reported as
  // hypervalent. Nitrogen and oxygen are left to the cumulene message, as for the middle nitrogen
  // of an azide.
  if ((group == 15 || group == 16) && atom.getAtomicNum() > 8) {
    throw StructureError(tr_message("%s is hypervalent: not modelled", atom_text(atom)));
  }
  throw StructureError(tr_message(
      "%s has two double or triple bonds (a cumulene): its two pi systems are orthogonal and not "
      "modelled",
      atom_text(atom)));
}

// The type of a heteroatom or carbon in the pi system; `core` tells whether it is itself in a
// multiple bond or aromatic ring, else it joins by a lone pair (or an empty p orbital).
// The type of an atom of `neighbours` neighbours (hydrogens counted) with its charge and
// radical electrons; empty when the model has none for it.
std::string pi_type(int atomic_number, const std::string& symbol, int charge, unsigned neighbours,
                    unsigned radicals, bool core) {
  const int group = group_of(atomic_number);
  if (atomic_number == 6) {
    // A carbon of charge +2 or -2 (or a carbene) would bring -1 or 3 pi electrons: no type.
    if (charge < -1 || charge > 1 || radicals > 1) return "";
    if (charge == 1) return "C+";
    if (charge == -1) return "C-";
    // Reached only with zero charge, so a charged carbon keeps its C+ or C- type even with a
    // radical electron.
    if (radicals == 1) return std::string("C") + kDot;
    return "C";
  }
  // Boron needs no core test: its empty p orbital joins from a single bond too.
  if (group == 13) return charge == 0 ? symbol : "";
  // Silicon and germanium count only when they take part in a multiple bond themselves; beside the
  // core they get no type.
  if (group == 14) return core && charge == 0 ? symbol : "";
  if (group == 17) return charge == 0 && neighbours == 1 ? symbol : "";
  // From here on nitrogen, oxygen and their heavier relatives share one scheme, shifted by one
  // neighbour between the two groups.
  const unsigned pyridine_like = group == 15 ? 2 : 1;  // neighbours of a one-electron atom
  // The nitrogen of a nitro group has three neighbours and charge +1, so it becomes N+.
  if (charge == 1 && neighbours <= pyridine_like + 1 && core) return symbol + "+";
  // Tested before the lone-pair case. Pyridine's nitrogen has 2 neighbours and gives the
  // one-electron type, as does a carbonyl oxygen with 1.
  if (charge == 0 && neighbours <= pyridine_like && core) return symbol + kDot;
  // One neighbour more means that the lone pair lies in the pi system: pyrrole's nitrogen with 3,
  // its hydrogen counted, or furan's oxygen with 2. This holds with or without `core`.
  if (charge == 0 && neighbours == pyridine_like + 1) return symbol + ":";
  // An anion has lost one neighbour compared with the neutral lone-pair atom, so a phenolate
  // oxygen with 1 neighbour is O: too.
  if (charge == -1 && neighbours == pyridine_like) return symbol + ":";
  return "";
}

// The type of a heteroatom or carbon in the pi system; `core` tells whether it is itself in a
// multiple bond or aromatic ring, else it joins by a lone pair (or an empty p orbital).
std::string type_of(const RDKit::Atom& atom, bool core) {
  // This throws even for an atom that only borders the core, so a radical there is refused rather
  // than left out.
  if (atom.getAtomicNum() != 6 && atom.getNumRadicalElectrons() != 0) {
    throw StructureError(
        tr_message("%s is a radical: radicals on heteroatoms are not modelled", atom_text(atom)));
  }
  // getTotalDegree counts hydrogens as neighbours, whether explicit or implicit, as pi_type
  // expects.
  return pi_type(atom.getAtomicNum(), atom.getSymbol(), atom.getFormalCharge(),
                 atom.getTotalDegree(), atom.getNumRadicalElectrons(), core);
}

int pi_electrons(const std::string& type, int atomic_number, int charge) {
  const int group = group_of(atomic_number);
  // A neutral carbon brings 1 electron, C+ none and C- two. pi_type has already limited the charge
  // to this range.
  if (atomic_number == 6) return 1 - charge;
  if (group == 13) return 0;
  if (group == 14) return 1;
  if (group == 17) return 2;
  // For groups 15 and 16 the type's ending decides: the colon marks a lone pair, and both the dot
  // and the plus bring one electron.
  return type.ends_with(":") ? 2 : 1;
}

int electrons_of(const std::string& type, const RDKit::Atom& atom) {
  return pi_electrons(type, atom.getAtomicNum(), atom.getFormalCharge());
}

void refuse_hypervalent(const RDKit::Atom& atom) {
  const int number = atom.getAtomicNum();
  // Taking off the charge lets onium ions pass: a sulfonium sulfur has valence 3 and charge +1,
  // which gives 2. A sulfoxide's sulfur gives 4 and is refused.
  const int valence = static_cast<int>(atom.getTotalValence()) - std::abs(atom.getFormalCharge());
  if (((number == 16 || number == 34) && valence > 2) ||
      ((number == 15 || number == 33) && valence > 3)) {
    throw StructureError(tr_message("%s is hypervalent: not modelled", atom_text(atom)));
  }
}

// `atoms` and `types` run in parallel; a pi atom with index p in `pi_index` stands at p - 1 in
// both. The atom pointers belong to the molecule, which must outlive this.
struct Perception {
  std::vector<int> pi_index;  ///< matrix index (from 1) of each structure atom, 0 when none
  std::vector<const RDKit::Atom*> atoms;
  std::vector<std::string> types;
};

// `core` is whichever set the caller passes: perceive uses it with the core alone and with the
// core widened by ions.
bool joins_core(const RDKit::ROMol& molecule, const RDKit::Atom& atom,
                const std::vector<bool>& core) {
  for (const RDKit::Atom* neighbour : molecule.atomNeighbors(&atom))
    if (core[neighbour->getIdx()]) return true;
  return false;
}

// Three passes: mark the core, mark the carbon ions and radicals beside it, then type the atoms in
// the molecule's order. Pi numbers therefore rise with the structure's atom numbers.
Perception perceive(const RDKit::ROMol& molecule) {
  const unsigned count = molecule.getNumAtoms();
  std::vector<bool> core(count, false);
  for (const RDKit::Atom* atom : molecule.atoms())
    core[atom->getIdx()] = in_core(molecule, *atom);
  // Carbon cations, anions and radicals next to the core join it, and extend it for the lone
  // pairs around them.
  std::vector<bool> ion(count, false);
  for (const RDKit::Atom* atom : molecule.atoms()) {
    if (atom->getAtomicNum() != 6 || core[atom->getIdx()]) continue;
    const bool charged = atom->getFormalCharge() != 0 || atom->getNumRadicalElectrons() != 0;
    // Tested against the core and kept in a set of its own, so an ion does not pull in the next
    // ion and the result does not depend on atom order.
    if (charged && joins_core(molecule, *atom, core)) ion[atom->getIdx()] = true;
  }
  std::vector<bool> extended = core;
  for (unsigned i = 0; i < count; ++i)
    extended[i] = core[i] || ion[i];

  Perception perception;
  perception.pi_index.assign(count, 0);
  for (const RDKit::Atom* atom : molecule.atoms()) {
    const unsigned i = atom->getIdx();
    std::string type;
    // An atom here is certainly part of the pi system, so a missing type is an error. For the
    // lone-pair candidates below it only means that the atom stays out.
    if (core[i] || ion[i]) {
      refuse_cumulated(molecule, *atom);
      refuse_hypervalent(*atom);
      // An ion is typed as if it were in the core, though it has no multiple bond.
      type = type_of(*atom, true);
      if (type.empty())
        throw StructureError(tr_message("%s has no pi type in the model", atom_text(*atom)));
    } else if (atom->getAtomicNum() > 1 && atom->getAtomicNum() != 6 &&
               joins_core(molecule, *atom, extended)) {
      refuse_hypervalent(*atom);
      type = type_of(*atom, false);
    }
    // An ammonium nitrogen on a ring, for example, has no lone pair to give and drops out here,
    // keeping index 0.
    if (type.empty()) continue;
    perception.atoms.push_back(atom);
    perception.types.push_back(type);
    // Taken after the push, so the first pi atom gets 1 and 0 stays free to mean none.
    perception.pi_index[i] = static_cast<int>(perception.atoms.size());
  }
  return perception;
}

// The set to suggest in error messages; for a parameter set of any other name it is streitwieser.
std::string other_set(const ParameterSet& params) {
  return params.name == "streitwieser" ? "van-catledge" : "streitwieser";
}

// Both types must already have been found in `params`, because the lookup for a carbon-heteroatom
// bond is dereferenced unchecked. The callers refuse unknown types before they add bonds.
double bond_k(const PiAtom& a, const PiAtom& b, const ParameterSet& params) {
  const bool carbon_a = a.element == "C";
  const bool carbon_b = b.element == "C";
  // Goes by element, so bonds to C+, C- or a radical carbon also have k = 1.
  if (carbon_a && carbon_b) return 1.0;
  // Between carbon and a heteroatom, k belongs to the heteroatom's type alone; only two
  // heteroatoms need an entry for their pair.
  if (carbon_a || carbon_b) return params.atom(carbon_a ? b.type : a.type)->k;
  if (const auto k = params.pair(a.type, b.type)) return *k;
  throw StructureError(tr_message(
      "bond between atoms %s (%s) and %s (%s) has no k in set %s; try --params %s or "
      "a parameter file of your own",
      a.structure_atom, a.type, b.structure_atom, b.type, params.name, other_set(params)));
}

// Whether the molecule's formal charges add up to zero: a zwitterion (a nitro group, an N-oxide,
// a betaine) is no ion, and its charge-separated structure is a Kekulé reference like any other.
bool is_neutral(const RDKit::ROMol& molecule) {
  int charge = 0;
  for (const RDKit::Atom* atom : molecule.atoms())
    charge += atom->getFormalCharge();
  return charge == 0;
}

// The resonance forms the model averages over, with the written structure's atoms.
struct Forms {
  Perception perception;            ///< the molecule as written
  std::vector<ResonanceForm> list;  ///< the forms kept, the first one's carbons the model's
  bool complete = true;
};

// The budget of the resonance form search's Kekulé tests.
constexpr long long kFormStates = 2'000'000;

bool has_charged_pi_atom(const Perception& perception) {
  for (const RDKit::Atom* atom : perception.atoms)
    if (atom->getFormalCharge() != 0) return true;
  return false;
}

ResonanceForm written_form(const RDKit::ROMol& molecule, const Perception& perception) {
  ResonanceForm form;
  for (std::size_t i = 0; i < perception.atoms.size(); ++i) {
    form.types.push_back(perception.types[i]);
    form.electrons.push_back(electrons_of(perception.types[i], *perception.atoms[i]));
    form.charges.push_back(perception.atoms[i]->getFormalCharge());
  }
  for (const RDKit::Bond* bond : molecule.bonds()) {
    const auto type = bond->getBondType();
    if (type != RDKit::Bond::DOUBLE && type != RDKit::Bond::TRIPLE) continue;
    const int a = perception.pi_index[bond->getBeginAtomIdx()];
    const int b = perception.pi_index[bond->getEndAtomIdx()];
    if (a != 0 && b != 0) form.doubles.emplace_back(std::min(a, b) - 1, std::max(a, b) - 1);
  }
  return form;
}

MatchingGraph pi_graph(const RDKit::ROMol& molecule, const Perception& perception) {
  MatchingGraph graph;
  graph.atoms = static_cast<int>(perception.atoms.size());
  for (const RDKit::Bond* bond : molecule.bonds()) {
    const int a = perception.pi_index[bond->getBeginAtomIdx()];
    const int b = perception.pi_index[bond->getEndAtomIdx()];
    if (a != 0 && b != 0) graph.bonds.emplace_back(std::min(a, b) - 1, std::max(a, b) - 1);
  }
  return graph;
}

// The type of a pi atom of the written structure in another form: in a double bond a carbon is
// neutral and a heteroatom gives one electron; outside one a heteroatom holds a lone pair.
struct FormAtom {
  int atomic_number = 0;
  std::string symbol;
  unsigned neighbours = 0;
};

std::string type_in_form(const FormAtom& atom, int charge, int electrons, bool paired) {
  const bool carbon = atom.atomic_number == 6;
  if (paired && carbon && charge != 0) return "";
  if (!carbon && paired != (electrons == 1)) return "";
  const unsigned radicals = carbon && !paired && electrons == 1 ? 1 : 0;
  std::string type =
      pi_type(atom.atomic_number, atom.symbol, charge, atom.neighbours, radicals, true);
  if (type.empty() || pi_electrons(type, atom.atomic_number, charge) != electrons) return "";
  return type;
}

// The molecule as written, and for a molecule with a charged pi atom (the only kind whose
// heteroatoms can change type between forms) its resonance forms of fewest charges.
Forms resonance_forms_of(const RDKit::ROMol& molecule, Perception perception) {
  Forms forms;
  ResonanceForm written = written_form(molecule, perception);
  if (!has_charged_pi_atom(perception)) {
    forms.list.push_back(std::move(written));
    forms.perception = std::move(perception);
    return forms;
  }
  std::vector<bool> carbon;
  std::vector<FormAtom> atoms;
  for (const RDKit::Atom* atom : perception.atoms) {
    carbon.push_back(atom->getAtomicNum() == 6);
    atoms.push_back({atom->getAtomicNum(), atom->getSymbol(), atom->getTotalDegree()});
  }
  const FormTyper typer = [&](std::size_t i, int charge, int electrons, bool paired) {
    return type_in_form(atoms[i], charge, electrons, paired);
  };
  FormSearch search =
      resonance_forms(pi_graph(molecule, perception), written, typer, carbon, kFormStates);
  forms.list = std::move(search.forms);
  forms.complete = search.complete;
  forms.perception = std::move(perception);
  return forms;
}

// The type an atom has over the forms: its one type, or for a heteroatom whose type changes
// between them the forms' types in order, each as often as it occurs (by the greatest common
// divisor of the counts): "O·|O:" for a carboxylate O, "N+|N:|N:" for a guanidinium N.
std::string shared_type(const std::map<std::string, int>& counts) {
  int divisor = 0;
  for (const auto& entry : counts)
    divisor = std::gcd(divisor, entry.second);
  std::string type;
  for (const auto& [name, count] : counts) {
    for (int i = 0; i < count / divisor; ++i)
      type += (type.empty() ? "" : "|") + name;
  }
  return type;
}

Message no_parameters(const RDKit::Atom& atom, const std::string& type,
                      const ParameterSet& params) {
  return tr_message(
      "atom %s (%s, type %s) has no parameters in set %s; try --params %s or a parameter file "
      "of your own",
      atom.getIdx() + 1, atom.getSymbol(), type, params.name, other_set(params));
}

// An atom of the model, its parameters the mean of those of its types over the first `count`
// forms, with its electrons and charge averaged likewise (their sum, the core charge, is the same
// in every form).
PiAtom averaged_atom(const Forms& forms, std::size_t count, std::size_t i,
                     const ParameterSet& params, std::map<std::string, int>& counts) {
  const RDKit::Atom& atom = *forms.perception.atoms[i];
  double h = 0.0;
  double electrons = 0.0;
  double charge = 0.0;
  for (std::size_t f = 0; f < count; ++f) {
    const ResonanceForm& form = forms.list[f];
    const std::string& type = form.types[i];
    const auto parameters = params.atom(type);
    if (!parameters) throw StructureError(no_parameters(atom, type, params));
    h += parameters->h;
    electrons += form.electrons[i];
    charge += form.charges[i];
    ++counts[type];
  }
  const auto n = static_cast<double>(count);
  return {static_cast<int>(atom.getIdx()) + 1,
          atom.getSymbol(),
          counts.size() == 1 ? counts.begin()->first : shared_type(counts),
          h / n,
          electrons / n,
          static_cast<int>(atom.getTotalNumHs()),
          charge / n};
}

void add_atoms(const Forms& forms, const ParameterSet& params, HuckelModel& model, bool neutral) {
  const Perception& perception = forms.perception;
  std::vector<int> shared;
  for (std::size_t i = 0; i < perception.atoms.size(); ++i) {
    const RDKit::Atom& atom = *perception.atoms[i];
    std::map<std::string, int> counts;
    // A carbon's parameters are the same as a cation, an anion or a radical: it keeps its type
    // and electrons of the first form.
    const bool carbon = atom.getAtomicNum() == 6;
    PiAtom pi = averaged_atom(forms, carbon ? 1 : forms.list.size(), i, params, counts);
    if (counts.size() > 1) {
      shared.push_back(pi.structure_atom);
    } else if (!carbon && pi.formal_charge == -1.0 && !neutral) {
      model.warnings.push_back(tr_message("atom %s (%s-) is taken as a lone-pair atom of type %s",
                                          pi.structure_atom, pi.element, pi.type));
    }
    model.atoms.push_back(std::move(pi));
  }
  // Every form has the same count: the first one's, which the carbons keep.
  for (const int electrons : forms.list.front().electrons)
    model.electrons += electrons;
  if (!forms.complete) {
    model.warnings.push_back(tr_message(
        "resonance forms searched up to %s forms and %s states of their Kekul\xC3\xA9 tests: the "
        "heteroatoms' types are those of the forms found",
        kMaxForms, kFormStates));
  }
  if (!shared.empty()) {
    std::string atoms;
    for (const int number : shared)
      atoms += (atoms.empty() ? "" : ", ") + std::to_string(number);
    model.warnings.push_back(
        tr_message("h and k are the means over %s resonance forms at the atoms whose type changes "
                   "between them: %s",
                   forms.list.size(), atoms));
  }
}

// The overridden h of the atoms `overrides` names; before the diagonal is filled and the
// localized reference is taken, so that both follow the new values.
void override_atoms(const ParameterOverrides& overrides, HuckelModel& model) {
  // The key is a pi atom's number from 1, not the atom's number in the structure.
  for (const auto& [atom, h] : overrides.h) {
    if (atom < 1 || atom > static_cast<int>(model.atoms.size())) {
      throw StructureError(tr_message("h given for atom %s, but the pi system has %s atoms", atom,
                                      model.atoms.size()));
    }
    model.atoms[static_cast<std::size_t>(atom) - 1].h = h;
  }
}

// Refuses a k override for a pair of atoms that no bond of the pi system joins.
void check_bond_overrides(const ParameterOverrides& overrides, const HuckelModel& model) {
  for (const auto& entry : overrides.k) {
    // Not a structured binding: clang 14 does not let a lambda capture one.
    const auto& pair = entry.first;
    // The bonds hold their smaller atom first, so a key given the other way round matches nothing
    // and is refused.
    const bool bonded = std::any_of(
        model.bonds.begin(), model.bonds.end(),
        [&](const PiBond& bond) { return bond.a == pair.first && bond.b == pair.second; });
    if (!bonded) {
      throw StructureError(
          tr_message("k given for atoms %s-%s, which no pi bond joins", pair.first, pair.second));
    }
  }
}

// k of a bond in one form: between its atoms' types in that form.
double form_k(const ResonanceForm& form, const HuckelModel& model, int a, int b,
              const ParameterSet& params) {
  PiAtom x = model.atoms[static_cast<std::size_t>(a) - 1];
  PiAtom y = model.atoms[static_cast<std::size_t>(b) - 1];
  x.type = form.types[static_cast<std::size_t>(a) - 1];
  y.type = form.types[static_cast<std::size_t>(b) - 1];
  return bond_k(x, y, params);
}

// k of a bond: its one value, or the mean over the forms when one of its atoms changes type.
double mean_k(const Forms& forms, const HuckelModel& model, int a, int b,
              const ParameterSet& params) {
  const bool shared =
      model.atoms[static_cast<std::size_t>(a) - 1].type.find('|') != std::string::npos ||
      model.atoms[static_cast<std::size_t>(b) - 1].type.find('|') != std::string::npos;
  if (!shared) return bond_k(model.atoms[a - 1], model.atoms[b - 1], params);
  double sum = 0.0;
  for (const ResonanceForm& form : forms.list)
    sum += form_k(form, model, a, b, params);
  return sum / static_cast<double>(forms.list.size());
}

void add_bonds(const RDKit::ROMol& molecule, const Forms& forms, const ParameterSet& params,
               const ParameterOverrides& overrides, HuckelModel& model) {
  for (const RDKit::Bond* bond : molecule.bonds()) {
    int a = forms.perception.pi_index[bond->getBeginAtomIdx()];
    int b = forms.perception.pi_index[bond->getEndAtomIdx()];
    if (a == 0 || b == 0) continue;
    if (a > b) std::swap(a, b);
    const auto given = overrides.k.find({a, b});
    const double k =
        given != overrides.k.end() ? given->second : mean_k(forms, model, a, b, params);
    const auto order = bond->getBondType();
    model.bonds.push_back({a, b, k, order == RDKit::Bond::DOUBLE || order == RDKit::Bond::TRIPLE});
    if (bond->getBondType() == RDKit::Bond::TRIPLE) {
      model.warnings.push_back(
          tr_message("triple bond between atoms %s and %s: only one of its two pi bonds is in "
                     "the model",
                     model.atoms[a - 1].structure_atom, model.atoms[b - 1].structure_atom));
    }
  }
  std::sort(model.bonds.begin(), model.bonds.end(), [](const PiBond& x, const PiBond& y) {
    return std::pair(x.a, x.b) < std::pair(y.a, y.b);
  });
}

// k of the model's bond between pi atoms a and b, its bonds sorted by their atoms.
double bond_k_of(const HuckelModel& model, int a, int b) {
  if (a > b) std::swap(a, b);
  const auto bond = std::lower_bound(
      model.bonds.begin(), model.bonds.end(), std::pair(a, b),
      [](const PiBond& x, const std::pair<int, int>& y) { return std::pair(x.a, x.b) < y; });
  // 0 means that the pair has no bond, since lower_bound may stop at a later one or at the end.
  return bond != model.bonds.end() && bond->a == a && bond->b == b ? bond->k : 0.0;
}

// The larger eigenvalue of the two-atom matrix with h_a and h_b on the diagonal and k beside it.
// With both h at 0 and k = 1 it is 1; with h of 1 and 0 it is 0.5 + sqrt(1.25), about 1.618.
double bonding_x(double h_a, double h_b, double k) {
  const double half = (h_a - h_b) / 2.0;
  return (h_a + h_b) / 2.0 + std::sqrt(half * half + k * k);
}

// The localized energy of one form: its double bonds as isolated two-atom systems, each atom
// outside them (a lone pair, a cationic, anionic or radical centre) at x = h with the electrons
// it brings in that form.
double localized_energy_of(const ResonanceForm& form, const HuckelModel& model) {
  std::vector<bool> paired(model.atoms.size(), false);
  double energy = 0.0;
  for (const auto& [a, b] : form.doubles) {
    const auto i = static_cast<std::size_t>(a);
    const auto j = static_cast<std::size_t>(b);
    paired[i] = paired[j] = true;
    energy += 2.0 * bonding_x(model.atoms[i].h, model.atoms[j].h, bond_k_of(model, a + 1, b + 1));
  }
  for (std::size_t i = 0; i < model.atoms.size(); ++i)
    if (!paired[i]) energy += form.electrons[i] * model.atoms[i].h;
  return energy;
}

// The localized reference: the most stable form's localized energy (the largest coefficient of
// beta), so that the reference does not depend on the form written.
void add_localized_energy(const Forms& forms, HuckelModel& model) {
  double best = -std::numeric_limits<double>::infinity();
  for (const ResonanceForm& form : forms.list)
    best = std::max(best, localized_energy_of(form, model));
  model.localized_energy = best;
}

bool has_aromatic_bonds(const RDKit::ROMol& molecule) {
  for (const RDKit::Bond* bond : molecule.bonds())
    if (bond->getBondType() == RDKit::Bond::AROMATIC) return true;
  return false;
}

// The model of a molecule in one Kekulé structure: its atoms and bonds with their h and k, and
// the dense matrix from them when `dense`.
HuckelModel build_kekulized(const RDKit::ROMol& molecule, const ParameterSet& params,
                            long long max_atoms, const ParameterOverrides& overrides, bool dense) {
  refuse_unmodelled(molecule);
  Perception perception = perceive(molecule);
  if (perception.atoms.empty())
    throw StructureError(tr_message("no pi system: no conjugated atoms"));
  const auto atoms = static_cast<long long>(perception.atoms.size());
  if (atoms > max_atoms) throw PastDenseLimit(too_many_atoms_message(atoms, max_atoms));
  HuckelModel model;
  model.params = params.name;
  const Forms forms = resonance_forms_of(molecule, std::move(perception));
  add_atoms(forms, params, model, is_neutral(molecule));
  override_atoms(overrides, model);
  add_bonds(molecule, forms, params, overrides, model);
  check_bond_overrides(overrides, model);
  add_localized_energy(forms, model);
  if (dense) fill_dense_matrix(model);
  return model;
}

HuckelModel build_any(const RDKit::ROMol& molecule, const ParameterSet& params, long long max_atoms,
                      const ParameterOverrides& overrides, bool dense) {
  if (!has_aromatic_bonds(molecule))
    return build_kekulized(molecule, params, max_atoms, overrides, dense);
  // Kekulize changes the molecule it works on, so it gets a copy. The model keeps no pointer into
  // that copy, which ends with this function.
  RDKit::RWMol kekule(molecule);
  try {
    // The second argument clears the aromatic flags, leaving plain single and double bonds for
    // perceive and the localized reference.
    RDKit::MolOps::Kekulize(kekule, true);
  } catch (const std::exception& error) {
    throw StructureError(tr_message("no Kekul\xC3\xA9 structure: %s", error.what()));
  }
  return build_kekulized(kekule, params, max_atoms, overrides, dense);
}

}  // namespace

std::optional<int> core_charge(const PiAtom& atom) {
  if (!atom.electrons) return std::nullopt;
  return static_cast<int>(std::lround(*atom.electrons + atom.formal_charge));
}

std::optional<int> whole_electrons(const PiAtom& atom) {
  if (!atom.electrons) return std::nullopt;
  const double rounded = std::round(*atom.electrons);
  if (std::fabs(*atom.electrons - rounded) > 1e-9) return std::nullopt;
  return static_cast<int>(rounded);
}

HuckelModel build_model(const RDKit::ROMol& molecule, const ParameterSet& params,
                        long long max_atoms, const ParameterOverrides& overrides) {
  return build_any(molecule, params, max_atoms, overrides, true);
}

HuckelModel model_of_graph(const std::vector<GraphAtom>& atoms,
                           const std::vector<std::pair<std::int32_t, std::int32_t>>& bonds,
                           const ParameterSet& params) {
  std::vector<unsigned> neighbours(atoms.size(), 0);
  for (const auto& [a, b] : bonds) {
    ++neighbours[static_cast<std::size_t>(a)];
    ++neighbours[static_cast<std::size_t>(b)];
  }
  HuckelModel model;
  model.params = params.name;
  model.atoms.reserve(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const GraphAtom& atom = atoms[i];
    const std::string symbol =
        RDKit::PeriodicTable::getTable()->getElementSymbol(atom.atomic_number);
    const unsigned count = neighbours[i] + static_cast<unsigned>(atom.hydrogens);
    // Without bond orders every heteroatom short of its lone-pair count of neighbours is taken
    // to be in a multiple bond or an aromatic ring.
    const std::string type = pi_type(atom.atomic_number, symbol, 0, count, 0, true);
    if (type.empty()) {
      throw StructureError(tr_message("atom %s (%s) with %s neighbours has no pi type in the model",
                                      atom.number, symbol, count));
    }
    const auto parameters = params.atom(type);
    if (!parameters) {
      throw StructureError(
          tr_message("atom %s (%s, type %s) has no parameters in set %s; try --params %s or a "
                     "parameter file of your own",
                     atom.number, symbol, type, params.name, other_set(params)));
    }
    const int electrons = pi_electrons(type, atom.atomic_number, 0);
    PiAtom pi{atom.number, symbol, type, parameters->h, electrons, atom.hydrogens, 0};
    model.electrons += electrons;
    model.atoms.push_back(std::move(pi));
  }
  model.bonds.reserve(bonds.size());
  for (const auto& [a, b] : bonds) {
    const PiAtom& x = model.atoms[static_cast<std::size_t>(a)];
    const PiAtom& y = model.atoms[static_cast<std::size_t>(b)];
    model.bonds.push_back({a + 1, b + 1, bond_k(x, y, params)});
  }
  std::sort(model.bonds.begin(), model.bonds.end(), [](const PiBond& x, const PiBond& y) {
    return std::pair(x.a, x.b) < std::pair(y.a, y.b);
  });
  model.localized_reason =
      tr_message("delocalization energy not defined for a geometry without bond orders");
  return model;
}

// For callers that do without the dense matrix: no limit on atoms applies, and model.matrix is
// left unfilled until fill_dense_matrix is called.
HuckelModel build_pi_system(const RDKit::ROMol& molecule, const ParameterSet& params,
                            const ParameterOverrides& overrides) {
  return build_any(molecule, params, std::numeric_limits<long long>::max(), overrides, false);
}

// Starts from a new matrix, so it can be called again after h or k have changed. Both triangles
// are written, which keeps it symmetric.
void fill_dense_matrix(HuckelModel& model) {
  model.matrix = SquareMatrix(static_cast<int>(model.atoms.size()));
  for (std::size_t i = 0; i < model.atoms.size(); ++i)
    model.matrix(static_cast<int>(i) + 1, static_cast<int>(i) + 1) = model.atoms[i].h;
  for (const PiBond& bond : model.bonds) {
    model.matrix(bond.a, bond.b) = bond.k;
    model.matrix(bond.b, bond.a) = bond.k;
  }
}

Message too_many_atoms_message(long long atoms, long long max_atoms) {
  // The matrix, the eigenvectors, the bond orders, the polarizabilities and the solver's work.
  double bytes = 5.0 * 8.0 * static_cast<double>(atoms) * static_cast<double>(atoms);
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
  int unit = 0;
  // Five matrices of 8-byte numbers take 40 bytes times the atoms squared. 10000 atoms give 4e9
  // bytes, and three divisions turn that into "4.0 GB". The cap of 5 stays on the last unit.
  while (bytes >= 1000.0 && unit < 5) {
    bytes /= 1000.0;
    ++unit;
  }
  char size[32];
  std::snprintf(size, sizeof size, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return tr_message(
      "%s pi atoms are more than --max-atoms %s (the calculation would take about %s of memory)",
      atoms, max_atoms, size);
}

// Takes its input by value so that the matrix can be moved rather than copied. Atoms get only
// their h from the diagonal; element, type and electrons stay empty.
HuckelModel model_of_input(HuckelInput input) {
  HuckelModel model;
  model.title = std::string(trimmed_right(input.Title));
  model.matrix = std::move(input.HuckelMatrix);
  model.electrons = input.NPiel;
  model.test_flag = input.TestFlag;
  const int n = input.NAtoms;
  // The matrix has been moved into the model by now, so it must be read from there.
  for (int i = 1; i <= n; ++i)
    model.atoms.push_back({0, {}, {}, model.matrix(i, i), std::nullopt, std::nullopt, 0});
  // The bonds are the nonzero entries above the diagonal, found down the columns as they lie
  // in memory and listed row by row.
  for (int j = 2; j <= n; ++j) {
    // An entry of exactly 0 means no bond. Only the upper triangle is read, which gives each bond
    // once with its smaller atom first.
    for (int i = 1; i < j; ++i)
      if (model.matrix(i, j) != 0.0) model.bonds.push_back({i, j, model.matrix(i, j)});
  }
  std::sort(model.bonds.begin(), model.bonds.end(),
            [](const PiBond& x, const PiBond& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  model.localized_reason =
      tr_message("delocalization energy not defined for a matrix without a structure");
  return model;
}

}  // namespace tavolen
