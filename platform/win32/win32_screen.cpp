#include "platform/win32/win32_screen.h"

#include <dwmapi.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/canvas/canvas.h"
#include "platform/win32/win32_window_procedure.h"

namespace lumivel::win32 {

namespace {

constexpr wchar_t kShowClass[] = L"Lumivel.Show";
constexpr wchar_t kMonitorClass[] = L"Lumivel.Monitor";
const COLORREF kBackground = RGB(5, 0, 0);

struct Monitor {
  PixelRect box;
  bool primary = false;
  std::wstring device;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
        {{r.left, r.top, r.right, r.bottom},
         (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
         info.szDevice});
  }
  return TRUE;
}

bool Plausible(double hz) { return hz >= 20 && hz <= 500; }

bool Composing() {
  BOOL on = FALSE;
  return SUCCEEDED(DwmIsCompositionEnabled(&on)) && on;
}

// The compositor's rate is exact (59.94 Hz, where the display mode says 59).
double RefreshRate(const std::wstring& device) {
  DWM_TIMING_INFO timing{};
  timing.cbSize = sizeof timing;
  if (Composing() && SUCCEEDED(DwmGetCompositionTimingInfo(nullptr, &timing)) &&
      timing.rateRefresh.uiDenominator != 0) {
    const double hz = double(timing.rateRefresh.uiNumerator) / timing.rateRefresh.uiDenominator;
    if (Plausible(hz)) return hz;
  }
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  // 0 and 1 stand for the hardware's default rate.
  if (EnumDisplaySettingsW(device.empty() ? nullptr : device.c_str(), ENUM_CURRENT_SETTINGS,
                           &mode) &&
      Plausible(mode.dmDisplayFrequency)) {
    return mode.dmDisplayFrequency;
  }
  return 60;
}

std::optional<RuntimeError> Register(const wchar_t* name, UINT style, HBRUSH background) {
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.style = style;
  kind.lpfnWndProc = OwnerProcedure<Win32Screen>;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.hbrBackground = background;
  kind.lpszClassName = name;
  if (RegisterClassExW(&kind) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return std::nullopt;
  return RuntimeError("les fenêtres du diaporama n'ont pas pu être déclarées (erreur " +
                      std::to_string(GetLastError()) + ").");
}

// A popup over `box`, on top of every window that is not, out of the task bar.
HWND MakePopup(const wchar_t* kind, const wchar_t* title, const PixelRect& box, void* screen) {
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kind, title, WS_POPUP, box.x0, box.y0,
                         box.Width(), box.Height(), nullptr, nullptr, GetModuleHandleW(nullptr),
                         screen);
}

// What Handle takes for the end of the show, WM_SYSCOMMAND for SC_CLOSE, which
// becomes a WM_CLOSE (Wine posts it when the window manager closes a window).
constexpr UINT kEndingMessages[] = {WM_KEYUP,     WM_SYSKEYUP,  WM_LBUTTONUP, WM_RBUTTONUP,
                                    WM_MBUTTONUP, WM_XBUTTONUP, WM_CLOSE,     WM_SYSCOMMAND};

bool Ends(const MSG& message) {
  return message.message != WM_SYSCOMMAND || (message.wParam & 0xFFF0) == SC_CLOSE;
}

constexpr UINT kLook = PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT | PM_QS_POSTMESSAGE;

// One look for any of the window's input and posted messages first: most
// often there is none, and under Wine each look costs a trip to its server.
bool EndingInputFor(HWND window) {
  MSG message;
  if (!PeekMessageW(&message, window, 0, 0, kLook)) return false;
  for (const UINT kind : kEndingMessages) {
    if (PeekMessageW(&message, window, kind, kind, kLook) && Ends(message)) return true;
  }
  return false;
}

PixelRect ClientBox(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {0, 0, int(r.right), int(r.bottom)};
}

}  // namespace

Win32Screen::~Win32Screen() { CloseWindows(); }

