#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

/// Program name of a platform command that stands for the user's text editor.
inline constexpr std::string_view kEditCommand = "EDIT";

/// The words of a command setting such as "code -w": split at blanks and tabs, nothing else.
std::vector<std::string> split_command_words(std::string_view setting);

/// The user's editor: $VISUAL, else $EDITOR, else the first of editor, nano and vi on the PATH.
std::vector<std::string> editor_command();

/// The program and arguments a platform command stands for: "EDIT" becomes the user's editor,
/// and each file name after it is passed so that it cannot be read as an option.
std::vector<std::string> resolve_command(const std::vector<std::string>& arguments);

/// How a command run by run_and_wait ended.
struct CommandEnd {
  int status = -1;      ///< its exit status; -1 when it did not start or did not exit normally
  std::string problem;  ///< why it did not start or did not exit normally; empty when it did
};

/// Starts the program directly, without a shell, and waits for its end.
CommandEnd run_and_wait(const std::vector<std::string>& argv);

}  // namespace tavolen
