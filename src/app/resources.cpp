/*
 * Finds a dialog template by searching the resource folders in order and parsing the first file
 * that opens.
 */
#include "app/resources.h"

#include "platform/folders.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace tavolen {

std::optional<DialogTemplate> load_resource_template(int id) {
  for (const std::string& folder : resource_folders()) {
    std::ifstream file(folder + "/dialog" + std::to_string(id) + ".dlg", std::ios::binary);
    if (!file) continue;
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::optional<DialogTemplate> dialog = parse_dialog_template(text);
    if (dialog && dialog->id == id) return dialog;
    // A file that does not parse or carries another id ends the search; later folders are not
    // tried.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tavolen
