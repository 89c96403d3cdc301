#pragma once

#include <string>

namespace lumivel {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with the critical-error icon and one OK button; returns when
  // dismissed. CR and LF in the text break the line.
  virtual void ShowErrorMessage(const std::string& text, const std::string& title) = 0;
  // A line on standard error for whoever started the program, who may never
  // see a box (a screen saver is ended when the user comes back).
  virtual void WriteNote(const std::string& line) = 0;
};

}  // namespace lumivel
