#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/dialog.h"

namespace tavolen {

/// The folder that holds the running program; empty when it cannot be found.
std::string program_folder();

/// Folders searched for resource files, in order: $TAVOLEN_RESOURCES alone when it is set, else
/// the data folder of the tree the program is installed in (../share/tavolen from its folder),
/// then, for a program of the build tree, the source tree's resources.
std::vector<std::string> resource_folders();

/// Loads dialog template `id` (file dialog<id>.dlg) from the first folder that has it.
std::optional<DialogTemplate> load_resource_template(int id);

}  // namespace tavolen
