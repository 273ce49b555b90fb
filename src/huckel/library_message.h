#pragma once

#include <string>
#include <string_view>

#include "report/layout.h"

namespace tavolen {

/// Kinds of condition the math library reports; only WARNING and TERMINAL are ever shown here.
enum class MessageType { kNote = 1, kAlert = 2, kWarning = 3, kFatal = 4, kTerminal = 5 };

/// A condition the math library reports in the text window.
struct LibraryMessage {
  MessageType type = MessageType::kWarning;
  int code = 0;
  std::string_view operation;  ///< DEVCSF or DEPISF
  std::string text;            ///< placeholders already replaced
};

/// The text "%(D1)" stands for: the value in a 1P,D24.15 field without its leading blanks.
std::string library_real_text(double value);

/// Writes the message to the window as the library lays it out: an empty record, then the text
/// broken at blanks under the "***" banner. Notes and alerts are not shown.
void write_library_message(Destination& window, const LibraryMessage& message);

}  // namespace tavolen
