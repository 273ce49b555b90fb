#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textio/message.h"

namespace tavolen {

/// Splits the next blank-separated word off `text`; empty at the end.
std::string_view next_word(std::string_view& text);

/// The whole word as a finite double, or nothing.
std::optional<double> finite_number(std::string_view word);

/// The whole word as an integer, or nothing.
std::optional<std::int64_t> whole_number(std::string_view word);

/// The shortest decimal text that reads back as the same double.
std::string shortest_digits(double value);

/// "line L: reason", the error of a place in a text input.
std::string line_error(std::int64_t line, const std::string& reason);

/// "line N: reason", a message of the catalogue.
Message line_message(std::int64_t line, Message reason);

}  // namespace tavolen
