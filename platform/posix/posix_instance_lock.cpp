#include "platform/posix/posix_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_system.h"

namespace lumivel::posix {

// A lock file that cannot be used as ours (a link planted at its place, a
// file of another user, no room for it) must not keep the user's screen saver
// from running: the program then runs without the lock.
bool FileInstanceLock::AnotherCopyRunning() {
  if (fd_.Valid()) return false;
  FileDescriptor fd(
      open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  if (!fd.Valid()) return false;
  struct stat st;
  if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
  int result;
  do {
    result = flock(fd.Get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return errno == EWOULDBLOCK;
  fd_ = std::move(fd);
  return false;
}

std::string FileInstanceLock::DefaultPath() {
  if (const std::optional<std::string> runtime = PosixUserFolders().RuntimeFolder())
    return *runtime + "lumivel.lock";
  return "/tmp/lumivel-" + std::to_string(geteuid()) + ".lock";
}

}  // namespace lumivel::posix
