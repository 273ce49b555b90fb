#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/dialog.h"

namespace tavolen {

/// Loads dialog template `id` (file dialog<id>.dlg) from the first folder that has it.
std::optional<DialogTemplate> load_resource_template(int id);

}  // namespace tavolen
