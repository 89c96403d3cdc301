// What the command line and the host's variable ask of the program.

#include "app/invocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivel {
namespace {

// Pins which choice wins: help beats the host's variable, a window option beats it too, and the
// variable beats --root, /c and an empty command line. --help counts as the first argument alone,
// so /s before it still runs the show.
TEST(Invocation, HelpVersionAndHackModeComeBeforeTheFirstTwoCharacters) {
  const struct {
    std::vector<std::string> arguments;
    const char* variable;
    RunMode mode;
    // A row that leaves this out expects no root and no id: modes other than hack must not carry a
    // window.
    HostWindow window = {};
  } cases[] = {
      {{"--help"}, "", RunMode::Help},
      {{"--version"}, "", RunMode::Version},
      {{"--help"}, "0x400008", RunMode::Help},
      {{"--root"}, "", RunMode::Hack, {true, 0}},
      {{"-root"}, "", RunMode::Hack, {true, 0}},
      // The window the host gives beats the root: it is the hack's virtual root.
      {{"--root"}, "0x400008", RunMode::Hack, {false, 0x400008}},
      {{}, "0x400008", RunMode::Hack, {false, 0x400008}},
      {{"/c"}, "4194312", RunMode::Hack, {false, 4194312}},
      {{"-window-id", "0x1A"}, "", RunMode::Hack, {false, 0x1A}},
      {{"--window-id", "26"}, "0x400008", RunMode::Hack, {false, 26}},
      {{"--root", "--window-id", "0Xffffffff"}, "", RunMode::Hack, {false, 0xFFFFFFFF}},
      // Every other argument keeps its meaning.
      {{"/p", "1234"}, "", RunMode::Preview},
      {{"/c:1234"}, "", RunMode::Configure},
      {{"/s"}, "", RunMode::Show},
      {{}, "", RunMode::Show},
      {{"/", "c"}, "", RunMode::Show},  // "/ c"
      {{"/P"}, "", RunMode::Show},
      {{"/s", "--help"}, "", RunMode::Show},
      {{"-h"}, "", RunMode::Show},
      {{"--rooted"}, "", RunMode::Show},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Brackets keep the argument bounds visible: the arguments / and c show as [/][c], not as one
    // argument with a space.
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown + " XSCREENSAVER_WINDOW=" + c.variable);
    const Invocation invocation = ParseInvocation(c.arguments, c.variable);
    EXPECT_EQ(invocation.mode, c.mode);
    EXPECT_EQ(invocation.host_window.root, c.window.root);
    EXPECT_EQ(invocation.host_window.id, c.window.id);
    EXPECT_EQ(invocation.problem, "");
  }
}

// A number has to fit 32 bits and not be 0: 0x100000000 and 4294967296 are the same value, one
// more than the 0xFFFFFFFF accepted above. A bad option is not rescued by a good variable, and a
// bad variable stops --root as well.
TEST(Invocation, AWindowThatNamesNoWindowIsSaidAndRunsNothing) {
  const struct {
    std::vector<std::string> arguments;
    const char* variable;
    const char* problem;
  } cases[] = {
      {{"--window-id"}, "", "--window-id attend le numéro d'une fenêtre (lumivel --help)"},
      {{"-window-id", "fenêtre"},
       "",
       "-window-id attend le numéro d'une fenêtre (0x... ou décimal), pas « fenêtre » "
       "(lumivel --help)"},
      {{"--window-id", "0"}, "0x400008", nullptr},
      {{"--window-id", "0x"}, "", nullptr},
      {{"--window-id", "0x100000000"}, "", nullptr},
      {{"--window-id", "4294967296"}, "", nullptr},
      {{"--window-id", "-5"}, "", nullptr},
      {{"--window-id", " 26"}, "", nullptr},
      {{"--root"},
       "racine",
       "XSCREENSAVER_WINDOW ne désigne pas une fenêtre : « racine » (lumivel --help)"},
      {{}, "0x40000g", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string(c.variable) : c.arguments.back());
    const Invocation invocation = ParseInvocation(c.arguments, c.variable);
    EXPECT_EQ(invocation.mode, RunMode::BadArguments);
    // A null problem leaves the wording open; the check below still asks that row for some
    // message.
    if (c.problem) {
      EXPECT_EQ(invocation.problem, c.problem);
    }
    EXPECT_NE(invocation.problem, "");
  }
}

