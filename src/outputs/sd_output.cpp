// The SD file of results: each input structure written back by RDKit's SDWriter, the input's
// own data items first, then the results as TAVOLEN_* items, so that any SD reader (RDKit,
// Open Babel, a viewer) takes them without knowing this program.
#include <GraphMol/Conformer.h>
#include <GraphMol/FileParsers/MolWriters.h>
#include <GraphMol/RWMol.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "outputs/depiction.h"
#include "outputs/record_output.h"
#include "structure/reading.h"
#include "textio/json_writer.h"

namespace tavolen {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

std::string number_text(double number) {
  if (!std::isfinite(number)) return {};
  char digits[kShortestRoom];
  return std::string(digits, write_number(number, digits));
}

std::optional<double> orbital_x(const HuckelResults& results, int orbital) {
  if (orbital < 1 || orbital > static_cast<int>(results.Eigenvalues.size())) return std::nullopt;
  return results.Eigenvalues[static_cast<std::size_t>(orbital) - 1];
}

// RDKit's layout, or for a molecule too large to lay out every atom at the origin: the writer
// would otherwise lay it out itself, through a distance matrix of every pair of atoms.
void at_2d_coordinates(RDKit::RWMol& molecule) {
  if (drawable(molecule.getNumAtoms())) return lay_out(molecule);
  auto* origin = new RDKit::Conformer(molecule.getNumAtoms());
  origin->set3D(false);
  molecule.addConformer(origin, true);
}

// The structure as read from the job, at 2D coordinates; an empty molecule for one that cannot
// be read (and for a classic input file, which has none), so that its record still holds its
// results or its refusal.
std::unique_ptr<RDKit::RWMol> structure_of(const MoleculeJob& job) {
  if (job.error.empty() && job.kind != InputKind::kClassic) {
    try {
      const bool smiles = job.kind == InputKind::kSmiles;
      const ParsedStructure parsed = smiles ? parse_smiles(job.text) : parse_molblock(job.text);
      auto molecule = std::make_unique<RDKit::RWMol>(*parsed.molecule);
      if (molecule->getNumConformers() == 0) at_2d_coordinates(*molecule);
      return molecule;
    } catch (const std::exception&) {
      // Written as an empty molecule with the reason it was refused.
    }
  }
  return std::make_unique<RDKit::RWMol>();
}

std::string joined(const std::vector<double>& numbers) {
  std::string text;
  // Appended piece by piece: GCC 12 takes "" + a string for an overlapping copy (-Wrestrict).
  for (const double number : numbers) {
    if (!text.empty()) text += ' ';
    text += number_text(number);
  }
  return text;
}

Items result_items(const Calculation& calculation) {
  const HuckelModel& model = calculation.model;
  const HuckelResults& results = calculation.results;
  const int n = model.matrix.order;
  Items items;
  items.emplace_back("TAVOLEN_PARAMS", model.params);
  items.emplace_back("TAVOLEN_PI_ATOMS", std::to_string(n));
  items.emplace_back("TAVOLEN_PI_ELECTRONS", std::to_string(model.electrons));
  const std::optional<double> homo = orbital_x(results, results.Homo);
  const std::optional<double> lumo = orbital_x(results, results.Lumo);
  if (homo) items.emplace_back("TAVOLEN_HOMO_X", number_text(*homo));
  if (lumo) items.emplace_back("TAVOLEN_LUMO_X", number_text(*lumo));
  if (homo && lumo) items.emplace_back("TAVOLEN_GAP", number_text(*homo - *lumo));
  items.emplace_back("TAVOLEN_EPI_ALPHA", std::to_string(model.electrons));
  items.emplace_back("TAVOLEN_EPI_BETA", number_text(results.PiEnergyBeta));
  if (calculation.delocalization_energy) {
    items.emplace_back("TAVOLEN_DELOCALIZATION_ENERGY",
                       number_text(*calculation.delocalization_energy));
  }
  const Analysis& analysis = calculation.analysis;
  for (const auto& [name, value] : {std::pair("TAVOLEN_TRE", analysis.tre),
                                    {"TAVOLEN_PERCENT_TRE", analysis.percent_tre},
                                    {"TAVOLEN_REPE", analysis.repe}}) {
    if (value) items.emplace_back(name, number_text(*value));
  }
  std::string atoms;
  for (const PiAtom& atom : model.atoms) {
    if (!atoms.empty()) atoms += ' ';
    atoms += std::to_string(atom.structure_atom);
  }
  items.emplace_back("TAVOLEN_PI_ATOM_INDICES", atoms);
  std::vector<double> densities;
  for (int i = 1; i <= n; ++i)
    densities.push_back(results.BondOrder(i, i));
  items.emplace_back("TAVOLEN_DENSITIES", joined(densities));
  for (const Message& warning : model.warnings)
    items.emplace_back("TAVOLEN_WARNING", warning.english());
  return items;
}

// RDKit numbers each data header with the writer's record count, always "(1)" for a writer of
// one record; the numbers would be wrong in a file of many, so they are left out.
std::string without_record_ids(std::string text) {
  static constexpr std::string_view kId = "  (1) ";
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.starts_with(">  <") && line.ends_with(std::string(">") + std::string(kId)))
      line.remove_suffix(kId.size());
    out.append(line);
    if (end < text.size()) out.push_back('\n');
    start = end + 1;
  }
  return out;
}

