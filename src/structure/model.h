#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "huckel/matrix.h"
#include "huckel/run_data.h"
#include "structure/params.h"
#include "textio/message.h"

namespace RDKit {
class ROMol;
}

namespace tavolen {

/// One pi atom of the model, in matrix order.
struct PiAtom {
  int structure_atom = 0;  ///< its number in the input structure (from 1); 0 for none
  std::string element;     ///< empty for a classic input file
  std::string type;        ///< "C", "N·", "O:", ...; empty for a classic input file
  double h = 0.0;          ///< alpha_X = alpha + h beta
  /// Pi electrons it brings: a whole number but for a heteroatom whose type changes between the
  /// molecule's resonance forms, which brings their mean; none for a classic input file.
  std::optional<double> electrons;
  std::optional<int> hydrogens;  ///< hydrogens on it; none for a classic input file
  double formal_charge = 0.0;    ///< its formal charge in the structure (the forms' mean likewise)
};

/// Z_r, the atom's core charge: the pi electrons it gives plus its formal charge (1 for every
/// carbon, 2 for a pyrrole-type N or a pyridinium N+); none for a classic input file.
std::optional<int> core_charge(const PiAtom& atom);

/// The pi electrons an atom brings when they are a whole number (as for every atom but those
/// whose type changes between resonance forms); none otherwise and for a classic input file.
std::optional<int> whole_electrons(const PiAtom& atom);

/// A bond of the model between matrix atoms `a` < `b` (from 1), beta_ab = k beta.
struct PiBond {
  int a = 0;
  int b = 0;
  double k = 1.0;
  bool kekule_double = false;  ///< a double bond of the Kekulé structure the model was read in
};

/// The Hückel model of a molecule: what the calculation takes, with where it came from.
struct HuckelModel {
  std::string title;
  std::string params;  ///< the parameter set's name; empty for a classic input file
  std::vector<PiAtom> atoms;
  std::vector<PiBond> bonds;
  SquareMatrix matrix;
  int electrons = 0;
  int test_flag = 0;
  /// Energy (in beta) of the localized reference: one Kekulé structure's isolated double bonds,
  /// each lone pair and cationic, anionic or radical centre at its own alpha (the most stable of
  /// the resonance forms'); none when the molecule has no such reference, `localized_reason` says
  /// why.
  std::optional<double> localized_energy;
  Message localized_reason;
  std::vector<Message> warnings;  ///< every assumption the model made
};

/// The largest pi system calculated unless asked otherwise.
inline constexpr long long kDefaultMaxAtoms = 10000;

/// Values of h and k that replace the parameter set's for single atoms and bonds, by pi atom
/// numbers (from 1, in matrix order), so that one parameter can be moved on its own.
struct ParameterOverrides {
  std::map<int, double> h;                  ///< h of pi atom N
  std::map<std::pair<int, int>, double> k;  ///< k of the bond between pi atoms I < J
};

/// Builds the model of an RDKit molecule with a parameter set; throws StructureError when the
/// molecule has no pi system, more than `max_atoms` pi atoms, or a part the model cannot take,
/// or when `overrides` names an atom or a bond the pi system does not have.
HuckelModel build_model(const RDKit::ROMol& molecule, const ParameterSet& params,
                        long long max_atoms = kDefaultMaxAtoms,
                        const ParameterOverrides& overrides = {});

/// The model's atoms and bonds with the parameter set's h and k (and `overrides`), for a pi system
/// of any size, without the dense matrix (of order 0): what the sparse path builds its matrix from.
HuckelModel build_pi_system(const RDKit::ROMol& molecule, const ParameterSet& params,
                            const ParameterOverrides& overrides = {});

/// An atom of a molecule known by its bonds alone (an XYZ geometry's, found by distance).
struct GraphAtom {
  int number = 0;         ///< its number in the input (from 1)
  int atomic_number = 6;  ///< its element
  int hydrogens = 0;      ///< hydrogens bonded to it, not themselves atoms of the graph
};

/// The model of a neutral molecule given by its atoms and bonds (pairs of atoms from 0, a < b)
/// without bond orders: each atom's type from its element and its neighbours, hydrogens counted
/// (N with two or fewer: pyridine-type N·, with three: pyrrole-type N:; O and S with one: O·,
/// with two: O:), h and k from `params`; no dense matrix. Throws StructureError naming an atom
/// without a type or parameters.
HuckelModel model_of_graph(const std::vector<GraphAtom>& atoms,
                           const std::vector<std::pair<std::int32_t, std::int32_t>>& bonds,
                           const ParameterSet& params);

/// Fills the model's dense matrix from its atoms' h and its bonds' k.
void fill_dense_matrix(HuckelModel& model);

/// The refusal of a molecule of `atoms` pi atoms, more than `max_atoms`, with the memory its
/// calculation would take.
Message too_many_atoms_message(long long atoms, long long max_atoms);

/// The model of a classic input file's molecule: its matrix as given (moved from `input`), bonds
/// from the nonzero entries off the diagonal.
HuckelModel model_of_input(HuckelInput input);

}  // namespace tavolen
