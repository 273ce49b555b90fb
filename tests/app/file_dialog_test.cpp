/*
 * Plays the user in front of FILEDIALOG and FILETOGGLE without a screen. A script given to the
 * recording platform sets the name fields and returns the button that closes each showing, while
 * the platform logs calls, boxes, commands and window lines for the checks afterwards. The two
 * names are fixed-width text that the dialog changes in place, so a test reads back what was
 * accepted. Several scripts depend on how often the dialog is shown, because it returns after
 * equal names and can return after a missing input file.
 */
#include "app/file_dialog.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/recording_platform.h"

namespace tavolen {
namespace {

using testing::RecordingPlatform;
using testing::TempDir;

constexpr std::string_view kAttention = "Atenci\xF3n";

// The names as typed into the dialog, one showing after the other; OK closes each.
std::function<int(Dialog&)> typing(std::vector<std::pair<std::string, std::string>> showings) {
  // Held by shared pointer because std::function may copy the lambda: the copies advance one
  // counter, and the lambda can change it without being mutable.
  auto next = std::make_shared<std::size_t>(0);
  return [showings, next](Dialog& dialog) {
    // Past the last pair the fields keep what they hold and OK still closes the dialog, so a list
    // of one pair is enough when one showing is expected.
    if (*next < showings.size()) {
      dialog.set_text(kInputEdit, showings[*next].first);
      dialog.set_text(kOutputEdit, showings[*next].second);
    }
    ++*next;
    return kButtonOk;
  };
}

struct Names {
  FixedText input = make_fixed_text("INPUT.DAT");
  FixedText output = make_fixed_text("OUTPUT.DAT");
};

std::size_t count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<std::size_t>(std::ranges::count(calls, call));
}

TEST(FileDialog, ConfirmingExistingNamesShowsTheDialogOnceWithoutABox) {
  TempDir dir;
  const std::string input = dir.write("INPUT.DAT", "x");
  RecordingPlatform platform;
  std::string shown_input;
  platform.dialog_script = [&](Dialog& dialog) {
    shown_input = dialog.text(kInputEdit);
    EXPECT_EQ(dialog.text(kLockButton), "Disable");
    return kButtonOk;
  };
  Names names;
  // The file is written under the path without the blanks, so the absence of a box below shows
  // that the existence test skips leading blanks although the field keeps them.
  names.input = make_fixed_text("  " + input);
  FILEDIALOG(platform, names.input, names.output);
  EXPECT_EQ(shown_input, "  " + input);  // trailing blanks dropped, leading ones kept
  EXPECT_EQ(count(platform.calls, "dialog"), 1u);
  EXPECT_TRUE(platform.boxes.empty());
}

struct RepeatCase {
  std::string name;
  std::string output_blanks;  // typed before the output's folder
  std::string output_file;    // the input is the folder's file "in"
  std::size_t showings;
};

TEST(FileDialog, OnlyIdenticalNamesShowTheDialogAgain) {
  // The comparison is exact: letter case or one leading blank is enough to count as different. For
  // the identical pair the first showing sets both fields to the same path and the second sets the
  // output to another one, hence 2 showings; the others pass at the first.
  const std::vector<RepeatCase> cases = {
      {"identical", "", "in", 2},
      {"letter case", "", "IN", 1},
      {"leading blank", " ", "in", 1},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string input = dir.write("in", "x");
    const std::string output = c.output_blanks + dir.file(c.output_file);
    RecordingPlatform platform;
    // The second showing gets names that differ, so that the run can go on.
    platform.dialog_script = typing({{input, output}, {input, dir.file("other")}});
    Names names;
    FILEDIALOG(platform, names.input, names.output);
    EXPECT_EQ(count(platform.calls, "dialog"), c.showings);
    EXPECT_TRUE(platform.boxes.empty());
  }
}

// A name the run would have to cut never reaches it: the field keeps the name it had. Bytes are
// counted, so 36 accented letters fit and 37 do not.
TEST(FileDialog, NamesLongerThanTheNameLengthAreRefusedNotCut) {
  const std::string accented = "\xC3\xA9";
  std::string fits;
  for (int i = 0; i < 36; ++i)
    fits += accented;
  // Trailing blanks are not counted against the 72 bytes: 36 two-byte letters plus 3 blanks make
  // 75 bytes and are accepted, whereas 37 letters make 74 and leave the default OUTPUT.DAT in
  // place.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(72, 'o'), std::string(72, 'o')},
      {std::string(73, 'o'), "OUTPUT.DAT"},
      {fits + "   ", fits},
      {fits + accented, "OUTPUT.DAT"},
  };
  for (const auto& [typed, kept] : cases) {
    SCOPED_TRACE(typed);
    TempDir dir;
    const std::string input = dir.write("in", "x");
    RecordingPlatform platform;
    platform.dialog_script = typing({{input, typed}});
    Names names;
    FILEDIALOG(platform, names.input, names.output);
    EXPECT_EQ(trimmed_right(names.output), kept);
  }
}

