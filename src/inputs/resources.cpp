/*
 * Finds parameter sets and turns one into a ParameterSet. An argument is first classed as a file
 * or a set name, its text is then read whole under a size limit, and the parser gets that text.
 * Failures come back as nothing plus a message in `error`.
 */
#include "inputs/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/folders.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

// No parameter set comes near this; a device or a huge file would.
constexpr std::size_t kMaxParameterFile = std::size_t{1} << 20;

// A parameter file's text; nothing, with the reason, when it cannot be read. Only a regular
// file is read: a folder, a FIFO or a device is refused before it is opened for reading.
std::optional<std::string> read_text(const std::string& path, std::string& reason) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = tr("it is a directory");
    return std::nullopt;
  }
  // The type is tested along with the size, since st_size tells the length of the content for a
  // regular file. Exactly 1 MiB still passes.
  if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kMaxParameterFile) {
    reason = tr("it is not a parameter file (a text file of at most 1 MiB)");
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  // read() may return fewer bytes than asked or be interrupted by a signal, so it is repeated
  // until the size from stat() is filled.
  while (filled < text.size()) {
    const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // Saved before close(), which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (filled < text.size()) {
    reason = std::strerror(error);
    return std::nullopt;
  }
  return text;
}

// A dot or a slash makes it a file: "my.tsv" and "sets/my" are opened as given and not looked up
// in the resource folders.
bool names_a_file(const std::string& argument) {
  return argument.find('/') != std::string::npos || argument.find('.') != std::string::npos;
}

}  // namespace

// The std::set sorts the names and keeps one of a name found in several folders.
std::vector<std::string> shipped_parameter_sets() {
  std::set<std::string> names;
  for (const std::string& folder : resource_folders()) {
    std::error_code code;
    // With the error code, a folder without params/ gives an empty range instead of an exception.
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
    std::string reason;
    text = read_text(argument, reason);
    if (!text) {
      error = tr_format("cannot read parameter file '%s': %s", argument.c_str(), reason.c_str());
      return std::nullopt;
    }
  } else {
    for (const std::string& folder : resource_folders()) {
      path = folder + "/params/" + argument + ".tsv";
      std::string reason;
      // The first folder with a readable file wins. The reasons from the others are dropped, so a
      // failure in all of them is reported as an unknown set.
      if ((text = read_text(path, reason))) break;
    }
    if (!text) {
      std::string names;
      for (const std::string& name : shipped_parameter_sets())
        names += name + ", ";
      error = tr_format("unknown parameter set '%s' (%sor a file such as my.tsv)", argument.c_str(),
                        names.c_str());
      usage = true;
      return std::nullopt;
    }
  }
  // The stem names the set: "sets/my.tsv" gives "my".
  ParameterReading reading =
      parse_parameter_set(*text, std::filesystem::path(argument).stem().string());
  if (!reading.set) {
    // The parser's error completes this sentence after the path.
    error = "parameter file '" + path + "' " + reading.error;
    return std::nullopt;
  }
  return std::move(reading.set);
}

}  // namespace tavolen
