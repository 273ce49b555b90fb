#include "app/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace tavolen {
namespace {

bool g_closed[3] = {false, false, false};

}  // namespace

void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    g_closed[fd] = true;
    // open() takes the lowest free descriptor, which is this one.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

void close_reopened_standard_streams_on_exec() {
  for (int fd = 0; fd <= 2; ++fd)
    if (g_closed[fd]) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace tavolen
