#include "platform/folders.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tavolen {
namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string program_file() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  // readlink adds no terminating null, so the returned length must delimit the string.
  return std::string(path, static_cast<std::size_t>(length));
}

// The file this code was loaded from: the program, or the shared object (the Python module)
// that holds it; the program when the loader cannot say (a static program).
std::string code_file() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&folder_of), &info) != 0 && info.dli_fname != nullptr &&
      *info.dli_fname == '/') {
    std::error_code code;
    const std::filesystem::path real = std::filesystem::canonical(info.dli_fname, code);
    if (!code) return real.string();
  }
  return program_file();
}

// A library installed with its data beside it (the Python module of a wheel) keeps the data
// folders in this folder next to its own file, laid out as under a prefix.
constexpr const char* kBesideLibrary = "share";

}  // namespace

std::string program_folder() {
  return folder_of(program_file());
}

bool in_build_tree(std::string_view folder) {
  constexpr std::string_view kBuild = TAVOLEN_BUILD_FOLDER;
  // The prefix must end at a path boundary: with /b/out as the build folder, /b/out/bin matches
  // and /b/out2 does not.
  return folder.starts_with(kBuild) &&
         (folder.size() == kBuild.size() || folder[kBuild.size()] == '/');
}

std::vector<std::string> resource_folders() {
  if (const char* custom = std::getenv("TAVOLEN_RESOURCES"); custom != nullptr && *custom != 0)
    return {custom};
  std::vector<std::string> folders;
  const std::string program = program_folder();
  if (!program.empty()) folders.push_back(program + "/" + TAVOLEN_RELATIVE_RESOURCES);
  const std::string code = code_file();
  if (code != program_file()) {
    folders.push_back(folder_of(code) + "/" + kBesideLibrary + "/tavolen");
    folders.emplace_back(TAVOLEN_INSTALLED_RESOURCES);
  }
  if (in_build_tree(folder_of(code))) folders.emplace_back(TAVOLEN_SOURCE_RESOURCES);
  return folders;
}

std::string locale_folder() {
  const std::string code = code_file();
  if (in_build_tree(folder_of(code))) return TAVOLEN_BUILD_LOCALE;
  if (code != program_file()) {
    const std::string beside = folder_of(code) + "/" + kBesideLibrary + "/locale";
    std::error_code error;
    return std::filesystem::is_directory(beside, error) ? beside : TAVOLEN_INSTALLED_LOCALE;
  }
  return program_folder() + "/" + TAVOLEN_RELATIVE_LOCALE;
}

}  // namespace tavolen
