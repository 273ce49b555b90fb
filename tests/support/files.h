#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavolen::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Path of `name` inside the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  /// Writes `bytes` to `name` inside the folder and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

/// What a program run from a shell gave: its exit status and what it wrote.
struct ProgramRun {
  int status = -1;  ///< -1 when it did not exit by itself
  std::string out;
  std::string err;
};

/// Runs `program arguments` (a shell command line) in `dir` with standard input empty, its
/// standard output and error caught in the files out.txt and err.txt there.
ProgramRun run_in(const TempDir& dir, const std::string& program, const std::string& arguments);

/// The whole file as bytes; empty when it cannot be read.
std::string read_bytes(const std::string& path);
/// The file's lines, split at CR LF.
std::vector<std::string> crlf_lines(const std::string& bytes);
/// Where the two texts first differ, for a readable failure: "line N: 'a' != 'b'".
std::string first_difference(const std::string& actual, const std::string& expected);

}  // namespace tavolen::testing