// The title is the record's first line: a line break in a name would end it early and start
// the molecule's header inside the name.
std::string title_line(std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return name;
}

// One SD record: the molecule named after its origin, with the input's items and then `items`.
// An item name that comes twice (warnings) is written once, its values on lines of their own.
std::string sd_record(RDKit::RWMol& molecule, const MoleculeOrigin& origin, Items items) {
  Items all = origin.properties.value_or(Items{});
  all.insert(all.end(), items.begin(), items.end());
  molecule.setProp(RDKit::common_properties::_Name, title_line(origin.name));
  RDKit::STR_VECT names;
  for (const auto& [name, value] : merged_items(all)) {
    if (name.empty() || name.front() == '_') continue;  // RDKit keeps those to itself
    molecule.setProp(name, value);
    names.push_back(name);
  }
  std::ostringstream text;
  RDKit::SDWriter writer(&text, false);
  writer.setProps(names);
  writer.write(molecule);
  writer.close();
  return without_record_ids(text.str());
}

class SdFormat final : public RecordFormat {
 public:
  std::string header() const override { return {}; }

  std::string computed(const MoleculeJob& job, const MoleculeOrigin& origin,
                       const Calculation& calculation) const override {
    std::unique_ptr<RDKit::RWMol> molecule = structure_of(job);
    try {
      return sd_record(*molecule, origin, result_items(calculation));
    } catch (const std::exception& error) {
      // RDKit cannot write the structure back (it kekulizes it again): the results stay, on an
      // empty molecule.
      RDKit::RWMol empty;
      Items items = result_items(calculation);
      items.emplace_back("TAVOLEN_WARNING",
                         std::string("the structure could not be written: ") + error.what());
      return sd_record(empty, origin, items);
    }
  }

  std::string refused(const MoleculeJob& job, const MoleculeOrigin& origin,
                      const std::string& reason) const override {
    std::unique_ptr<RDKit::RWMol> molecule = structure_of(job);
    const Items items{{"TAVOLEN_ERROR", reason}};
    try {
      return sd_record(*molecule, origin, items);
    } catch (const std::exception&) {
      RDKit::RWMol empty;
      return sd_record(empty, origin, items);
    }
  }
};

}  // namespace

std::shared_ptr<const RecordFormat> sd_format() {
  return std::make_shared<SdFormat>();
}

}  // namespace tavolen
