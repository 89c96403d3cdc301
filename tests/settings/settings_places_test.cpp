// Which "Lumivel.par" is read, beside the program or in the user's folder,
// and where the dialog's OK writes, as the system answers whether the
// program's folder takes new files.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/display/dispatch.h"
#include "platform/headless/headless_platform.h"
#include "settings/settings.h"
#include "tests/support/file_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "C:\\prog\\";
constexpr const char* kUser = "C:\\home\\.config\\lumivel\\";

// Uses the folder, transition and delay that Ok writes, so that after Ok(folder, 9000) the file
// must equal FileOf(9000) byte for byte. The fixed leading blank fits only intervals that are not
// negative.
std::string FileOf(Int16 interval) {
  return " " + std::to_string(interval) + " \r\nD:\\\r\n1\r\n 10000 \r\n";
}

// Drive C: in a temporary folder, the program in C:\prog\ and the user's
// configuration folder C:\home\.config\.
class SettingsPlacesTest : public ::testing::Test {
 public:
  // root_ is declared before program_ because its path goes into the drive table. The folder
  // lumivel under .config is deliberately not made: a first write to the user's place has to
  // create it.
  SettingsPlacesTest() : program_("/c", DriveTable{{{'C', root_.path() + "/c/"}}}) {
    root_.MakeDir("c/prog");
    root_.MakeDir("c/home/.config");
    program_.files.SetProgramFolder(kProgram);
    program_.folders.config = root_.path() + "/c/home/.config/";
  }
  std::string ProgramFile() const { return root_.File("c/prog/Lumivel.par"); }
  std::string UserFile() const { return root_.File("c/home/.config/lumivel/Lumivel.par"); }
  // Replaces the whole list, so a test that wants a second read-only folder must add it after this
  // call.
  void ProgramFolderReadOnly() { program_.replacer.read_only = {root_.path() + "/c/prog/"}; }

  // What the dialog's OK does: the folder it writes into, then the write.
  std::optional<int> Ok(const std::optional<std::string>& read_from, Int16 interval) {
    // Gives nullopt when the handler ran to its end, and the exit code when it stopped with a
    // run-time error, which then also stands in messages.shown.
    return RunHandler(program_.messages, [&] {
      // The places are looked up again on each call, because tests change the configuration folder
      // and the read-only list in between.
      const std::string folder =
          SettingsFolderToWrite(program_.files, FindSettingsPlaces(program_.files), read_from);
      WriteSettingsFile(program_.files, folder, interval, "D:\\", 1, 10000);
    });
  }
  // A missing file gives nullopt, which keeps it apart from an empty one.
  std::optional<std::string> Contents(const std::string& path) const {
    if (!fs::exists(path)) return std::nullopt;
    return test::ReadAll(path);
  }

  test::TempDir root_;
  headless::HeadlessProgram program_;
};

TEST_F(SettingsPlacesTest, PlacesAreBesideTheProgramAndInTheConfigurationFolder) {
  const SettingsPlaces places = FindSettingsPlaces(program_.files);
  EXPECT_EQ(places.program_folder, kProgram);
  EXPECT_EQ(places.user_folder, kUser);
  EXPECT_EQ(MissingSettingsNote(program_.files, places),
            "aucun fichier Lumivel.par dans " + root_.path() + "/c/prog/ ni dans " + root_.path() +
                "/c/home/.config/lumivel/");

  // A configuration folder that no drive holds, or none at all: only beside the program.
  for (const std::optional<std::string>& config :
       {std::optional<std::string>("/elsewhere/cfg/"), std::optional<std::string>()}) {
    program_.folders.config = config;
    const SettingsPlaces alone = FindSettingsPlaces(program_.files);
    EXPECT_EQ(alone.program_folder, kProgram);
    EXPECT_EQ(alone.user_folder, std::nullopt);
    EXPECT_EQ(MissingSettingsNote(program_.files, alone),
              "aucun fichier Lumivel.par dans " + root_.path() + "/c/prog/");
  }
}

// One starting state and its outcome. The different intervals show which file was read: 2000 is
// the one beside the program, 3000 the user's.
struct PlaceCase {
  const char* name;
  bool beside, user;  // a file there at the start: 2000 beside, 3000 in the user's folder
  bool program_read_only;
  std::optional<std::string> read;  // the folder whose file is read
  const char* written;              // where OK writes 9000
};

// Lets gtest show a parameter by its name; otherwise it would dump the struct's bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class SettingsPlaceCases : public SettingsPlacesTest,
                           public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SettingsPlaceCases, ReadBesideTheProgramFirstAndWriteWhereRead) {
  const PlaceCase& c = GetParam();
  if (c.beside) root_.Write("c/prog/Lumivel.par", FileOf(2000));
  if (c.user) root_.Write("c/home/.config/lumivel/Lumivel.par", FileOf(3000));
  if (c.program_read_only) ProgramFolderReadOnly();

  const SettingsRead read = ReadSettings(program_.files, FindSettingsPlaces(program_.files));
  EXPECT_EQ(read.folder, c.read);
  if (c.read) {
    EXPECT_EQ(read.settings.display_interval_ms, *c.read == kProgram ? 2000 : 3000);
  }

  EXPECT_EQ(Ok(read.folder, 9000), std::nullopt);
  EXPECT_TRUE(program_.messages.shown.empty());
  // Made a std::string first, since comparing two const char* would compare addresses. In the case
  // "both" this is true: the file beside the program becomes 9000 and the user's stays at 3000. In
  // "user" it is false, and no file may appear beside the program.
  const bool into_program = std::string(c.written) == kProgram;
  EXPECT_EQ(Contents(ProgramFile()), into_program ? FileOf(9000)
                                     : c.beside   ? std::optional(FileOf(2000))
                                                  : std::nullopt);
  EXPECT_EQ(Contents(UserFile()), !into_program ? FileOf(9000)
                                  : c.user      ? std::optional(FileOf(3000))
                                                : std::nullopt);
  // What was written is what the next start reads.
  const SettingsRead again = ReadSettings(program_.files, FindSettingsPlaces(program_.files));
  // Writing to the user's folder while a file lies beside the program would fail here, because the
  // one beside is read first and would hide the new values.
  EXPECT_EQ(again.folder, c.written);
  EXPECT_EQ(again.settings.display_interval_ms, 9000);
}

