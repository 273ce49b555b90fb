#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavolen {

/// What a piece of input is, as its file's extension tells.
enum class InputKind { kSmiles, kMolBlock, kClassic };

/// Where a molecule came from.
enum class JobOrigin {
  kFile,   ///< a record or line of a file
  kGiven,  ///< a SMILES given whole: on the command line, in a window, in a request
};

/// One molecule's input, read from its file but not yet parsed.
struct MoleculeJob {
  InputKind kind = InputKind::kSmiles;
  JobOrigin origin = JobOrigin::kFile;
  std::string source;  ///< "FILE:LINE", "FILE" or, for a given molecule, "--smiles"
  std::string name;
  std::string text;   ///< the SMILES, the molfile block or the classic file's bytes
  std::string error;  ///< set when the input was refused before parsing
};

/// The kind of a file from its name: .smi/.smiles, .mol, .sdf/.sd, anything else classic.
InputKind kind_of_file(const std::string& name, bool& many_records);

/// Lines longer than this are refused, not read into a molecule.
inline constexpr std::size_t kMaxLineLength = 100000;

/// Reads the molecules of one file one by one, holding only the current one in memory.
class MoleculeFile {
 public:
  /// Opens the file; `error()` says why when it cannot be read.
  explicit MoleculeFile(std::string name);
  /// The next molecule, or nothing at the end of the file.
  std::optional<MoleculeJob> next();
  /// Why the file cannot be read; empty when it can.
  const std::string& error() const { return error_; }
  /// Bytes read so far and the file's size (0 when unknown), for the progress line.
  std::uintmax_t position() const;
  std::uintmax_t size() const { return size_; }

 private:
  std::optional<MoleculeJob> next_smiles();
  std::optional<MoleculeJob> next_record();
  std::optional<MoleculeJob> whole_file();
  bool read_line(std::string& line);

  std::string name_;
  InputKind kind_;
  bool many_ = false;
  bool done_ = false;
  std::ifstream stream_;
  std::string error_;
  std::uintmax_t size_ = 0;
  std::size_t line_ = 0;
  std::uintmax_t consumed_ = 0;  ///< bytes of the lines read
};

/// The molecule of a --smiles argument.
MoleculeJob smiles_job(const std::string& smiles);

/// The name and the SMILES of a .smi line (an optional name after the first blank).
void split_smiles_line(const std::string& line, std::string& smiles, std::string& name);

}  // namespace tavolen
