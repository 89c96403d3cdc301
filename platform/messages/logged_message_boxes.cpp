/*
 * Flattens title and text into one line for the log, and passes the box the untouched text with
 * its line breaks.
 */
#include "platform/messages/logged_message_boxes.h"

namespace lumivel {

namespace {

bool LineBreak(char c) { return c == '\r' || c == '\n'; }
// The cast keeps bytes above 0x7F, as in UTF-8 letters, from being negative and so counting as
// control characters where char is signed.
bool Control(char c) { return (unsigned char)c < 0x20 || c == 0x7F; }

// For example, "a\r\n\nb\tc" becomes "a b?c".
std::string OneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LineBreak(text[i])) {
      while (i + 1 < text.size() && LineBreak(text[i + 1])) ++i;
      line += ' ';
    } else {
      line += Control(text[i]) ? '?' : text[i];
    }
  }
  return line;
}

}  // namespace

std::string MessageLine(const std::string& text, const std::string& title) {
  return OneLine(title) + " : " + OneLine(text);
}

void LoggedMessageBoxes::WriteNote(const std::string& line) {
  log_.WriteLine(MessageLine(line, "Lumivel"));
}

void LoggedMessageBoxes::ShowErrorMessage(const std::string& text, const std::string& title) {
  log_.WriteLine(MessageLine(text, title));
  if (boxes_) boxes_->ShowErrorMessage(text, title);
}

}  // namespace lumivel