std::optional<RuntimeError> Win32Screen::Read() {
  // One brush for the life of the process: the other monitors' class keeps it.
  static const HBRUSH background = CreateSolidBrush(kBackground);
  if (auto error = Register(kShowClass, CS_OWNDC, nullptr)) return error;
  if (auto error = Register(kMonitorClass, CS_OWNDC, background)) return error;
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, LPARAM(&monitors));
  std::vector<PixelRect> boxes;
  std::size_t primary = 0;
  for (const Monitor& monitor : monitors) {
    if (monitor.primary) primary = boxes.size();
    boxes.push_back(monitor.box);
  }
  if (boxes.empty()) {
    boxes.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  }
  layout_ = ChooseMonitors(boxes, primary, {});
  refresh_hz_ = RefreshRate(monitors.empty() ? std::wstring() : monitors[primary].device);
  others_.clear();
  // Each monitor paced on its own display's refresh.
  for (const PixelRect& box : layout_.others) {
    const auto own = std::find_if(monitors.begin(), monitors.end(),
                                  [&](const Monitor& monitor) { return monitor.box == box; });
    const double hz = own == monitors.end() ? refresh_hz_ : RefreshRate(own->device);
    others_.push_back(std::make_unique<Win32MonitorScreen>(box, hz));
  }
  if (on_monitors_read) on_monitors_read();
  return std::nullopt;
}

void Win32Screen::OpenWindows(Canvas& canvas, std::function<void(const WindowEvent&)> input) {
  canvas_ = &canvas;
  input_ = std::move(input);
  for (const std::unique_ptr<Win32MonitorScreen>& other : others_)
    other->SetWindow(
        MakePopup(kMonitorClass, L"Lumivel - diaporama (autre écran)", other->Box(), this));
  window_ = MakePopup(kShowClass, L"Lumivel - diaporama", layout_.primary, this);
  if (!window_) {
    throw RuntimeError("la fenêtre du diaporama n'a pas pu être créée (erreur " +
                       std::to_string(GetLastError()) + ").");
  }
  dc_ = GetDC(window_);
}

void Win32Screen::SendSize() {
  if (!window_) return;
  const PixelRect client = ClientBox(window_);
  const PixelSize size{client.Width(), client.Height()};
  if (size == sent_size_) return;
  sent_size_ = size;
  Input([size](WindowHandlers& w) { w.OnResize(size.width, size.height); });
}

void Win32Screen::ShowWindows() {
  for (const std::unique_ptr<Win32MonitorScreen>& other : others_) {
    if (other->Window()) ShowWindow(other->Window(), SW_SHOWNOACTIVATE);
  }
  if (!window_) return;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  UpdateWindow(window_);
}

void Win32Screen::HideWindows() {
  for (const std::unique_ptr<Win32MonitorScreen>& other : others_) {
    if (other->Window()) ShowWindow(other->Window(), SW_HIDE);
  }
  if (window_) ShowWindow(window_, SW_HIDE);
}

void Win32Screen::CloseWindows() {
  input_ = nullptr;
  for (const std::unique_ptr<Win32MonitorScreen>& other : others_) {
    if (HWND window = other->Window()) {
      other->SetWindow(nullptr);
      DestroyWindow(window);
    }
  }
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  dc_ = nullptr;
  canvas_ = nullptr;
}

// The cheap look first: it is asked between the frames of every transition.
// PeekMessage runs the procedure of a message sent from another thread, which
// the flags do not keep it from under Wine: while one waits there is no look,
// and the message waits for the loop, as it would have without one.
bool Win32Screen::EndingInputWaiting() const {
  if (!window_) return false;
  const UINT waiting =
      HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_SENDMESSAGE));
  if (waiting == 0 || (waiting & QS_SENDMESSAGE) != 0) return false;
  if (EndingInputFor(window_)) return true;
  return std::any_of(others_.begin(), others_.end(),
                     [](const std::unique_ptr<Win32MonitorScreen>& other) {
                       return other->Window() && EndingInputFor(other->Window());
                     });
}

namespace {

void PutPart(HDC dc, const Canvas& canvas, const PixelRect& part) {
  const PixelRect r = part.Intersect({0, 0, canvas.WidthPixels(), canvas.HeightPixels()});
  if (r.Empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = canvas.WidthPixels();
  // Top-down, and only the rows of the part: the source rectangle then spans
  // the whole bitmap's height, which reads the same from either end.
  info.bmiHeader.biHeight = -r.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, r.x0, r.y0, DWORD(r.Width()), DWORD(r.Height()), r.x0, 0, 0,
                    UINT(r.Height()), canvas.Row(r.y0), &info, DIB_RGB_COLORS);
}

}  // namespace

