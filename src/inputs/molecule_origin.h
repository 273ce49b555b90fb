#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inputs/sources.h"

namespace tavolen {

/// Where a molecule came from and what it is called.
struct MoleculeOrigin {
  /// The data items of an SD record, (name, value) in file order.
  using Properties = std::vector<std::pair<std::string, std::string>>;

  MoleculeOrigin() = default;
  /// `{source, name}` is the origin of a molecule from no file of records.
  MoleculeOrigin(std::string source_, std::string name_, std::size_t record_ = 0,
                 std::optional<Properties> properties_ = std::nullopt)
      : source(std::move(source_)),
        name(std::move(name_)),
        record(record_),
        properties(std::move(properties_)) {}

  std::string source;  ///< "FILE:LINE", "FILE" or "--smiles"
  std::string name;
  std::size_t record = 0;  ///< its number among its file's molecules; 0: not from a file
  /// An SD record's data items (name, value), in file order; nothing when not from an SD file.
  std::optional<Properties> properties;
};

/// The data items with each name once, in file order: an SD record may give an item twice, and
/// its values are then kept in order on lines of their own.
MoleculeOrigin::Properties merged_items(const MoleculeOrigin::Properties& items);

/// The origin a job's results are written with.
MoleculeOrigin origin_of(const MoleculeJob& job);

}  // namespace tavolen
