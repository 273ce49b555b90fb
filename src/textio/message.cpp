/*
 * Builds a message's text on request from its stored format and arguments, in English or
 * translated. Arguments are rendered first, recursively, so a nested message follows the language
 * of the one around it. The translated path passes the format through tr before filled_format
 * inserts them, so the lookup sees the placeholders.
 */
#include "textio/message.h"

#include <cctype>

#include "textio/translation.h"

namespace tavolen {

MessageArgument::MessageArgument(Message message)
    : message_(std::make_shared<const Message>(std::move(message))) {}

std::string MessageArgument::english() const {
  return message_ ? message_->english() : text_;
}

std::string MessageArgument::translated() const {
  return message_ ? message_->translated() : text_;
}

Message::Message(const char* english, std::vector<MessageArgument> arguments)
    : format_(english), arguments_(std::move(arguments)) {}

Message Message::verbatim(std::string text) {
  Message message;
  message.verbatim_ = std::move(text);
  return message;
}

std::string Message::english() const {
  // Null for verbatim text and for the empty default message.
  if (format_ == nullptr) return verbatim_;
  std::vector<std::string> texts;
  for (const MessageArgument& argument : arguments_)
    texts.push_back(argument.english());
  return filled_format(format_, texts);
}

std::string Message::translated() const {
  if (format_ == nullptr) return verbatim_;
  std::vector<std::string> texts;
  for (const MessageArgument& argument : arguments_)
    texts.push_back(argument.translated());
  return filled_format(tr(format_), texts);
}

std::string filled_format(std::string_view format, const std::vector<std::string>& arguments) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t at = 0; at < format.size(); ++at) {
    if (format[at] != '%' || at + 1 == format.size()) {
      out += format[at];
      continue;
    }
    std::size_t end = at + 1;
    std::size_t number = 0;
    while (end < format.size() && std::isdigit(static_cast<unsigned char>(format[end])) != 0)
      number = number * 10 + static_cast<std::size_t>(format[end++] - '0');
    // Numbers let a translation reorder arguments: "%2$s %1$s" with "a" and "b" gives "b a".
    const bool numbered =
        end > at + 1 && end + 1 < format.size() && format[end] == '$' && format[end + 1] == 's';
    if (numbered && number >= 1) {
      // A number past the last argument adds nothing; next stays put for later plain %s.
      if (number <= arguments.size()) out += arguments[number - 1];
      at = end + 1;
    } else if (format[at + 1] == 's') {
      if (next < arguments.size()) out += arguments[next++];
      at += 1;
    } else if (format[at + 1] == '%') {
      out += '%';
      at += 1;
    } else {
      // Only the percent sign is copied here; the loop copies the rest, so %d or %0$s stays
      // unchanged.
      out += '%';
    }
  }
  return out;
}

// The base is initialized before message_, so english() runs before the move empties the
// parameter.
MessageError::MessageError(Message message)
    : std::runtime_error(message.english()), message_(std::move(message)) {}

MessageError::MessageError(const std::string& text)
    : std::runtime_error(text), message_(Message::verbatim(text)) {}

}  // namespace tavolen
