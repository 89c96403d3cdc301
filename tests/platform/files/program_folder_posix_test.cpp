// The program's folder found through /proc/self/exe: Linux's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/base/errors.h"
#include "platform/files/file_system.h"
#include "platform/real_system.h"

namespace lumivel {
namespace {

TEST(ProgramFolderTest, IsTheFolderOfTheRunningProgram) {
  const FileSystem files{DriveTable::Default(), RealHostSystem()};
  const std::string folder = files.ProgramFolder();
  // Three characters is the length of a bare drive root, so this fatal check comes before the code
  // reads the prefix and the last character.
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder.substr(0, 3), "C:\\");
  EXPECT_EQ(folder.back(), '\\');

  char exe[4096];
  // readlink adds no final zero, so one byte is held back for the one stored at exe[n].
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  const std::string exe_path = exe;
  const std::string from_folder =
      files.ToHostPath(folder + exe_path.substr(exe_path.rfind('/') + 1));
  struct stat a, b;
  ASSERT_EQ(stat(from_folder.c_str(), &a), 0) << from_folder;
  ASSERT_EQ(stat("/proc/self/exe", &b), 0);
  // Inode and device are compared, not path text, so another spelling of the path still passes; an
  // inode number is unique only within its device.
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_dev, b.st_dev);
}

}  // namespace
}  // namespace lumivel
