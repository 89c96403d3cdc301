/*
 * Runs a test body in a forked child and brings its text back through a pipe, beside helpers that
 * change the calling process's user or mounts, hand over files, or read its memory and
 * descriptors. BecomeUnprivileged and MountTmpfs alter their caller for good, so they belong in a
 * body given to InChild. Record packs several fields into the one string such a body can return.
 */
#include "tests/support/process_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace lumivel::test {

std::optional<std::string> InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  // Output still buffered here would be copied into the child, and a flush in the body would write
  // it a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string out;
    try {
      out = body();
    } catch (...) {
      // An exception must not unwind into the parent's code copied by fork; the non-zero status
      // makes the parent return nothing.
      _exit(3);
    }
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
      const ssize_t n = write(fds[1], p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(4);
      p += n;
      left -= std::size_t(n);
    }
    _exit(0);  // no destructors, no gtest report from the child
  }
  // While the parent holds a write end, read never reports the end. The pipe is drained before
  // waitpid because a child with more text than the pipe holds blocks until someone reads.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

bool BecomeUnprivileged() {
  if (geteuid() == kUnprivilegedUid) return true;
  // Groups go before the user: once the user is dropped, the right to change groups is gone.
  return setgroups(0, nullptr) == 0 &&
         setresgid(kUnprivilegedUid, kUnprivilegedUid, kUnprivilegedUid) == 0 &&
         setresuid(kUnprivilegedUid, kUnprivilegedUid, kUnprivilegedUid) == 0 &&
         geteuid() == kUnprivilegedUid;
}

void GiveTo(const std::string& host_path, uid_t uid) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (lchown(host_path.c_str(), uid, uid) != 0) return;
  for (auto it = fs::recursive_directory_iterator(host_path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (lchown(it->path().c_str(), uid, uid) != 0) return;
  }
}

bool MountTmpfs(const std::string& folder, const char* options) {
  // Read before unshare, since in a new user namespace the ids show as the overflow id until the
  // maps are written.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
      const int fd = open(file, O_WRONLY);
      const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
      if (fd >= 0) close(fd);
      return ok;
    };
    // The kernel takes an unprivileged gid_map only after setgroups is denied. For uid 1000 the
    // map "0 1000 1" makes that one user root inside.
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
}

long ResidentMemoryBytes() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    --n;  // the one opendir holds
  }
  return n;
}

Record& Record::Add(const std::string& field) {
  text_ += std::to_string(field.size()) + ":" + field;
  return *this;
}

std::vector<std::string> Record::Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The length, not the colon, ends a field, so fields may hold colons: "2:ab0:" gives "ab",
    // then an empty field.
    const std::size_t colon = text.find(':', pos);
    if (colon == std::string::npos) break;
    const std::size_t length = std::stoul(text.substr(pos, colon - pos));
    fields.push_back(text.substr(colon + 1, length));
    pos = colon + 1 + length;
  }
  return fields;
}

}  // namespace lumivel::test
