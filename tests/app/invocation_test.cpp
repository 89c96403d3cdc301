// What the command line and the host's variable ask of the program.

#include "app/invocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivel {
namespace {

TEST(Invocation, HelpVersionAndHackModeComeBeforeTheFirstTwoCharacters) {
  const struct {
    std::vector<std::string> arguments;
    const char* variable;
    RunMode mode;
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
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown + " XSCREENSAVER_WINDOW=" + c.variable);
    const Invocation invocation = ParseInvocation(c.arguments, c.variable);
    EXPECT_EQ(invocation.mode, c.mode);
    EXPECT_EQ(invocation.host_window.root, c.window.root);
    EXPECT_EQ(invocation.host_window.id, c.window.id);
    EXPECT_EQ(invocation.problem, "");
  }
}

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
    if (c.problem) {
      EXPECT_EQ(invocation.problem, c.problem);
    }
    EXPECT_NE(invocation.problem, "");
  }
}

TEST(Invocation, SplittingAtSpacesKeepsTheCommandLine) {
  for (const char* line : {"", "/s", " /c", "/p  1234", "/c:x y ", "/ c"}) {
    const std::vector<std::string> arguments = SplitArguments(line);
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) joined += (i ? " " : "") + arguments[i];
    EXPECT_EQ(joined, line);
    EXPECT_EQ(ParseInvocation(arguments, "").mode, ParseRunMode(line)) << line;
  }
}

}  // namespace
}  // namespace lumivel
