// Whether a folder takes new files, asked by making one there, and making the
// folders the settings go into.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix/posix_system.h"
#include "tests/support/file_fixture.h"
#include "tests/support/process_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;

struct RightsCase {
  const char* name;
  // Runs in a child before the question; the folder to ask about, or "" when
  // this machine cannot set the case up.
  std::string (*prepare)(const test::TempDir&);
  bool can_create;
};

// The answers come from a child, so that it may drop root or mount a file
// system of its own; the folder holds afterwards what it held before.
TEST(FolderRightsTest, CanCreateFilesInTriesAndLeavesNothing) {
  const RightsCase cases[] = {
      {"a folder of one's own", [](const test::TempDir& t) { return t.MakeDir("own") + "/"; },
       true},
      {"without the final slash", [](const test::TempDir& t) { return t.MakeDir("own"); }, true},
      {"a missing folder", [](const test::TempDir& t) { return t.File("missing/"); }, false},
      {"a file", [](const test::TempDir& t) { return t.Write("file", "x") + "/"; }, false},
      {"no write permission",
       [](const test::TempDir& t) {
         const std::string dir = t.MakeDir("ro");
         // Root writes through permission bits: ask as another user, the folder's owner.
         if (geteuid() == 0) test::GiveTo(t.path(), test::kUnprivilegedUid);
         chmod(dir.c_str(), 0555);
         return geteuid() == 0 && !test::BecomeUnprivileged() ? "" : dir + "/";
       },
       false},
      {"a read-only file system, even for root",
       [](const test::TempDir& t) {
         const std::string dir = t.MakeDir("mount");
         const bool ro = test::MountTmpfs(dir, "size=64k") &&
                         mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         return ro ? dir + "/" : "";
       },
       false},
  };
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir temp;
    const std::optional<std::string> answer = test::InChild([&] {
      const std::string folder = c.prepare(temp);
      if (folder.empty()) return std::string("cannot set up");
      std::string entries;
      const bool can = posix::System().replacer.CanCreateFilesIn(folder);
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec)) entries += e.path().string() + " ";
      return std::string(can ? "yes" : "no") + ":" + entries;
    });
    ASSERT_TRUE(answer.has_value());
    if (*answer == "cannot set up") {
      std::printf("[ skipped  ] %s: this machine cannot set it up\n", c.name);
      continue;
    }
    EXPECT_EQ(*answer, std::string(c.can_create ? "yes" : "no") + ":");
  }
}

TEST(FolderRightsTest, MakeFoldersMakesTheMissingOnesForTheUserAlone) {
  test::TempDir temp;
  const FileReplacer& replacer = posix::System().replacer;
  const std::string there = temp.MakeDir("there");
  chmod(there.c_str(), 0755);

  EXPECT_TRUE(replacer.MakeFolders(there + "/a/b/lumivel/"));
  EXPECT_TRUE(fs::is_directory(there + "/a/b/lumivel"));
  for (const char* made : {"/a", "/a/b", "/a/b/lumivel"}) {
    struct stat st;
    ASSERT_EQ(stat((there + made).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  struct stat st;
  ASSERT_EQ(stat(there.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u) << "a folder already there keeps its rights";

  EXPECT_TRUE(replacer.MakeFolders(there + "/a/b/lumivel")) << "already there";
  temp.Write("file", "x");
  EXPECT_FALSE(replacer.MakeFolders(temp.File("file/lumivel/")));
  EXPECT_FALSE(replacer.MakeFolders("relative/lumivel/"));
  EXPECT_FALSE(replacer.MakeFolders(""));
}

}  // namespace
}  // namespace lumivel
