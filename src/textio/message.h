#pragma once

#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavolen {

// A refusal or a warning of calc and build goes to files that programs read (JSON, tables, SD
// files), which stay English whatever the locale, and to the terminal, in the user's language.
// It is kept as its English format, the catalogue's id, and its arguments, and put into words
// only where it is shown.

class Message;

/// One value a message is filled with: a text taken as it is (a number, a name, a library's
/// reason) or a message of its own, translated together with the one around it.
class MessageArgument {
 public:
  /// A text no catalogue holds.
  MessageArgument(std::string text) : text_(std::move(text)) {}
  /// A text no catalogue holds.
  MessageArgument(const char* text) : text_(text) {}
  /// A text no catalogue holds.
  MessageArgument(std::string_view text) : text_(text) {}
  /// A whole number, written in decimal.
  template <typename Number>
  requires(std::integral<Number> && !std::same_as<Number, bool> && !std::same_as<Number, char>)
      MessageArgument(Number number)
      : text_(std::to_string(number)) {}
  /// A message inside this one.
  MessageArgument(Message message);

  /// The argument in English.
  std::string english() const;
  /// The argument in the user's language.
  std::string translated() const;

 private:
  std::string text_;
  std::shared_ptr<const Message> message_;
};

/// A refusal or warning: an English format of the catalogue with its arguments.
class Message {
 public:
  /// No message.
  Message() = default;
  /// `english`, a string literal (kept by its address), takes each argument at a %s in turn (or
  /// at %1$s, %2$s ... by number); %% is a %.
  Message(const char* english, std::vector<MessageArgument> arguments);
  /// A text no catalogue holds (a library's reason), shown the same in every language.
  static Message verbatim(std::string text);

  /// The message in English, for the files.
  std::string english() const;
  /// The message in the user's language, for the terminal.
  std::string translated() const;
  /// Whether there is no message.
  bool empty() const { return format_ == nullptr && verbatim_.empty(); }

 private:
  const char* format_ = nullptr;
  std::vector<MessageArgument> arguments_;
  std::string verbatim_;
};

/// The message of the English format `english` (marked for the catalogue) and its arguments.
template <typename... Arguments>
Message tr_message(const char* english, Arguments&&... arguments) {
  return Message(english, {MessageArgument(std::forward<Arguments>(arguments))...});
}

/// `format` with each %s (or %N$s) replaced by the next (or the Nth) of `arguments`.
std::string filled_format(std::string_view format, const std::vector<std::string>& arguments);

/// An error whose message is a Message: what() is its English text.
class MessageError : public std::runtime_error {
 public:
  /// The error of `message`.
  explicit MessageError(Message message);
  /// The error of a text no catalogue holds.
  explicit MessageError(const std::string& text);
  /// Why, in words for either kind of output.
  const Message& message() const { return message_; }

 private:
  Message message_;
};

}  // namespace tavolen
