/*
 * Checks how an editor is chosen from the settings or by searching PATH, how EDIT is turned into
 * that editor's command line, and what running a command reports. The folder and environment
 * objects change state of the whole process, so they must stay in scope during the calls they
 * affect.
 */
#include "app/command_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/files.h"

namespace tavolen {
namespace {

using testing::CurrentFolder;
using testing::Environment;
using testing::TempDir;

TEST(CommandRunner, AnEmptyPathEntryIsTheCurrentFolder) {
  TempDir dir;
  const std::string nano = dir.write("nano", "#!/bin/sh\n");
  std::filesystem::permissions(nano, std::filesystem::perms::owner_all);
  const CurrentFolder here(dir.path());
  const Environment visual("VISUAL", std::nullopt);
  const Environment editor("EDITOR", std::nullopt);
  struct Case {
    std::string path;
    std::string found;  // vi is taken when no editor is found
  };
  // In "/absent::/absent2" the empty entry lies between the two colons and stands for the current
  // folder, where nano is.
  for (const Case& c :
       {Case{":/absent", "nano"}, Case{"/absent:", "nano"}, Case{"/absent::/absent2", "nano"},
        Case{"", "nano"}, Case{"/absent:/absent2", "vi"}}) {
    SCOPED_TRACE("PATH=" + c.path);
    const Environment path("PATH", c.path);
    EXPECT_EQ(editor_command(), std::vector<std::string>{c.found});
  }
}

TEST(CommandRunner, EditorSettingsAndFileNames) {
  const Environment visual("VISUAL", " code\t-w ");
  // The "./" keeps an editor from taking -x.dat for an option.
  EXPECT_EQ(resolve_command({"EDIT", "a.dat", "-x.dat"}),
            (std::vector<std::string>{"code", "-w", "a.dat", "./-x.dat"}));
  EXPECT_EQ(resolve_command({"ls", "-l"}), (std::vector<std::string>{"ls", "-l"}));
  EXPECT_EQ(run_and_wait({"/bin/sh", "-c", "exit 3"}).status, 3);
  // A program that cannot be started gives -1, outside the range of exit codes, with the reason in
  // `problem`.
  const CommandEnd absent = run_and_wait({"/absent/program"});
  EXPECT_EQ(absent.status, -1);
  EXPECT_NE(absent.problem.find("No such file or directory"), std::string::npos) << absent.problem;
}

}  // namespace
}  // namespace tavolen
