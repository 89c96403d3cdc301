// Every message also as one line of standard error, before its box.

#include "platform/messages/logged_message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivel {
namespace {

// What a test sees of both sides, in the order they happened.
struct Journal final : public TextOutput, public MessageBoxes {
  void WriteLine(const std::string& line) override { entries.push_back("log: " + line); }
  void ShowErrorMessage(const std::string& text, const std::string& title) override {
    entries.push_back("box: " + title + " / " + text);
  }
  void WriteNote(const std::string& line) override { entries.push_back("note: " + line); }
  std::vector<std::string> entries;
};

TEST(MessageLine, TitleAndTextOnOneLine) {
  const struct {
    const char* text;
    const char* title;
    const char* line;
  } cases[] = {
      {"Le paramétrage n'a pas été effectué", "Lumivel",
       "Lumivel : Le paramétrage n'a pas été effectué"},
      // The vanished picture's text breaks its line with LF CR.
      {"L'image C:\\Photos\\b.bmp\n\rn'existe plus ou a été déplacée.", "Affichage",
       "Affichage : L'image C:\\Photos\\b.bmp n'existe plus ou a été déplacée."},
      {"a\r\nb\rc\nd\n\n\ne", "T", "T : a b c d e"},
      {"fin\r\n", "T", "T : fin "},
      {"", "Lumivel", "Lumivel : "},
      // A folder's name may hold any byte: nothing in it may start a line or
      // steer a terminal.
      {"C:\\a\tb\x1b[2Jc\x7f\\", "Li\nvel", "Li vel : C:\\a?b?[2Jc?\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageLine(c.text, c.title), c.line) << c.text;
}

// A note is a line of the log alone: the boxes' own note would write it twice.
TEST(LoggedMessageBoxes, LogsEachMessageBeforeItsBoxAndEachNoteOnce) {
  Journal journal;
  LoggedMessageBoxes messages(&journal, journal);
  messages.WriteNote("aucun fichier Lumivel.par dans /usr/bin/\n");
  messages.ShowErrorMessage("première\r\nligne", "Lumivel");
  messages.ShowErrorMessage("deuxième", "Affichage");
  EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                 "log: Lumivel : aucun fichier Lumivel.par dans /usr/bin/ ",
                                 "log: Lumivel : première ligne",
                                 "box: Lumivel / première\r\nligne",
                                 "log: Affichage : deuxième",
                                 "box: Affichage / deuxième",
                             }));
}

TEST(LoggedMessageBoxes, WithoutBoxesOnlyLogs) {
  Journal journal;
  LoggedMessageBoxes messages(nullptr, journal);
  messages.ShowErrorMessage("Le répertoire C:\\vide\\ ne contient pas d'images", "Lumivel");
  EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                 "log: Lumivel : Le répertoire C:\\vide\\ ne contient pas d'images",
                             }));
}

}  // namespace
}  // namespace lumivel