void Win32Screen::PutFromCanvas(const PixelRect& part) { PutPart(dc_, *canvas_, part); }

void Win32MonitorScreen::SetWindow(HWND window) {
  window_ = window;
  dc_ = window ? GetDC(window) : nullptr;
}

void Win32MonitorScreen::Exposed(const PixelRect& part) {
  const std::lock_guard lock(exposed_mutex_);
  exposed_.Add(part);
}

void Win32MonitorScreen::Present(Canvas& canvas) {
  PixelRegion region = canvas.TakeChanged();
  {
    const std::lock_guard lock(exposed_mutex_);
    for (const PixelRect& part : std::exchange(exposed_, {})) region.Add(part);
  }
  if (region.Empty() || !dc_ || !IsWindowVisible(window_)) return;
  for (const PixelRect& part : region.Clipped({0, 0, box_.Width(), box_.Height()}))
    PutPart(dc_, canvas, part);
  GdiFlush();
}

Win32MonitorScreen* Win32Screen::OtherAt(HWND window) const {
  for (const std::unique_ptr<Win32MonitorScreen>& other : others_) {
    if (window && other->Window() == window) return other.get();
  }
  return nullptr;
}

// A put that fails (the desktop is switched away, to a locked one) is not an
// error of the show: the window repaints from the canvas when it is back.
void Win32Screen::Present(Canvas& canvas) {
  const PixelRegion changed = canvas.TakeChanged();
  if (changed.Empty() || !window_ || &canvas != canvas_ || !IsWindowVisible(window_)) return;
  for (const PixelRect& part : changed.Clipped(ClientBox(window_))) PutFromCanvas(part);
  GdiFlush();
}

bool Win32Screen::AwaitRefresh(Clock& clock, Micros due) {
  if (!Composing()) return false;
  const Micros half_period = Micros(500'000 / refresh_hz_);
  // A compositor with nothing to compose may return at once: after a few
  // such flushes the clock sleeps the rest.
  for (int flushes = 0; clock.Now() < due - half_period; ++flushes) {
    if (flushes == 3 || FAILED(DwmFlush())) return false;
  }
  return true;
}

void Win32Screen::Paint(HWND window) {
  PAINTSTRUCT paint;
  if (!BeginPaint(window, &paint)) return;
  const RECT& r = paint.rcPaint;
  const PixelRect asked{int(r.left), int(r.top), int(r.right), int(r.bottom)};
  // Another monitor's: the background now, its canvas at its next presentation.
  if (Win32MonitorScreen* other = OtherAt(window)) other->Exposed(asked);
  if (window == window_ && canvas_) {
    PutFromCanvas(asked);
    // Where the canvas does not reach (before its first size), the background.
    static const HBRUSH background = CreateSolidBrush(kBackground);
    const LONG w = canvas_->WidthPixels(), h = canvas_->HeightPixels();
    const RECT right{std::max(r.left, w), r.top, r.right, r.bottom};
    const RECT below{r.left, std::max(r.top, h), std::min(r.right, w), r.bottom};
    for (const RECT& part : {right, below}) {
      if (part.left < part.right && part.top < part.bottom) FillRect(paint.hdc, &part, background);
    }
  }
  EndPaint(window, &paint);
}

std::intptr_t Win32Screen::Handle(HWND window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      Input([](WindowHandlers& w) { w.OnCanvasKeyUp(); });
      return 0;
    case WM_SYSKEYDOWN:
      return 0;  // no menu, no Alt+F4: the key's release ends the show
    case WM_LBUTTONUP:
      Input([](WindowHandlers& w) { w.OnCanvasClick(); });
      return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Input([](WindowHandlers& w) { w.OnMouseUp(); });
      return 0;
    case WM_XBUTTONUP:
      Input([](WindowHandlers& w) { w.OnMouseUp(); });
      return TRUE;
    case WM_CLOSE:
      // Closing the show window ends the program, as a key does.
      Input([](WindowHandlers& w) { w.OnKeyUp(); });
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_SCREENSAVE) return 0;  // it is running already
      break;
    case WM_SIZE:
      if (window == window_) SendSize();
      return 0;
    case WM_ERASEBKGND:
      if (window == window_) return 1;  // painted whole from the canvas
      break;
    case WM_PAINT:
      if (window != window_ && !OtherAt(window)) break;
      Paint(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace lumivel::win32
