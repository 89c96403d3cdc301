#pragma once
// A window procedure that hands each message to the object the window was
// made for: CreateWindowExW's last argument, kept in the window's user data.

#include <windows.h>

namespace lumivel::win32 {

// `Owner` has Handle(window, message, wparam, lparam); before the window has
// its owner (messages ahead of WM_NCCREATE), the system's default.
template <class Owner>
LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!owner) return DefWindowProcW(window, message, wparam, lparam);
  return owner->Handle(window, message, wparam, lparam);
}

}  // namespace lumivel::win32
