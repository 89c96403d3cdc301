#include "platform/win32/win32_message_boxes.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/base/errors.h"
#include "platform/win32/win32_screen.h"
#include "platform/windows/wide_text.h"

namespace lumivel::win32 {

std::string WithBoxLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    const char pair = c == '\r' ? '\n' : '\r';
    if (i + 1 < text.size() && text[i + 1] == pair) ++i;
    out += "\r\n";
  }
  return out;
}

void Win32MessageBoxes::ShowErrorMessage(const std::string& text, const std::string& title) {
  HWND owner = screen_.Window();
  // Without a window of its own the box must still come up in front of the
  // others, and keep the program's windows from input while it is up.
  const UINT style =
      MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST | (owner ? MB_APPLMODAL : MB_TASKMODAL);
  if (!MessageBoxW(owner, windows::Wide(WithBoxLineBreaks(text)).c_str(),
                   windows::Wide(title).c_str(), style)) {
    throw RuntimeError("la boîte de message n'a pas pu être affichée (erreur " +
                       std::to_string(GetLastError()) + ").");
  }
}

void Win32MessageBoxes::WriteNote(const std::string& line) {
  std::fprintf(stderr, "Lumivel : %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace lumivel::win32
