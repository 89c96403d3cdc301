// The lock that keeps a second copy of the program from running.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/file_fixture.h"
#include "platform/posix/posix_instance_lock.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;
using posix::FileInstanceLock;

// Several FileInstanceLock objects on one path play the copies of the program, first in one
// process and then across a fork. AnotherCopyRunning answers true while another lock holds the
// file, and destroying that lock or killing its process frees it. Where the path holds a link or
// another user's file, the answer is false and the program may go on without a lock. The last test
// covers how the default path is chosen.
class InstanceLockTest : public ::testing::Test {
 protected:
  test::TempDir temp_;
  std::string path_ = temp_.File("lumivel.lock");
};

TEST_F(InstanceLockTest, SecondLockSeesAnotherCopyUntilTheFirstIsGone) {
  auto first = std::make_unique<FileInstanceLock>(path_);
  EXPECT_FALSE(first->AnotherCopyRunning());
  EXPECT_FALSE(first->AnotherCopyRunning()) << "a copy is not its own other copy";
  EXPECT_TRUE(FileInstanceLock(path_).AnotherCopyRunning());
  // The loser made in the line above is already destroyed. Its end must not free the lock that
  // first holds, as closing a file does with fcntl's per-process locks.
  EXPECT_TRUE(FileInstanceLock(path_).AnotherCopyRunning());

  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  first.reset();
  FileInstanceLock third(path_);
  EXPECT_FALSE(third.AnotherCopyRunning());
}

// Runs the body in a child process and gives its exit code.
template <class Body>
int InChild(Body body) {
  const pid_t pid = fork();
  // _exit ends the child here, without running the parent's exit handlers or returning into the
  // test.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal gives 128 plus its number, as shells report it: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(InstanceLockTest, WorksAcrossProcessesAndAKilledCopyLeavesNoLock) {
  {
    // Lives in a block of its own, so the lock is free again before the next child tries to take
    // it.
    FileInstanceLock mine(path_);
    ASSERT_FALSE(mine.AnotherCopyRunning());
    EXPECT_EQ(InChild([&] { return FileInstanceLock(path_).AnotherCopyRunning() ? 1 : 0; }), 1);
  }
  const int killed = InChild([&] {
    FileInstanceLock lock(path_);
    if (lock.AnotherCopyRunning()) return 1;
    // SIGKILL cannot be caught and no destructor runs, so only the system's own cleanup can free
    // the lock.
    raise(SIGKILL);
    return 0;
  });
  EXPECT_EQ(killed, 128 + SIGKILL);
  EXPECT_FALSE(FileInstanceLock(path_).AnotherCopyRunning());
}

TEST_F(InstanceLockTest, PlantedLinkIsNotFollowedAndTheProgramRunsWithoutTheLock) {
  const std::string target = temp_.Write("victim", "keep me");
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  fs::create_symlink(target, path_);

  FileInstanceLock lock(path_);
  // False here means "go on", not that the lock is held.
  EXPECT_FALSE(lock.AnotherCopyRunning());
  EXPECT_EQ(test::ReadAll(target), "keep me");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_TRUE(fs::is_symlink(path_));

  // A link to a missing file creates nothing either.
  const std::string dangling = temp_.File("dangling.lock");
  fs::create_symlink(temp_.File("created"), dangling);
  EXPECT_FALSE(FileInstanceLock(dangling).AnotherCopyRunning());
  EXPECT_FALSE(fs::exists(temp_.File("created")));
}

TEST_F(InstanceLockTest, LockFileOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file away";
  temp_.Write("lumivel.lock", "");
  ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
  // Its owner could hold it forever; neither copy waits for it.
  FileInstanceLock first(path_);
  EXPECT_FALSE(first.AnotherCopyRunning());
  EXPECT_FALSE(FileInstanceLock(path_).AnotherCopyRunning());
}

TEST_F(InstanceLockTest, DefaultPath) {
  const test::SavedEnvironment restore({"XDG_RUNTIME_DIR"});
  // The user's number in the name keeps the locks of different users apart in the shared /tmp.
  const std::string per_user = "/tmp/lumivel-" + std::to_string(geteuid()) + ".lock";

  setenv("XDG_RUNTIME_DIR", temp_.path().c_str(), 1);
  EXPECT_EQ(FileInstanceLock::DefaultPath(), temp_.path() + "/lumivel.lock");
  // The variable counts only when it names an existing folder: missing, a plain file, empty or
  // unset all fall back to /tmp.
  setenv("XDG_RUNTIME_DIR", temp_.File("missing").c_str(), 1);
  EXPECT_EQ(FileInstanceLock::DefaultPath(), per_user);
  setenv("XDG_RUNTIME_DIR", temp_.Write("a-file", "").c_str(), 1);
  EXPECT_EQ(FileInstanceLock::DefaultPath(), per_user);
  setenv("XDG_RUNTIME_DIR", "", 1);
  EXPECT_EQ(FileInstanceLock::DefaultPath(), per_user);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(FileInstanceLock::DefaultPath(), per_user);
}

}  // namespace
}  // namespace lumivel
