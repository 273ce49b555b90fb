#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_driver.h"
#include "app/standard_streams.h"
#include "desktop/desktop_platform.h"
#include "desktop/frame_window.h"
#include "huckel/run_data.h"

int main(int argc, char** argv) {
  tavolen::open_closed_standard_streams();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(tavolen::kProgramName));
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
    tavolen::HuckelRun run;
    tavolen::run_program(desktop, run, {});
  });
  const int code = QApplication::exec();
  // After the end prompt the job is only returning. A frame closed before it ends the program
  // without waiting for the job, which may be waiting for a window that is gone.
  if (!platform.exit_code() && platform.job_running()) std::quick_exit(code);
  platform.join();
  return code;
}
