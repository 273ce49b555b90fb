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

#include "compute/sparse_calculation.h"
#include "outputs/depiction.h"
#include "outputs/record_output.h"
#include "outputs/result_tables.h"
#include "structure/reading.h"

namespace tavolen {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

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

std::string joined(const ResultNumbers& numbers) {
  std::string text;
  // Appended piece by piece: GCC 12 takes "" + a string for an overlapping copy (-Wrestrict).
  for (const std::optional<double>& number : numbers) {
    if (!text.empty()) text += ' ';
    text += number ? shortest_text(number) : std::string("-");
  }
  return text;
}

// The results as TAVOLEN_* items: each molecule's number the catalogue names an item for, the
// structure's atoms of the pi atoms, each per-atom list it names one for, and the warnings.
Items result_items(const ResultView& view, const std::string& params,
                   const std::vector<Message>& warnings) {
  Items items;
  items.emplace_back("TAVOLEN_PARAMS", params);
  for (const ResultCell& cell : molecule_cells(view))
    if (!cell.column->sd.empty() && cell.value)
      items.emplace_back(cell.column->sd, shortest_text(cell.value));
  if (view.dense != nullptr) {
    std::string atoms;
    for (const PiAtom& atom : view.dense->model.atoms) {
      if (!atoms.empty()) atoms += ' ';
      atoms += std::to_string(atom.structure_atom);
    }
    items.emplace_back("TAVOLEN_PI_ATOM_INDICES", atoms);
  }
  for (const AtomColumn& column : atom_columns(view))
    if (!column.column->sd.empty()) items.emplace_back(column.column->sd, joined(column.values));
  for (const Message& warning : warnings)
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
    return results_record(job, origin,
                          result_items(ResultView{origin, &calculation}, calculation.model.params,
                                       calculation.model.warnings));
  }

  std::string sparse(const MoleculeJob& job, const MoleculeOrigin& origin,
                     const SparseCalculation& calculation) const override {
    return results_record(job, origin,
                          result_items(ResultView{origin, nullptr, &calculation},
                                       calculation.input.params, calculation.input.warnings));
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

 private:
  // The structure with its results; RDKit may not write the structure back (it kekulizes it
  // again): the results then stay, on an empty molecule.
  static std::string results_record(const MoleculeJob& job, const MoleculeOrigin& origin,
                                    Items items) {
    std::unique_ptr<RDKit::RWMol> molecule = structure_of(job);
    try {
      return sd_record(*molecule, origin, items);
    } catch (const std::exception& error) {
      RDKit::RWMol empty;
      items.emplace_back("TAVOLEN_WARNING",
                         std::string("the structure could not be written: ") + error.what());
      return sd_record(empty, origin, items);
    }
  }
};

}  // namespace

std::shared_ptr<const RecordFormat> sd_format() {
  return std::make_shared<SdFormat>();
}

}  // namespace tavolen
