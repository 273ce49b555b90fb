#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/classic_run.h"
#include "app/run_driver.h"
#include "app/standard_streams.h"
#include "desktop/desktop_platform.h"
#include "desktop/frame_window.h"
#include "desktop/gettext_translator.h"
#include "huckel/eigen.h"
#include "huckel/run_data.h"
#include "textio/translation.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: tavolen-gui [QT-OPTION...] [FILE...]\n"
    "       tavolen-gui --help | --version\n"
    "\n"
    "The TAVOLEN program in its own windows: simple Hueckel molecular-orbital calculations\n"
    "on conjugated pi systems. FILEs name, in order, the files opened under a blank name;\n"
    "Qt's own options (-platform, -display, -style...) are taken out before them.\n"
    "\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the versions of the program, LAPACK and Qt, and exit\n";

// Answered before Qt starts, so that they need no display.
bool answered_alone(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  if (option == "-h" || option == "--help") {
    std::fputs(kUsage.data(), stdout);
    return true;
  }
  if (option == "-V" || option == "--version") {
    std::printf("tavolen-gui %s\nLAPACK %s\nQt %s (built with %s)\n", TAVOLEN_VERSION,
                tavolen::lapack_version().c_str(), qVersion(), QT_VERSION_STR);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (answered_alone(argc, argv)) return EXIT_SUCCESS;
  tavolen::open_closed_standard_streams();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(tavolen::kProgramName));
  // The windows' new texts in the user's language; the classic program's have no translation.
  tavolen::use_user_language();
  tavolen::GettextTranslator translator;
  QApplication::installTranslator(&translator);
  // The program ends by the end prompt or by closing the frame, never because a box closed.
  QApplication::setQuitOnLastWindowClosed(false);

  // QApplication has taken its own options out of argv; what is left names the files opened
  // under a blank name.
  const std::vector<std::string> names(argv + 1, argv + argc);
  tavolen::FrameWindow frame;
  frame.show();
  tavolen::DesktopPlatform platform(frame, names);
  QObject::connect(&platform, &tavolen::DesktopPlatform::exit_requested, &app,
                   [](int code) { QCoreApplication::exit(code); });
  platform.start([](tavolen::Platform& desktop) {
    tavolen::ClassicRun run;
    tavolen::run_program(desktop, run, {});
  });
  const int code = QApplication::exec();
  // After the end prompt the job is only returning. A frame closed before it ends the program
  // without waiting for the job, which may be waiting for a window that is gone.
  if (!platform.exit_code() && platform.job_running()) std::quick_exit(code);
  platform.join();
  return code;
}
