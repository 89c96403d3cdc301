// The user's folders as Linux names them: $HOME, $XDG_CONFIG_HOME or
// ~/.config, and $XDG_RUNTIME_DIR; only absolute ones count.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/posix/posix_system.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

using Folder = std::optional<std::string>;

// In the last three fields, nothing means that no folder is expected; a folder that counts is
// expected with exactly one slash at its end.
struct FoldersCase {
  const char* name;
  Folder home, config, runtime;  // the variables; nothing: not set
  Folder home_folder, config_folder, runtime_folder;
};

TEST(UserFoldersTest, ComeFromTheEnvironment) {
  // The loop below changes these three for the whole process, so a variable it sets has to be
  // named here as well.
  const test::SavedEnvironment restore({"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"});
  test::TempDir temp;
  // A real directory, because the runtime folder counts only if it exists as one; /home/anna and
  // /cfg are taken by their form alone and need not exist.
  const std::string run = temp.MakeDir("run");
  const std::string a_file = temp.Write("a-file", "");
  const FoldersCase cases[] = {
      {"all set", "/home/anna", "/cfg", run, "/home/anna/", "/cfg/", run + "/"},
      {"a final slash is not doubled", "/home/anna/", "/cfg/", run + "/", "/home/anna/", "/cfg/",
       run + "/"},
      {"configuration beside home", "/home/anna", {}, {}, "/home/anna/", "/home/anna/.config/", {}},
      {"relative ones do not count", "home/anna", "cfg", "run", {}, {}, {}},
      {"relative configuration", "/home/anna", "cfg", {}, "/home/anna/", "/home/anna/.config/", {}},
      {"empty ones do not count", "", "", "", {}, {}, {}},
      {"none set", {}, {}, {}, {}, {}, {}},
      {"configuration without home", {}, "/cfg", {}, {}, "/cfg/", {}},
      {"runtime folder missing", {}, {}, run + "/missing", {}, {}, {}},
      {"runtime folder a file", {}, {}, a_file, {}, {}, {}},
  };
  // One object serves all the cases, so they pass only if each call reads the environment afresh.
  const UserFolders& folders = posix::System().folders;
  for (const FoldersCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets or unsets all three, so nothing is left over from the case before.
    test::SavedEnvironment::Set("HOME", c.home);
    test::SavedEnvironment::Set("XDG_CONFIG_HOME", c.config);
    test::SavedEnvironment::Set("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(folders.HomeFolder(), c.home_folder);
    EXPECT_EQ(folders.ConfigFolder(), c.config_folder);
    EXPECT_EQ(folders.RuntimeFolder(), c.runtime_folder);
  }
}

}  // namespace
}  // namespace lumivel
