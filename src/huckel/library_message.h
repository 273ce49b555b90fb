#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

/// Kinds of condition the math library reports; only WARNING and TERMINAL are ever shown.
enum class MessageType { kNote = 1, kAlert = 2, kWarning = 3, kFatal = 4, kTerminal = 5 };

/// Stands in the text of a message for its real value, laid out when the message is shown.
inline constexpr std::string_view kRealPlaceholder = "%(D1)";

/// A condition the math library reports, as a value; the report layer lays it out.
struct LibraryMessage {
  MessageType type = MessageType::kWarning;
  int code = 0;
  std::string_view operation;  ///< DEVCSF or DEPISF
  std::string text;            ///< may hold kRealPlaceholder once, for `value`
  std::optional<double> value;

  bool operator==(const LibraryMessage&) const = default;
};

/// The messages of one calculation, in the order they arose.
using LibraryMessages = std::vector<LibraryMessage>;

}  // namespace tavolen
