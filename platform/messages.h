#pragma once

#include <string>

namespace lumivel {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with the critical-error icon and one OK button; returns when
  // dismissed. CR and LF in the text break the line.
  virtual void ShowErrorMessage(const std::string& text, const std::string& title) = 0;
};

}  // namespace lumivel
