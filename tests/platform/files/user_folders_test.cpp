// The user's folders as Linux names them: $HOME, $XDG_CONFIG_HOME or
// ~/.config, and $XDG_RUNTIME_DIR; only absolute ones count. The pictures
// folder as xdg-user-dirs names it, and where it names none.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/posix/posix_system.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

using Folder = std::optional<std::string>;

// The first three folders go in and the last three are expected back. Nothing means an unset
// variable on the way in and no usable folder on the way out.
struct FoldersCase {
  const char* name;
  Folder home, config, runtime;  // the variables; nothing: not set
  Folder home_folder, config_folder, runtime_folder;
};

TEST(UserFoldersTest, ComeFromTheEnvironment) {
  // The cases overwrite these variables in the test process itself, which other tests share.
  const test::SavedEnvironment restore({"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"});
  test::TempDir temp;
  // The runtime folder has to exist and be a folder, hence a real one here. The home and
  // configuration paths are accepted without existing, as /cfg shows.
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
  // The reference is taken once, before the variables change, so each call has to read the
  // environment anew; a value kept from the first case would fail the second.
  const UserFolders& folders = posix::System().folders;
  for (const FoldersCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SavedEnvironment::Set("HOME", c.home);
    test::SavedEnvironment::Set("XDG_CONFIG_HOME", c.config);
    test::SavedEnvironment::Set("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(folders.HomeFolder(), c.home_folder);
    EXPECT_EQ(folders.ConfigFolder(), c.config_folder);
    EXPECT_EQ(folders.RuntimeFolder(), c.runtime_folder);
  }
}

struct UserDirCase {
  const char* name;
  const char* text;  // user-dirs.dirs
  Folder home;
  Folder folder;
};

TEST(UserFoldersTest, UserDirsFileNamesThePicturesFolder) {
  // The home folder comes with its final slash, so "$HOME/Images" must not turn into
  // "/home/anna//Images/".
  const Folder anna = "/home/anna/";
  // A value counts only if it is absolute after $HOME or ${HOME} is replaced, and the variable's
  // name must end there: $HOMEDIR is another one. Single quotes prevent the replacement, so
  // '$HOME/Images' stays relative and gives nothing. A line with an open quote is skipped, which
  // leaves the value of an earlier good line in force.
  const UserDirCase cases[] = {
      {"as xdg-user-dirs writes it",
       "# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n",
       anna, "/home/anna/Images/"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/photos\"\n", anna, "/srv/photos/"},
      {"without quotes", "XDG_PICTURES_DIR=$HOME/Images\n", anna, "/home/anna/Images/"},
      {"braces", "XDG_PICTURES_DIR=\"${HOME}/Images\"\n", anna, "/home/anna/Images/"},
      {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", anna, "/home/anna/"},
      {"$HOME alone", "XDG_PICTURES_DIR=\"$HOME\"\n", anna, "/home/anna/"},
      {"blanks, CR LF and a final slash", "  XDG_PICTURES_DIR = \"$HOME/Images/\"\r\n", anna,
       "/home/anna/Images/"},
      {"blanks and quotes in the name", "XDG_PICTURES_DIR=\"$HOME/Mes \\\"photos\\\"\"\n", anna,
       "/home/anna/Mes \"photos\"/"},
      {"accents", "XDG_PICTURES_DIR=\"$HOME/Été\"\n", anna, "/home/anna/Été/"},
      {"a comment after it", "XDG_PICTURES_DIR=\"$HOME/Images\" # mine\n", anna,
       "/home/anna/Images/"},
      {"no final line end", "XDG_PICTURES_DIR=\"$HOME/Images\"", anna, "/home/anna/Images/"},
      {"the last line wins",
       "XDG_PICTURES_DIR=\"$HOME/Anciennes\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n", anna,
       "/home/anna/Images/"},
      {"a broken line does not undo an earlier one",
       "XDG_PICTURES_DIR=\"$HOME/Images\"\nXDG_PICTURES_DIR=\"$HOME/Ouvert\n", anna,
       "/home/anna/Images/"},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Images\"\n", anna, {}},
      {"another key", "XDG_PICTURES_DIRS=\"$HOME/Images\"\nMY_XDG_PICTURES_DIR=\"/x\"\n", anna, {}},
      {"relative", "XDG_PICTURES_DIR=\"Images\"\n", anna, {}},
      {"another variable", "XDG_PICTURES_DIR=\"$HOMEDIR/Images\"\n", anna, {}},
      {"$HOME in single quotes stays as it is", "XDG_PICTURES_DIR='$HOME/Images'\n", anna, {}},
      {"a quote left open", "XDG_PICTURES_DIR=\"$HOME/Images\n", anna, {}},
      {"empty", "XDG_PICTURES_DIR=\"\"\n", anna, {}},
      {"no home folder", "XDG_PICTURES_DIR=\"$HOME/Images\"\n", {}, {}},
      {"an empty file", "", anna, {}},
  };
  for (const UserDirCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only text is parsed here, so the folders named need not exist; the next test covers those
    // that are missing.
    EXPECT_EQ(posix::UserDirFromFile(c.text, "XDG_PICTURES_DIR", c.home), c.folder);
  }
}

// Both the folders made and the expected result are relative to the home folder; an empty result
// stands for the home folder itself.
struct PicturesCase {
  const char* name;
  const char* user_dirs;             // nullptr: no such file
  std::vector<std::string> folders;  // made in the home folder
  const char* pictures;              // below the home folder
};

TEST(UserFoldersTest, PicturesFolderFallsBackToPicturesThenHome) {
  const test::SavedEnvironment restore({"HOME", "XDG_CONFIG_HOME"});
  // The order is the folder named in the file, then Pictures, then home. Where Images and Pictures
  // both exist, the result shows which rule decided. Lower-case pictures does not count. Naming
  // the home folder is a valid answer, so an existing Pictures must not override it.
  const PicturesCase cases[] = {
      {"user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Images\"\n", {"Images", "Pictures"}, "Images/"},
      {"no user-dirs.dirs", nullptr, {"Images", "Pictures"}, "Pictures/"},
      {"named but missing", "XDG_PICTURES_DIR=\"$HOME/Images\"\n", {"Pictures"}, "Pictures/"},
      {"named a file", "XDG_PICTURES_DIR=\"$HOME/.bashrc\"\n", {"Pictures"}, "Pictures/"},
      {"none named", "XDG_MUSIC_DIR=\"$HOME/Musique\"\n", {"Musique", "Pictures"}, "Pictures/"},
      {"no Pictures", nullptr, {"pictures", "Images"}, ""},
      {"the home folder named", "XDG_PICTURES_DIR=\"$HOME/\"\n", {"Pictures"}, ""},
  };
  // Each case runs twice, with user-dirs.dirs under ~/.config and then under a configuration
  // folder of its own, because the lookup must follow XDG_CONFIG_HOME.
  for (const bool own_config : {false, true}) {
    for (const PicturesCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (own_config ? ", XDG_CONFIG_HOME set" : ""));
      // A new folder for each round keeps a Pictures made by one case from satisfying the next.
      test::TempDir temp;
      const std::string home = temp.MakeDir("home") + "/";
      const std::string config = own_config ? temp.MakeDir("config") + "/" : home + ".config/";
      test::SavedEnvironment::Set("HOME", home);
      test::SavedEnvironment::Set("XDG_CONFIG_HOME",
                                  own_config ? std::optional<std::string>(config) : std::nullopt);
      // Made in every round, so that the case naming .bashrc meets an existing file and not just a
      // missing path.
      temp.Write("home/.bashrc", "");
      for (const std::string& folder : c.folders) temp.MakeDir("home/" + folder);
      if (c.user_dirs)
        temp.Write((own_config ? "config" : "home/.config") + std::string("/user-dirs.dirs"),
                   c.user_dirs);
      EXPECT_EQ(posix::System().folders.PicturesFolder(), home + c.pictures);
    }
  }
  // Without a home folder there is nothing left to fall back to, so the result is nothing rather
  // than an empty path.
  test::SavedEnvironment::Set("HOME", std::nullopt);
  test::SavedEnvironment::Set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(posix::System().folders.PicturesFolder(), std::nullopt) << "no home folder";
}

}  // namespace
}  // namespace lumivel
