// Whole runs in-process: the input file's bytes through reading, decomposition, levels, indices
// and the report, as a batch run makes them. A run on readable files must end as finished or
// stopped; a failure would be an exception that escaped a routine, such as a value the layout
// engine refuses.

#include <fcntl.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform.h"
#include "app/run_driver.h"
#include "huckel/run_data.h"

namespace tavolen {
namespace {

class QuietPlatform final : public Platform {
 public:
  void write_record(std::string_view /*record*/) override {}
  int message_box(std::string_view /*text*/, std::string_view /*caption*/, int /*flags*/) override {
    return kButtonOk;
  }
  std::optional<DialogTemplate> load_dialog_template(int /*template_id*/) override {
    return std::nullopt;
  }
  int run_dialog(Dialog& /*dialog*/) override { return kButtonOk; }
  void run_command(const std::vector<std::string>& /*arguments*/) override {}
  std::optional<std::string> name_for_blank_unit(int /*unit*/) override { return std::nullopt; }
  void finished() override {}
  void stopped() override {}
  void failed(std::string_view what) override { failure = what; }

  std::string failure;
};

// File names must stay within 72 characters, so the files live in a short folder of their own.
// Plain arrays, so that they outlive every static object for the clean-up at exit.
char folder[] = "/tmp/tavolen-fuzz-XXXXXX";
char input_name[sizeof folder + 8];
char output_name[sizeof folder + 8];

void remove_files() {
  ::unlink(input_name);
  ::unlink(output_name);
  ::rmdir(folder);
}

void make_files() {
  if (input_name[0] != '\0') return;
  if (::mkdtemp(folder) == nullptr) std::abort();
  std::snprintf(input_name, sizeof input_name, "%s/in.dat", folder);
  std::snprintf(output_name, sizeof output_name, "%s/out.dat", folder);
  std::atexit(remove_files);
}

void write_input(const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(input_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd, data + done, size - done);
    if (written <= 0) std::abort();
    done += static_cast<std::size_t>(written);
  }
  ::close(fd);
}

}  // namespace
}  // namespace tavolen

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavolen;
  make_files();
  write_input(data, size);
  QuietPlatform platform;
  ClassicRun run;
  run.InputFileName = make_fixed_text(input_name);
  run.OutputFileName = make_fixed_text(output_name);
  if (run_program(platform, run, {.show_about = false, .choose_files = false}) ==
      RunOutcome::kFailed) {
    std::fprintf(stderr, "run failed: %s\n", platform.failure.c_str());
    std::abort();
  }
  return 0;
}
