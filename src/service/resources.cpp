/*
 * Finds a parameter set by name in the resource folders or reads it from a file of the user's,
 * then hands the text to parse_parameter_set(). Failures come back as an empty result with `error`
 * filled in, and `usage` is true just for an unknown name.
 */
#include "service/resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <vector>

#include "platform/folders.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A slash or a dot marks a path: "my.tsv" is a file, "my" a name to look up.
bool names_a_file(const std::string& argument) {
  return argument.find('/') != std::string::npos || argument.find('.') != std::string::npos;
}

}  // namespace

std::vector<std::string> shipped_parameter_sets() {
  // The set sorts the names and drops repeats found in more than one folder.
  std::set<std::string> names;
  for (const std::string& folder : resource_folders()) {
    std::error_code code;
    // With an error code, a folder that is missing yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/params", code)) {
      if (entry.path().extension() == ".tsv") names.insert(entry.path().stem().string());
    }
  }
  return {names.begin(), names.end()};
}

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
      std::string names;
      // Each name ends in a comma and a blank, to run on into "or a file".
      for (const std::string& name : shipped_parameter_sets())
        names += name + ", ";
      error = tr_format("unknown parameter set '%s' (%sor a file such as my.tsv)", argument.c_str(),
                        names.c_str());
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
