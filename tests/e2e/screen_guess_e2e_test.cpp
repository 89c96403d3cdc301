// The screen's size that the first picture's decode starts with, guessed
// before the display is open, against the size the show reads once it is:
// RandR's monitors with and without a primary one, no RandR at all, the second
// screen of a server of two, and two Xinerama heads in Xephyr (inside an Xvfb
// of the test's own), with and without RandR.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/x_session_fixture.h"

namespace lumivel::e2e {
namespace {

struct Setup {
  const char* name;
  std::vector<std::string> server;    // Xephyr runs inside an Xvfb of 1600 x 1200
  std::vector<std::string> commands;  // run on the display before the program
  const char* screen;                 // the show's screen, as the program prints it
  const char* screen_number = "";     // appended to the display's name
};

void PrintTo(const Setup& s, std::ostream* os) { *os << s.name; }

std::vector<std::string> Xvfb(const char* size, std::vector<std::string> options = {}) {
  std::vector<std::string> command = {"Xvfb", "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

std::vector<std::string> TwoHeads(std::vector<std::string> options) {
  std::vector<std::string> command = {"Xephyr", "+xinerama"};
  command.insert(command.end(), options.begin(), options.end());
  for (const char* option :
       {"-screen", "800x600", "-screen", "640x480", "-ac", "-nolisten", "tcp", "-noreset"})
    command.emplace_back(option);
  return command;
}

const Setup kSetups[] = {
    {"one_output", Xvfb("1920x1080x24"), {}, "1920x1080"},
    {"randr_primary_monitor_beside_others",
     Xvfb("1600x1200x24"),
     {"xrandr --setmonitor left 800/200x1200/300+0+0 none",
      "xrandr --setmonitor '*right' 640/200x480/300+800+0 none"},
     "640x480"},
    {"randr_monitors_without_primary",
     Xvfb("1600x1200x24"),
     {"xrandr --setmonitor left 800/200x1200/300+0+0 none"},
     "800x1200"},
    {"randr_primary_monitor_inside_the_output",
     Xvfb("1600x1200x24"),
     {"xrandr --setmonitor '*middle' 1000/200x700/300+300+200 none"},
     "1000x700"},
    {"without_randr", Xvfb("1280x720x24", {"-extension", "RANDR"}), {}, "1280x720"},
    {"second_screen_of_two",
     Xvfb("1024x768x24", {"-screen", "1", "800x600x24"}),
     {},
     "800x600",
     ".1"},
    {"xinerama_heads_without_randr", TwoHeads({"-extension", "RANDR"}), {}, "800x600"},
    {"xinerama_heads_with_randr", TwoHeads({}), {}, "800x600"},
};

class ScreenGuess : public ::testing::TestWithParam<Setup> {
 protected:
  ScreenGuess() {
    const std::vector<std::string>& command = GetParam().server;
    if (command.front() == "Xephyr") {
      host_ = std::make_unique<XServer>(Xvfb("1600x1200x24"));
      server_ = std::make_unique<XServer>(command,
                                          std::vector<std::string>{"DISPLAY=" + host_->display()});
    } else {
      server_ = std::make_unique<XServer>(command);
    }
  }

  std::unique_ptr<XServer> host_;
  std::unique_ptr<XServer> server_;
};

TEST_P(ScreenGuess, IsTheScreenTheShowReadsOnceTheDisplayIsOpen) {
  const Display display(server_->display() + GetParam().screen_number);
  for (const std::string& command : GetParam().commands)
    ASSERT_EQ(display.Shell(command + " 2>&1").code, 0) << command;
  const CommandResult probed = display.Shell(LUMIVEL_SCREEN_GUESS_PROBE " 2>/dev/null");
  ASSERT_EQ(probed.code, 0);
  const std::string screen = GetParam().screen;
  EXPECT_EQ(probed.out, "guess " + screen + " screen " + screen + "\n");
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenGuess, ::testing::ValuesIn(kSetups),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivel::e2e