// The case names become part of the test names, where gtest accepts only letters, digits and
// underscores; a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Places, SettingsPlaceCases,
    ::testing::Values(PlaceCase{"neither", false, false, false, std::nullopt, kProgram},
                      PlaceCase{"neither_program_read_only", false, false, true, std::nullopt,
                                kUser},
                      PlaceCase{"beside", true, false, false, kProgram, kProgram},
                      PlaceCase{"user", false, true, false, kUser, kUser},
                      PlaceCase{"user_program_read_only", false, true, true, kUser, kUser},
                      PlaceCase{"both", true, true, false, kProgram, kProgram}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed write is reported, and the other file is left alone.
TEST_F(SettingsPlacesTest, AWriteThatCannotBeDoneIsARunTimeError) {
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the fixture as an argument.
    // They reach its members from outside the class, which is why those are public.
    void (*prepare)(SettingsPlacesTest&);
    const char* shown_file;
  } cases[] = {
      {"a file beside a read-only program",
       [](SettingsPlacesTest& t) {
         // Settings read beside the program must go back there. When that fails, OK reports it and
         // does not turn to the user's folder, whose file stays at 3000.
         t.root_.Write("c/prog/Lumivel.par", FileOf(2000));
         t.root_.Write("c/home/.config/lumivel/Lumivel.par", FileOf(3000));
         t.ProgramFolderReadOnly();
       },
       "C:\\prog\\Lumivel.par"},
      {"no configuration folder",
       [](SettingsPlacesTest& t) {
         // With no user's folder to turn to, the program's folder remains the target although it
         // is read-only, and the message names it.
         t.ProgramFolderReadOnly();
         t.program_.folders.config.reset();
       },
       "C:\\prog\\Lumivel.par"},
      {"a configuration folder that cannot be made",
       [](SettingsPlacesTest& t) {
         t.ProgramFolderReadOnly();
         // Added after ProgramFolderReadOnly, which would overwrite the list. It covers the parent
         // of .config, so the folder lumivel cannot be created there.
         t.program_.replacer.read_only.push_back(t.root_.path() + "/c/home/");
       },
       "C:\\home\\.config\\lumivel\\Lumivel.par"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so files, messages, read-only list and configuration folder are
    // put back before prepare changes them.
    fs::remove_all(root_.File("c/home/.config/lumivel"));
    fs::remove(ProgramFile());
    program_.messages.shown.clear();
    program_.replacer.read_only.clear();
    program_.folders.config = root_.path() + "/c/home/.config/";
    c.prepare(*this);
    // Taken after prepare, as that is the state the failed write must leave; nullopt on both sides
    // means that no file was created either.
    const std::optional<std::string> program_before = Contents(ProgramFile());
    const std::optional<std::string> user_before = Contents(UserFile());

    const SettingsRead read = ReadSettings(program_.files, FindSettingsPlaces(program_.files));
    EXPECT_EQ(Ok(read.folder, 9000), kExitRuntimeError);
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(program_.messages.shown.size(), 1u);
    EXPECT_EQ(program_.messages.shown[0].text,
              std::string("Erreur d'exécution : Impossible d'écrire le fichier ") + c.shown_file);
    EXPECT_EQ(Contents(ProgramFile()), program_before);
    EXPECT_EQ(Contents(UserFile()), user_before);
  }
}

// Without a file the dialog opens on the user's pictures folder, in the
// program's path form; a system that names none keeps C:\Windows\.
TEST_F(SettingsPlacesTest, WithoutAFileThePictureFolderIsTheUsersPictures) {
  const struct {
    std::optional<std::string> pictures;
    const char* folder;
  } cases[] = {
      {root_.path() + "/c/home/Images/", "C:\\home\\Images\\"},
      {root_.path() + "/c/home/Images", "C:\\home\\Images"},
      {root_.path() + "/c/home/Mes photos, Été/", "C:\\home\\Mes photos, Été\\"},
      {"/elsewhere/Images/", "C:\\Windows\\"},
      {std::nullopt, "C:\\Windows\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pictures.value_or("(none)"));
    program_.folders.pictures = c.pictures;
    EXPECT_EQ(DefaultPictureFolder(program_.files), c.folder);
    EXPECT_EQ(
        ReadSettings(program_.files, FindSettingsPlaces(program_.files)).settings.picture_folder,
        c.folder);
  }
  // A file that names no folder keeps the file's own default.
  root_.Write("c/prog/Lumivel.par", " 2000 \r\n");
  // The loop ended without a pictures folder. One is set again so that the file's own default can
  // be told apart from the user's pictures.
  program_.folders.pictures = root_.path() + "/c/home/Images/";
  EXPECT_EQ(
      ReadSettings(program_.files, FindSettingsPlaces(program_.files)).settings.picture_folder,
      kDefaultPictureFolder);
}

}  // namespace
}  // namespace lumivel
