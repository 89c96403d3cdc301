// The run modes that the command line and the host choose: help and version,
// bad arguments, and hack mode on the headless backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_program.h"
#include "platform/time/stoppable_clock.h"
#include "tests/show/show_program_fixture.h"

namespace lumivel {
namespace {

using test::ShowHarness;

Invocation Parsed(const std::vector<std::string>& arguments) {
  return ParseInvocation(arguments, "");
}

// Neither needs a display, nor looks at the lock, nor reads the settings.
TEST(RunModes, HelpAndVersionPrintAndEndWithoutADisplay) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ShowHarness h;
    // Both settings stand in a show's way, so opening the display or asking the lock would upset
    // the outcome expected below.
    h.program->display_available = false;
    h.program->lock.another_copy = true;
    const RunOutcome outcome = RunProgram(h.program->platform(), *h.form, Parsed({option}));
    EXPECT_EQ(outcome.exit_code, kExitNormal);
    EXPECT_FALSE(outcome.unshown_error.has_value());
    EXPECT_TRUE(h.program->messages.shown.empty());
    EXPECT_FALSE(h.program->window_shown);
    EXPECT_EQ(h.form->picture_index, 0) << "the show was loaded";
    if (std::string(option) == "--version") {
      EXPECT_EQ(outcome.printed, "lumivel " LUMIVEL_VERSION "\n");
    }
  }
}

TEST(RunModes, HelpTellsTheModesTheSettingsTheExitCodesAndHackMode) {
  ShowHarness h;
  const std::string help = RunProgram(h.program->platform(), *h.form, Parsed({"--help"})).printed;
  for (const char* part : {"Utilisation : lumivel",
                           "/s",
                           "/c",
                           "/p",
                           "Paramètres",
                           "--root",
                           "-root",
                           "--window-id",
                           "XSCREENSAVER_WINDOW",
                           "SIGTERM",
                           "Lumivel.par",
                           "à côté du programme",
                           "~/.config/lumivel/",
                           "sortie d'erreur",
                           "Codes de sortie",
                           "0  fin normale",
                           "1  erreur d'exécution",
                           "2  après un message du programme",
                           "--version",
                           "\"Lumivel\" lumivel --root \\n\\"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.back(), '\n');
  // Relies on the final newline checked above: without it the last line would go unmeasured. After
  // that newline, start equals the text's size, find returns npos and the loop ends.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // size() counts bytes, and an accented letter such as é takes two in UTF-8. The extra 8 lets
    // an 80-column line hold up to eight of them, 88 bytes in all.
    EXPECT_LE(help.substr(start, end - start).size(), 80u + 8u) << help.substr(start, end - start);
  }
}

TEST(RunModes, BadArgumentsEndWithTwoAndTheProblemForMain) {
  ShowHarness h;
  h.program->display_available = false;
  const RunOutcome outcome =
      RunProgram(h.program->platform(), *h.form, Parsed({"--window-id", "x"}));
  EXPECT_EQ(outcome.exit_code, kExitReportedProblem);
  ASSERT_TRUE(outcome.unshown_error.has_value());
  EXPECT_EQ(std::string(outcome.unshown_error->what()),
            "--window-id attend le numéro d'une fenêtre (0x... ou décimal), pas « x » "
            "(lumivel --help)");
  EXPECT_FALSE(h.program->window_shown);
}

// The same cycle, transitions, placement and pace in the host's window, and a
// copy per monitor: the lock that ends a second show is not asked.
TEST(RunModes, HackModeShowsWhatTheShowShowsBesideAnotherCopy) {
  std::vector<std::uint32_t> seen[2];
  int presents[2] = {};
  // Pass 0 is the plain show with the lock free, pass 1 hack mode with the lock held; pictures and
  // settings are the same, so the final canvases can be compared.
  for (int hack = 0; hack < 2; ++hack) {
    ShowHarness h("", 640, 480);
    h.WriteSettings(1000, "D:\\", 13, 6000);
    h.Picture("a.bmp", 200, 100, 0xC02020);
    h.Picture("b.bmp", 120, 300, 0x20C020);
    h.program->lock.another_copy = hack == 1;
    h.program->StopAt(5'500'000);
    const Invocation invocation = hack ? Parsed({"--root"}) : Parsed({"/s"});
    const RunOutcome outcome = RunProgram(h.program->platform(), *h.form, invocation);
    EXPECT_EQ(outcome.exit_code, std::nullopt) << "still running at the test's time";
    const Canvas& canvas = h.stage().canvas;
    // Copied out because the harness, and the canvas with it, is gone at the end of each pass.
    seen[hack].assign(canvas.Pixels(), canvas.Pixels() + 640 * 480);
    presents[hack] = h.program->screen.presents;
  }
  // Without a floor on the count, two runs that drew nothing would pass as equal.
  EXPECT_GT(presents[1], 50);
  EXPECT_EQ(presents[0], presents[1]);
  EXPECT_TRUE(seen[0] == seen[1]);
}

