#include "service/resources.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "textio/translation.h"

namespace tavolen {
namespace {

// The folders the resources are looked for in, in the order of the classic program's: the
// folder $TAVOLEN_RESOURCES names, the data folder next to the program, the installed one, the
// source tree's.
std::vector<std::string> resource_folders() {
  if (const char* custom = std::getenv("TAVOLEN_RESOURCES"); custom != nullptr && *custom != 0) {
    return {custom};
  }
  std::vector<std::string> folders;
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    const std::string program(path, static_cast<std::size_t>(length));
    folders.push_back(program.substr(0, program.rfind('/')) + "/../share/tavolen");
  }
  folders.emplace_back(TAVOLEN_INSTALLED_RESOURCES);
  folders.emplace_back(TAVOLEN_SOURCE_RESOURCES);
  return folders;
}

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool names_a_file(const std::string& argument) {
  return argument.find('/') != std::string::npos || argument.find('.') != std::string::npos;
}

}  // namespace

std::optional<ParameterSet> load_parameter_set(const std::string& argument, std::string& error,
                                               bool& usage) {
  usage = false;
  std::optional<std::string> text;
  std::string path = argument;
  if (names_a_file(argument)) {
    text = read_text(argument);
    if (!text) {
      error = tr_format("cannot read parameter file '%s'", argument.c_str());
      return std::nullopt;
    }
  } else {
    for (const std::string& folder : resource_folders()) {
      path = folder + "/params/" + argument + ".tsv";
      if ((text = read_text(path))) break;
    }
    if (!text) {
      error = tr_format(
          "unknown parameter set '%s' (streitwieser, van-catledge, or a file such as my.tsv)",
          argument.c_str());
      usage = true;
      return std::nullopt;
    }
  }
  ParameterReading reading =
      parse_parameter_set(*text, std::filesystem::path(argument).stem().string());
  if (!reading.set) {
    error = "parameter file '" + path + "' " + reading.error;
    return std::nullopt;
  }
  return std::move(reading.set);
}

}  // namespace tavolen
