#include "report/replaced_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace tavolen {
namespace {

// Signals whose default action ends the process; each leaves a half-written temporary file
// unless it is removed first.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                  SIGALRM, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2};

// Temporary files being written, where a signal handler can reach them: fixed storage and
// lock-free flags, the only things a handler may touch.
struct PendingFile {
  std::atomic<bool> claimed{false};
  std::atomic<bool> armed{false};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free);
// A report, a JSON file and a picture or page may be open at once.
PendingFile g_pending[8];

void remove_pending_files() {
  for (PendingFile& file : g_pending) {
    if (file.armed.exchange(false)) ::unlink(file.path);
  }
}

extern "C" void remove_pending_and_reraise(int signal_number) {
  remove_pending_files();
  // SA_RESETHAND has restored the default action: the signal now ends the process as it would
  // have without this handler.
  ::raise(signal_number);
}

// Signals the user set to be ignored, or that have a handler of their own, are left alone.
void install_cleanup() {
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = remove_pending_and_reraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal_number, &action, nullptr);
  }
  std::atexit(remove_pending_files);
  std::at_quick_exit(remove_pending_files);
}

int claim_pending_slot() {
  static std::once_flag installed;
  std::call_once(installed, install_cleanup);
  for (std::size_t i = 0; i < std::size(g_pending); ++i) {
    if (!g_pending[i].claimed.exchange(true)) return static_cast<int>(i);
  }
  return -1;
}

void arm(int slot, const std::string& path) {
  if (slot < 0 || path.size() >= PATH_MAX) return;
  PendingFile& file = g_pending[slot];
  std::memcpy(file.path, path.c_str(), path.size() + 1);
  file.armed = true;
}

void disarm(int slot) {
  if (slot >= 0) g_pending[slot].armed = false;
}

// Six letters from the system's random bytes. A generator with its state would cost a run more
// than the name is worth: seeding one fills kilobytes of pages for six letters; and a name that
// is taken only means another attempt.
std::string random_suffix() {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (unsigned char& byte : bytes)
      byte = static_cast<unsigned char>(device());
  }
  std::string suffix(sizeof bytes, ' ');
  for (std::size_t i = 0; i < sizeof bytes; ++i)
    suffix[i] = kLetters[bytes[i] % kLetters.size()];
  return suffix;
}

// `.NAME.tavolen-XXXXXX` beside the target: hidden, and recognisable as left by this program
// should it be killed without a chance to remove it.
std::string temporary_name(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // Cut so that the suffix never makes the name too long for the folder.
  const std::string base = target.substr(slash + 1).substr(0, 200);
  return folder + "." + base + ".tavolen-" + random_suffix();
}

}  // namespace

std::string follow_links(std::string name) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = name.rfind('/');
    name = target.starts_with('/') || slash == std::string::npos
               ? target
               : name.substr(0, slash + 1) + target;
  }
  return name;
}

ReplacedFile::~ReplacedFile() {
  discard();
}

std::optional<FileFault> ReplacedFile::open(const std::string& name) {
  target_ = follow_links(name);
  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if ((exists && !S_ISREG(info.st_mode)) || target_.ends_with('/')) return open_in_place(name);
  if (exists) {
    // A file the user may not write keeps its contents, although the folder would let a rename
    // replace it.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      return FileFault{"open", errno};
    }
    existed_ = true;
    mode_ = info.st_mode & 07777;
    owner_ = info.st_uid;
    group_ = info.st_gid;
  }
  const int error = open_temporary(target_);
  if (error == 0) return std::nullopt;
  if (existed_ && (error == EACCES || error == EPERM)) {
    // A folder that lets the file be written but no file be made beside it: the file is
    // written in place, and cut() empties the old one.
    cut_pending_ = true;
    return open_in_place(name);
  }
  return FileFault{"open", error};
}

std::optional<FileFault> ReplacedFile::open_in_place(const std::string& name) {
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return FileFault{"open", errno};
  return std::nullopt;
}

int ReplacedFile::open_temporary(const std::string& target) {
  pending_ = claim_pending_slot();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporary_name(target);
    arm(pending_, temporary_);
    // Created with 0666 less the umask, as the file itself would be.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return 0;
    const int error = errno;
    disarm(pending_);
    if (error != EEXIST) {
      temporary_.clear();
      return error;
    }
  }
  temporary_.clear();
  return EEXIST;
}

void ReplacedFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    disarm(pending_);
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  if (pending_ >= 0) g_pending[pending_].claimed = false;
  pending_ = -1;
}

std::optional<FileFault> ReplacedFile::failed(const char* action, int error) {
  discard();
  return FileFault{action, error};
}

std::optional<FileFault> ReplacedFile::cut() {
  if (!cut_pending_) return std::nullopt;
  cut_pending_ = false;
  if (::ftruncate(fd_, 0) != 0) return failed("empty", errno);
  return std::nullopt;
}

std::optional<FileFault> ReplacedFile::write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return failed("write", errno);
    }
    if (written == 0) return failed("write", ENOSPC);
    done += static_cast<std::size_t>(written);
  }
  return std::nullopt;
}

std::optional<FileFault> ReplacedFile::commit() {
  if (fd_ < 0) return std::nullopt;
  if (!temporary_.empty() && existed_) {
    // Owner and group stay where the system allows it, else the file is the user's own; the
    // permission bits stay always.
    [[maybe_unused]] const int kept_owner = ::fchown(fd_, owner_, group_);
    if (::fchmod(fd_, mode_) != 0) return failed("write", errno);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return failed("write", errno);
  if (temporary_.empty()) return std::nullopt;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failed("replace", errno);
  disarm(pending_);
  temporary_.clear();
  discard();
  return std::nullopt;
}

}  // namespace tavolen
