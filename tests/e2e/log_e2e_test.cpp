// Every message box of the program's own window also as a line on standard
// error, written before the box waits for its OK.

#include <gtest/gtest.h>

#include "tests/e2e/hack_fixture.h"

namespace lumivel::e2e {
namespace {

TEST(LogOnX, EachBoxIsAlsoALineOnStandardErrorBeforeItsOk) {
  const struct {
    const char* name;
    bool settings;
    std::string (*line)(const Program&);  // without its line break
  } cases[] = {
      {"no settings", false,
       [](const Program&) { return std::string("Lumivel : Le paramétrage n'a pas été effectué"); }},
      {"empty folder", true,
       [](const Program& p) {
         return "Lumivel : Le répertoire " + Program::WindowsPath(p.PictureFolder()) +
                "\\ ne contient pas d'images";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    if (c.settings) PrepareHack(program, 1000, 1, 10000, {});
    program.Start({"/s"});
    const auto box = WaitForWindow("^Lumivel$", 10);
    ASSERT_TRUE(box.has_value());
    // Written while the box waits; without settings, after the note of where they were looked for.
    const std::vector<std::string> before = OwnLines(program.ErrorOutput());
    ASSERT_FALSE(before.empty()) << program.ErrorOutput();
    EXPECT_EQ(before.back(), c.line(program));
    Key("Return", *box);
    EXPECT_EQ(program.Wait(5), 2);
    EXPECT_EQ(OwnLines(program.ErrorOutput()), before);
  }
}

}  // namespace
}  // namespace lumivel::e2e