// Enter pressed again and again on equal names: the dialog comes back each time on a stack that
// does not grow, so a small one is enough for many repeats.
TEST(FileDialog, EqualNamesRepeatedManyTimesNeedNoDeeperStack) {
  // The thread below has 262144 bytes of stack, less than one byte for each of 400000 repeats, so
  // even the smallest frame kept per repeat would overrun it.
  constexpr std::size_t kRepeats = 400000;
  TempDir dir;
  const std::string input = dir.write("in", "x");
  // A thread function gets a single pointer, so what it needs is gathered here. The object lives
  // on the test's stack and must outlast the thread, which the join ensures.
  struct Job {
    RecordingPlatform platform;
    Names names;
    std::size_t showings = 0;
  } job;
  job.platform.dialog_script = [&](Dialog& dialog) {
    // Counted before the comparison: showings 1 to 400000 enter equal names and number 400001
    // enters a different output, which ends the repeats.
    const bool last = ++job.showings > kRepeats;
    dialog.set_text(kInputEdit, input);
    dialog.set_text(kOutputEdit, last ? dir.file("out") : input);
    return kButtonOk;
  };
  job.platform.dialog_template = job.platform.load_dialog_template(kFileDialogId);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  auto run = [](void* job_pointer) -> void* {
    Job& j = *static_cast<Job*>(job_pointer);
    FILEDIALOG(j.platform, j.names.input, j.names.output);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(job.showings, kRepeats + 1);
  EXPECT_TRUE(job.platform.boxes.empty());
}

struct MissingCase {
  std::string name;
  int answer;
  bool editor_creates_file;
  std::size_t showings;  // of the dialog; the name typed in the second showing exists
  bool stops;
};

TEST(FileDialog, MissingInputAsksAndActsOnTheAnswer) {
  // Only a Yes whose editor leaves a file behind goes on without a second showing. Cancel and a
  // Yes without a file bring the dialog back, and No leaves FILEDIALOG by throwing RunStop.
  const std::vector<MissingCase> cases = {
      {"Yes, editor creates it", kButtonYes, true, 1, false},
      {"Yes, editor leaves it missing", kButtonYes, false, 2, false},
      {"No", kButtonNo, false, 1, true},
      {"Cancel", kButtonCancel, false, 2, false},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string missing = dir.file("new.dat");
    const std::string present = dir.write("old.dat", "x");
    RecordingPlatform platform;
    // The two leading blanks typed here must be gone from the box texts and from the editor
    // command.
    platform.dialog_script = typing({{"  " + missing, "out"}, {present, "out"}});
    platform.box_answers = {c.answer};
    platform.command_script = [&](const std::vector<std::string>&) {
      if (c.editor_creates_file) dir.write("new.dat", "x");
    };
    Names names;
    bool stopped = false;
    try {
      FILEDIALOG(platform, names.input, names.output);
    } catch (const RunStop&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, c.stops);
    EXPECT_EQ(count(platform.calls, "dialog"), c.showings);
    ASSERT_GE(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, "El fichero " + missing + " no existe ");
    EXPECT_EQ(platform.boxes[0].caption, kAttention);
    EXPECT_EQ(platform.boxes[0].flags, 16);
    // The literal is split after \xBF because the D of the next word is a hexadecimal digit and
    // would be read as part of the escape.
    EXPECT_EQ(platform.boxes[1].text,
              "\xBF"
              "Desea editar el fichero  " +
                  missing + " ahora? ");
    EXPECT_EQ(platform.boxes[1].caption, kAttention);
    // 67 is 64 for the information icon plus 3 for the Yes, No and Cancel buttons.
    EXPECT_EQ(platform.boxes[1].flags, 67);
    const std::vector<std::vector<std::string>> edited = {{"EDIT", missing}};
    EXPECT_EQ(platform.commands, c.answer == kButtonYes ? edited : decltype(edited){});
  }
}

TEST(FileDialog, MissingTemplateLeavesTheNamesAndTestsNothing) {
  struct NoTemplate : RecordingPlatform {
    std::optional<DialogTemplate> load_dialog_template(int id) override {
      calls.push_back("load dialog " + std::to_string(id));
      return std::nullopt;
    }
  } missing;
  Names names;
  FILEDIALOG(missing, names.input, names.output);
  EXPECT_EQ(missing.window_lines(), std::vector<std::string>{"error: resource not found"});
  EXPECT_TRUE(missing.boxes.empty());  // INPUT.DAT is not looked for
  EXPECT_EQ(names.input, make_fixed_text("INPUT.DAT"));
}

// The showing after identical names is a run of its own; when its template fails, the outer run
// still makes the existence test.
TEST(FileDialog, FailedTemplateOnTheRepeatStillTestsTheInput) {
  struct FailsSecondTime : RecordingPlatform {
    int loads = 0;
    std::optional<DialogTemplate> load_dialog_template(int id) override {
      if (++loads > 1) return std::nullopt;
      return RecordingPlatform::load_dialog_template(id);
    }
  } platform;
  TempDir dir;
  const std::string same = dir.file("same.dat");
  platform.dialog_script = typing({{same, same}});
  platform.box_answers = {kButtonCancel};
  Names names;
  // Load 1 shows the dialog, which returns equal names; load 2 fails and writes the first error
  // line; the outer run finds same.dat missing and shows two boxes; Cancel asks for load 3, which
  // writes the second line.
  FILEDIALOG(platform, names.input, names.output);
  ASSERT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(platform.boxes[0].text, "El fichero " + same + " no existe ");
  // Once for the repeat, once more when the dialog is wanted after Cancel.
  EXPECT_EQ(platform.window_lines(), std::vector<std::string>(2, "error: resource not found"));
}

TEST(FileToggle, LocksAndUnlocksTheFileControls) {
  const std::vector<int> file_controls = {kFileGroup, kInputLabel, kInputEdit, kOutputLabel,
                                          kOutputEdit};
  RecordingPlatform platform;
  Dialog dialog(*platform.load_dialog_template(kFileDialogId));
  dialog.set_text(kLockButton, kLockCaption);
  dialog.on_click(kLockButton, FILETOGGLE);
  for (int click = 1; click <= 3; ++click) {
    SCOPED_TRACE(click);
    ASSERT_TRUE(dialog.click(kLockButton));
    // Each click reverses the state, starting unlocked: clicks 1 and 3 lock, click 2 unlocks. The
    // lock button itself must stay enabled, or it could not be clicked to unlock the fields again.
    const bool locked = click % 2 == 1;
    for (int id : file_controls)
      EXPECT_EQ(dialog.enabled(id), !locked) << id;
    for (int id : {kLockButton, int{kButtonOk}, int{kButtonCancel}})
      EXPECT_TRUE(dialog.enabled(id)) << id;
    EXPECT_EQ(dialog.text(kLockButton), locked ? kUnlockCaption : kLockCaption);
  }
}

}  // namespace
}  // namespace tavolen
