/*
 * Helpers for tests that run a program and compare what it writes. A TempDir owns a folder that
 * goes away with the object; run_in runs a program there through the shell, waits for it and reads
 * back the two files its output went to. first_difference then turns two CR LF texts into one
 * short message.
 */
#include "support/files.h"

#include <sys/wait.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <random>

namespace tavolen::testing {

TempDir::TempDir() {
  std::random_device seed;
  path_ = std::filesystem::temp_directory_path() / ("tavolen-test-" + std::to_string(seed()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // A destructor must not throw, so both calls take an error code and failures are ignored.
  std::error_code ignored;
  // A test may have taken the owner's rights from the folder; without them its contents could not
  // be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
  const std::string target = file(name);
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before the path is returned.
  std::ofstream(target, std::ios::binary) << bytes;
  return target;
}

std::string read_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  // Keeps a last line that has no CR LF. A text that ends in CR LF gets no empty line after it.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string first_difference(const std::string& actual, const std::string& expected) {
  const auto a = crlf_lines(actual);
  const auto e = crlf_lines(expected);
  for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    const std::string left = i < a.size() ? a[i] : "<missing>";
    const std::string right = i < e.size() ? e[i] : "<missing>";
    if (left != right)
      return "line " + std::to_string(i + 1) + ": '" + left + "' != '" + right + "'";
  }
  // Equal lines with unequal bytes mean that only one text ends in CR LF, as with "a" and "a" plus
  // CR LF.
  return actual == expected ? "identical" : "line ends differ";
}

ProgramRun run_in(const TempDir& dir, const std::string& program, const std::string& arguments) {
  // The arguments are not quoted, so the shell splits and expands them.
  const std::string command = "cd '" + dir.path().string() + "' && '" + program + "' " + arguments +
                              " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ProgramRun run;
  // std::system returns a wait status, from which the exit code has to be extracted.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_bytes(dir.file("out.txt"));
  run.err = read_bytes(dir.file("err.txt"));
  return run;
}

}  // namespace tavolen::testing