// Runs of spaces must survive as empty arguments: "/p  1234" splits into /p, an empty one and
// 1234, and joining with single spaces gives the line back. The mode read from the pieces has to
// equal the one ParseRunMode reads from the whole line.
TEST(Invocation, SplittingAtSpacesKeepsTheCommandLine) {
  for (const char* line : {"", "/s", " /c", "/p  1234", "/c:x y ", "/ c"}) {
    const std::vector<std::string> arguments = SplitArguments(line);
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) joined += (i ? " " : "") + arguments[i];
    EXPECT_EQ(joined, line);
    EXPECT_EQ(ParseInvocation(arguments, "").mode, ParseRunMode(line)) << line;
  }
}

// The Windows host starts the program as "C:\WINDOWS\system32\Lumivel.scr" /s,
// or by its short name; what follows the name is read as it stands.
TEST(WindowsInvocation, TheArgumentsFollowTheProgramsName) {
  // A quoted name ends at its closing quote, even with no space after it; an unquoted one ends at
  // the first space or tab. Blanks between name and arguments are dropped, those at the end of the
  // line stay.
  const struct {
    const char* command_line;
    const char* arguments;
  } cases[] = {
      {"\"C:\\Program Files\\Lumivel.scr\" /s", "/s"},
      {"\"C:\\Lumivel.scr\"/c:1234", "/c:1234"},
      {"C:\\WINDOWS\\system32\\LUMIVE~1.SCR /p 1234", "/p 1234"},
      {"Lumivel.scr\t \t/c", "/c"},
      {"Lumivel.scr /s  ", "/s  "},
      {"Lumivel.scr", ""},
      {"\"C:\\Lumivel.scr", ""},  // a quote left open takes the whole line
      {"\"\" /s", "/s"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArgumentsAfterProgramName(c.command_line), c.arguments) << c.command_line;
  }
}

// The first two characters decide, letter case included, and nothing else of
// the line has a meaning but the dialog's owner.
TEST(WindowsInvocation, TheFirstTwoCharactersDecideAndNameTheOwner) {
  // The owner is a number, decimal or 0x, straight after "/c:" and ending at a space, so "/c:1234
  // /s" gives 1234. Without such a number, as in "/c:abc" or "/c 1234", the owner is 0 and the
  // mode is still Configure.
  const struct {
    const char* arguments;
    RunMode mode;
    std::uint32_t owner = 0;
  } cases[] = {
      {"/p 1234", RunMode::Preview},
      {"/p", RunMode::Preview},
      {"/c", RunMode::Configure},
      {"/c:1234", RunMode::Configure, 1234},
      {"/c:0x2C0312", RunMode::Configure, 0x2C0312},
      {"/c:1234 /s", RunMode::Configure, 1234},
      {"/c:", RunMode::Configure},
      {"/c:abc", RunMode::Configure},
      {"/c:0", RunMode::Configure},
      {"/cx", RunMode::Configure},
      {"/c 1234", RunMode::Configure},
      {"/C:1234", RunMode::Show},
      {"/P", RunMode::Show},
      {"/s", RunMode::Show},
      {"", RunMode::Show},
      {"--help", RunMode::Show},
      {"-root", RunMode::Show},
      {"-window-id 0x1A", RunMode::Show},
  };
  for (const auto& c : cases) {
    const Invocation invocation = ParseWindowsInvocation(c.arguments);
    EXPECT_EQ(invocation.mode, c.mode) << c.arguments;
    EXPECT_EQ(invocation.dialog_owner, c.owner) << c.arguments;
    // Options such as -root do not begin with /c or /p, so here they run the show and set no host
    // window.
    EXPECT_FALSE(invocation.host_window.root) << c.arguments;
  }
}

}  // namespace
}  // namespace lumivel
