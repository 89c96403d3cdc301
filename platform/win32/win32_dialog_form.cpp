// The settings form on Win32: a dialog made from an empty template, its
// controls added at run time, shown modal by a loop of the form's own.

#include <windows.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/errors.h"
#include "platform/canvas/geometry.h"
#include "platform/win32/win32_dialog_controls.h"
#include "platform/win32/win32_dialog_lists.h"
#include "platform/win32/win32_dialogs.h"

namespace lumivel::win32 {

namespace {

// A fixed tool window: a small title bar with its close box, no minimise or
// maximise box, no place in the task bar.
constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kFormExtendedStyle = WS_EX_TOOLWINDOW;
// Control ids stay clear of IDOK and IDCANCEL, which the dialog manager sends
// on its own for Enter and Escape.
constexpr int kFirstControlId = 100;

int ToPixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

class Win32Form final : public DialogForm {
 public:
  Win32Form(const FileSystem& files, HWND owner) : files_(files), owner_(owner) {
    // A template without controls: 18 bytes of header, then no menu, the
    // dialog class, no title.
    alignas(DWORD) WORD words[12] = {};
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words);
    header->style = kFormStyle;
    header->dwExtendedStyle = kFormExtendedStyle;
    dialog_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), header, owner, &Procedure,
                                         reinterpret_cast<LPARAM>(this));
    if (!dialog_) throw RuntimeError("la boîte de dialogue des paramètres n'a pas pu être créée");
    SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Normal()), FALSE);
    gate_.on_failure = [this] { Close(); };
  }

  ~Win32Form() override {
    SetWindowLongPtrW(dialog_, DWLP_USER, 0);
    DestroyWindow(dialog_);
    controls_.clear();
  }

  void SetCaption(const std::string& text) override { SetText(dialog_, text); }

  void SetClientSize(Int32 width_twips, Int32 height_twips) override {
    const int width = ToPixels(width_twips);
    const int height = ToPixels(height_twips);
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExtendedStyle);
    // Where the frame is drawn otherwise than reckoned, the client area decides.
    for (int attempt = 0; attempt < 2; ++attempt) {
      SetWindowPos(dialog_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      RECT client;
      GetClientRect(dialog_, &client);
      if (client.right == width && client.bottom == height) break;
      outer.right += width - client.right;
      outer.bottom += height - client.bottom;
    }
  }

  Float32 Width() const override { return Float32(OuterSize().cx * kTwipsPerPixel); }
  Float32 Height() const override { return Float32(OuterSize().cy * kTwipsPerPixel); }
  void Move(Float32 left, Float32 top) override {
    SetWindowPos(dialog_, nullptr, ToPixels(left), ToPixels(top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  DialogLabel& AddLabel(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<Win32Label>(Place(in, box), name);
  }
  DialogFrame& AddFrame(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    const ControlPlace place = Place(in, box);
    Win32Frame& frame = Keep<Win32Frame>(place, name);
    frame_origins_[&frame] = {place.pixels.left, place.pixels.top};
    return frame;
  }
  DialogButton& AddButton(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<Win32Button>(Place(in, box), name);
  }
  DialogScrollBar& AddScrollBar(const std::string& name, DialogFrame* in,
                                const TwipBox& box) override {
    return Keep<Win32ScrollBar>(Place(in, box), name);
  }
  DialogChoiceList& AddChoiceList(const std::string& name, DialogFrame* in,
                                  const TwipBox& box) override {
    return Keep<Win32ChoiceList>(Place(in, box), name);
  }
  DriveList& AddDriveList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<Win32DriveList>(Place(in, box), name, files_);
  }
  FolderList& AddFolderList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<Win32FolderList>(Place(in, box), name, files_);
  }
  FileList& AddFileList(const std::string& name, DialogFrame* in, const TwipBox& box) override {
    return Keep<Win32FileList>(Place(in, box), name, files_);
  }

  // The dialog manager tabs through the form's windows in their Z-order.
  void SetTabOrder(const std::vector<DialogControl*>& order) override {
    HWND previous = HWND_TOP;
    first_focus_ = nullptr;
    for (DialogControl* control : order) {
      auto* window = dynamic_cast<Win32Window*>(control);
      if (!window) continue;
      SetWindowPos(window->Window(), previous, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      previous = window->Window();
      if (!first_focus_ && (GetWindowLongPtrW(previous, GWL_STYLE) & WS_TABSTOP)) {
        first_focus_ = previous;
      }
    }
  }

  void OnCloseBox(EventHandler handler) override { close_box_ = std::move(handler); }

  void ShowModal() override {
    if (!closed_) {
      // EnableWindow returns whether the owner was disabled before.
      enable_owner_ = owner_ && !EnableWindow(owner_, FALSE);
      shown_ = true;
      for (const auto& [window, control] : windows_) control->FitText(fonts_);
      ShowWindow(dialog_, SW_SHOW);
      SetForegroundWindow(dialog_);
      if (first_focus_) SendMessageW(dialog_, WM_NEXTDLGCTL, WPARAM(first_focus_), TRUE);
      RunUntilClosed();
      Close();  // where the loop ended by the program's end
    }
    gate_.RethrowFailure();
  }

  void Close() override {
    closed_ = true;
    if (!shown_) return;
    shown_ = false;
    // The owner first, so that it is activated again when the form goes.
    if (enable_owner_) EnableWindow(owner_, TRUE);
    ShowWindow(dialog_, SW_HIDE);
  }

 private:
  void RunUntilClosed() {
    while (!closed_) {
      MSG message;
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == 0) {
        PostQuitMessage(int(message.wParam));  // for the loop that the program ends by
        return;
      }
      if (got < 0) return;
      if (!IsDialogMessageW(dialog_, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }

  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(dialog, DWLP_USER, l);
      return FALSE;  // the focus is set when the form is shown
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return form ? form->Handle(message, w, l) : FALSE;
  }

  INT_PTR Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_COMMAND:
        // Escape's IDCANCEL (and IDOK) come without a control: no key cancels.
        if (Win32Window* control = Find(reinterpret_cast<HWND>(l))) control->OnCommand(HIWORD(w));
        return TRUE;
      case WM_HSCROLL:
        if (Win32Window* control = Find(reinterpret_cast<HWND>(l))) control->OnScroll(LOWORD(w));
        return TRUE;
      case WM_CTLCOLORSTATIC:
        if (Win32Window* control = Find(reinterpret_cast<HWND>(l))) {
          if (HBRUSH brush = control->OnColours(reinterpret_cast<HDC>(w))) {
            return reinterpret_cast<INT_PTR>(brush);
          }
        }
        return FALSE;
      case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        if (Win32Window* control = Find(item->hwndItem)) control->OnDrawItem(*item);
        return TRUE;
      }
      case WM_CLOSE:
        gate_.Dispatch(close_box_ ? close_box_ : EventHandler([this] { Close(); }));
        return TRUE;
      default:
        return FALSE;
    }
  }

  Win32Window* Find(HWND window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second;
  }

  SIZE OuterSize() const {
    RECT r;
    GetWindowRect(dialog_, &r);
    return {r.right - r.left, r.bottom - r.top};
  }

  // Each box rounded to pixels in its container, as the layout was drawn.
  ControlPlace Place(DialogFrame* in, const TwipBox& box) {
    POINT origin = {0, 0};
    if (in) {
      const auto found = frame_origins_.find(in);
      if (found == frame_origins_.end())
        throw RuntimeError("cadre inconnu de la boîte de dialogue");
      origin = found->second;
    }
    const int left = origin.x + ToPixels(box.left);
    const int top = origin.y + ToPixels(box.top);
    return {gate_,
            dialog_,
            fonts_,
            next_id_++,
            {left, top, left + ToPixels(box.width), top + ToPixels(box.height)}};
  }

  template <class Control, class... Args>
  Control& Keep(const ControlPlace& place, Args&&... args) {
    auto control = std::make_unique<Control>(place, std::forward<Args>(args)...);
    Control& kept = *control;
    windows_[kept.Window()] = &kept;
    controls_.push_back(std::move(control));
    return kept;
  }

  const FileSystem& files_;
  HWND owner_;
  DialogFonts fonts_;  // outlives the windows that use it
  HWND dialog_ = nullptr;
  EventGate gate_;
  EventHandler close_box_;
  std::vector<std::unique_ptr<DialogControl>> controls_;
  std::map<HWND, Win32Window*> windows_;
  std::map<const DialogFrame*, POINT> frame_origins_;
  HWND first_focus_ = nullptr;
  int next_id_ = kFirstControlId;
  bool closed_ = false;
  bool shown_ = false;
  bool enable_owner_ = false;
};

class Win32DialogToolkit final : public DialogToolkit {
 public:
  explicit Win32DialogToolkit(HWND owner) : owner_(owner) {}
  std::unique_ptr<DialogForm> MakeForm(const std::string& /*name*/,
                                       const FileSystem& files) override {
    return std::make_unique<Win32Form>(files, owner_);
  }

 private:
  HWND owner_;
};

}  // namespace

std::unique_ptr<DialogToolkit> MakeDialogToolkit(std::uintptr_t owner_window) {
  return std::make_unique<Win32DialogToolkit>(reinterpret_cast<HWND>(owner_window));
}

std::uintptr_t ControlWindow(const DialogControl& control) {
  const auto* window = dynamic_cast<const Win32Window*>(&control);
  return window ? reinterpret_cast<std::uintptr_t>(window->Window()) : 0;
}

}  // namespace lumivel::win32
