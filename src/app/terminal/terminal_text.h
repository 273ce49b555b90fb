#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace tavolen {

/// A line holding only the escape character: the Escape key followed by Enter.
inline constexpr std::string_view kEscapeLine = "\x1b";

/// Text of the program (Windows-1252) as the terminal shows it (UTF-8); UTF-8 sequences already
/// in it, from names typed at the terminal, pass unchanged.
std::string terminal_text(std::string_view text);

/// The text with A to Z made lower case; other bytes unchanged.
std::string lowercase(std::string text);

/// A stream buffer that passes each line to `target` with its control characters made visible
/// (textio's visible_controls), for output that goes to a terminal: a file name must not be able
/// to retitle or clear it. Line ends pass as they are.
class VisibleControlsBuffer final : public std::streambuf {
 public:
  /// Writes into `target`, which must outlive this buffer.
  explicit VisibleControlsBuffer(std::streambuf& target) : target_(target) {}
  ~VisibleControlsBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  /// Writes the pending line, escaped, into the target.
  void write_pending();

  std::streambuf& target_;  ///< where the shown text goes
  std::string pending_;     ///< the line so far, not yet written
};

}  // namespace tavolen
