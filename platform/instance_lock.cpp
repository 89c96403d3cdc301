#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lumivel {

FileInstanceLock::~FileInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

// A lock file that cannot be used as ours (a link planted at its place, a
// file of another user, no room for it) must not keep the user's screen saver
// from running: the program then runs without the lock.
bool FileInstanceLock::AnotherCopyRunning() {
  if (fd_ >= 0) return false;
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return false;
  }
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool held_elsewhere = errno == EWOULDBLOCK;
    close(fd);
    return held_elsewhere;
  }
  fd_ = fd;
  return false;
}

std::string FileInstanceLock::DefaultPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string path = runtime;
    if (path.back() != '/') path += '/';
    return path + "lumivel.lock";
  }
  return "/tmp/lumivel-" + std::to_string(geteuid()) + ".lock";
}

}  // namespace lumivel
