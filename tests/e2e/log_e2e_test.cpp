// Every message box of the program's own window also as a line on standard
// error, written before the box waits for its OK.

#include <gtest/gtest.h>

#include "tests/e2e/hack_fixture.h"

namespace lumivel::e2e {
namespace {

TEST(LogOnX, EachBoxIsAlsoALineOnStandardErrorBeforeItsOk) {
  const struct {
    const char* name;
    bool pictures;
    const char* box;
    std::string (*line)(const Program&);  // without its line break
  } cases[] = {
      {"no settings", false, "^Lumivel$",
       [](const Program&) { return std::string("Lumivel : Le paramétrage n'a pas été effectué"); }},
      {"empty folder", true, "^Lumivel$",
       [](const Program& p) {
         return "Lumivel : Le répertoire " + Program::WindowsPath(p.PictureFolder()) +
                "\\ ne contient pas d'images";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    if (c.pictures) PrepareHack(program, 1000, 1, 10000, {});
    StartedProgram run(program, XServer::Get().display(), {"/s"});
    const auto box = WaitForWindow(c.box, 10);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(run.ErrorOutput(), c.line(program) + "\n") << "written while the box waits";
    Key("Return", *box);
    EXPECT_EQ(run.Wait(5), 2);
    EXPECT_EQ(run.ErrorLines(), std::vector<std::string>{c.line(program)});
  }
}

}  // namespace
}  // namespace lumivel::e2e