// Raised from a moment of the virtual clock on, as a signal would be.
struct StopFrom final : public StopRequest {
  StopFrom(Clock& clock, Micros at) : clock(clock), at(at) {}
  bool Requested() const override { return clock.Now() >= at; }
  Clock& clock;
  Micros at;
};

class HackStop : public ::testing::TestWithParam<Int16> {};

// A stop in the middle of the first picture's entry ends the transition within
// a frame (one refresh, and the slice of the sleep that saw it), through
// EndProgram: exit 0, no message.
TEST_P(HackStop, EndsTheShowWithinAFrameInTheMiddleOfATransition) {
  // The first pass must run undisturbed, so its stop lies at 1000 s of virtual time, far past the
  // 5 s at which the run is cut.
  Micros entry_start = 0, entry_end = 0, stop_at = 1'000'000'000;
  // Pass one times the entry, pass two stops in its middle. This holds only while both draw at the
  // same virtual times, so their set-up has to stay identical.
  for (bool stopped : {false, true}) {
    ShowHarness h("--root", 640, 480);
    h.WriteSettings(10000, "D:\\", GetParam(), 10000);
    h.Picture("a.bmp", 320, 240, 0x3060F0);
    StopFrom stop(h.program->clock, stop_at);
    StoppableClock clock(h.program->clock, stop);
    const Platform& p = h.program->platform();
    // The harness's platform with just the clock exchanged. The run needs its own ShowWindow,
    // since the harness's form was not built on this platform.
    Platform stoppable{p.command_line, p.screen, clock,  p.timer,   p.messages, p.files,
                       p.folders,      p.random, p.lock, p.decoder, p.events};
    ShowWindow form(stoppable);
    Micros first_present = 0, last_present = 0;
    h.program->screen.on_present = [&](const Canvas&, const PixelRect& r) {
      if (r.Empty()) return;
      // 0 stands for no present yet, so a present at time 0 is not taken as the first.
      if (!first_present && h.program->clock.Now() > 0) first_present = h.program->clock.Now();
      last_present = h.program->clock.Now();
    };
    // Shorter than the 10000 ms between firings, so the last present belongs to the first
    // picture's entry.
    h.program->StopAt(5'000'000);
    const RunOutcome outcome = RunProgram(stoppable, form, Parsed({"--root"}));
    form.pictures.WaitForDecodeAhead();  // before the form goes
    EXPECT_TRUE(h.program->messages.shown.empty());
    if (!stopped) {
      ASSERT_EQ(outcome.exit_code, std::nullopt);
      entry_start = first_present;
      entry_end = last_present;
      ASSERT_GT(entry_end - entry_start, 100'000) << "an entry of some frames";
      // An entry from 200000 to 600000 µs gives 401234.
      stop_at = (entry_start + entry_end) / 2 + 1234;
      continue;
    }
    EXPECT_EQ(outcome.exit_code, kExitNormal);
    // For a stop at 401234 the clock may reach 417901 µs plus one slice.
    EXPECT_LE(h.program->clock.Now(), stop_at + 16'667 + StoppableClock::kSliceMicros);
    EXPECT_LE(last_present, stop_at + 16'667);
    // Catches a show that froze well before the stop: the last present has to lie within 50 ms of
    // it, about three refreshes.
    EXPECT_GT(last_present, stop_at - 50'000) << "drawn until the stop";
  }
}

// Each number needs an entry of more than 100 ms, or ASSERT_GT ends its test before the stopped
// pass.
INSTANTIATE_TEST_SUITE_P(Transitions, HackStop, ::testing::Values(1, 4, 5, 7, 8, 10, 11, 12));

}  // namespace
}  // namespace lumivel
