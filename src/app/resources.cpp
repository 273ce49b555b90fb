#include "app/resources.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace tavolen {

std::string program_folder() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.rfind('/'));
}

namespace {

// A program of the build tree (the tests' programs are in its subfolders) reads the source
// tree's resources; an installed one never does, so that a package missing a resource shows it
// wherever the sources happen to be.
bool in_build_tree(std::string_view folder) {
  constexpr std::string_view kBuild = TAVOLEN_BUILD_FOLDER;
  return folder.starts_with(kBuild) &&
         (folder.size() == kBuild.size() || folder[kBuild.size()] == '/');
}

}  // namespace

std::vector<std::string> resource_folders() {
  std::vector<std::string> folders;
  if (const char* custom = std::getenv("TAVOLEN_RESOURCES"); custom != nullptr && *custom != 0) {
    folders.emplace_back(custom);
    return folders;
  }
  const std::string exe = program_folder();
  // The data folder of the tree the program is installed in, wherever that tree was put.
  if (!exe.empty()) folders.push_back(exe + "/" + TAVOLEN_RELATIVE_RESOURCES);
  if (in_build_tree(exe)) folders.emplace_back(TAVOLEN_SOURCE_RESOURCES);
  return folders;
}

std::optional<DialogTemplate> load_resource_template(int id) {
  for (const std::string& folder : resource_folders()) {
    std::ifstream file(folder + "/dialog" + std::to_string(id) + ".dlg", std::ios::binary);
    if (!file) continue;
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::optional<DialogTemplate> dialog = parse_dialog_template(text);
    if (dialog && dialog->id == id) return dialog;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tavolen
