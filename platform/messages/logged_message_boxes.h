#pragma once
// Every message also as one line of a log ("Lumivel : Le paramétrage n'a pas
// été effectué"), before its box: under a locker or a session manager the log
// then says why the show ended, even when nobody ever sees the box.

#include <string>

#include "platform/messages/messages.h"
#include "platform/messages/text_output.h"

namespace lumivel {

class LoggedMessageBoxes final : public MessageBoxes {
 public:
  // Without boxes the messages go to the log only: where nobody could dismiss
  // a box (under a screen locker), the program must not wait for one.
  LoggedMessageBoxes(MessageBoxes* boxes, TextOutput& log) : boxes_(boxes), log_(log) {}
  void ShowErrorMessage(const std::string& text, const std::string& title) override;
  // "Lumivel : line", in the log only: the boxes never see it.
  void WriteNote(const std::string& line) override;

 private:
  MessageBoxes* boxes_;
  TextOutput& log_;
};

// "title : text" on one line: each run of line breaks becomes one space, and
// any other control character a question mark.
std::string MessageLine(const std::string& text, const std::string& title);

}  // namespace lumivel
