#pragma once
// What the settings dialog's Win32 controls share (the fonts, the base that
// the form routes notifications to), and the simple controls: labels, frames,
// buttons, scroll bars, the drop-down list.

#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_event_gate.h"

namespace lumivel::win32 {

// The form's font, and narrower cuts of it for the texts wider than their
// room in the fonts at hand.
class DialogFonts {
 public:
  DialogFonts();
  ~DialogFonts();
  DialogFonts(const DialogFonts&) = delete;
  DialogFonts& operator=(const DialogFonts&) = delete;

  HFONT Normal() const { return normal_; }
  // The cut of FontWidthToFit in which every text fits room pixels.
  HFONT ToFit(HWND window, const std::vector<std::wstring>& texts, int room);

 private:
  HFONT Narrowed(int percent);

  HFONT normal_ = nullptr;
  std::map<int, HFONT> narrowed_;
};

// What the form tells a control when it is made.
struct ControlPlace {
  EventGate& gate;
  HWND dialog;
  DialogFonts& fonts;
  int id;
  RECT pixels;  // relative to the form's client area
};

// A control's window, and the notifications the form passes on to it.
class Win32Window {
 public:
  virtual ~Win32Window() = default;
  HWND Window() const { return window_; }

  virtual void OnCommand(int /*code*/) {}
  virtual void OnScroll(int /*request*/) {}
  // The brush of the background, or nullptr for the form's.
  virtual HBRUSH OnColours(HDC /*dc*/) { return nullptr; }
  virtual void OnDrawItem(const DRAWITEMSTRUCT& /*item*/) {}
  // Gives a control whose texts are wider than its room a narrower font.
  virtual void FitText(DialogFonts& /*fonts*/) {}

 protected:
  // Makes the window with the form's font. A window that cannot be made is a
  // run-time error.
  void Make(const ControlPlace& place, const wchar_t* window_class, DWORD style,
            DWORD extended_style = 0);

 private:
  HWND window_ = nullptr;
};

template <class Interface>
class Win32Control : public Interface, public Win32Window {
 public:
  Win32Control(const ControlPlace& place, std::string name)
      : gate_(place.gate), name_(std::move(name)) {}
  const std::string& Name() const override { return name_; }

 protected:
  EventGate& gate_;

 private:
  std::string name_;
};

void SetText(HWND window, const std::string& utf8);
// The font's metrics as the window draws it (nullptr: the screen).
TEXTMETRICW MetricsOf(HWND window, HFONT font);

class Win32Label final : public Win32Control<DialogLabel> {
 public:
  Win32Label(const ControlPlace& place, std::string name);
  void SetCaption(const std::string& text) override;
  void SetAlignment(TextAlignment alignment) override;
  void SetBorder(bool single_line) override;
  void SetColours(SystemColour back, SystemColour fore) override;
  HBRUSH OnColours(HDC dc) override;
  void FitText(DialogFonts& fonts) override;
  ~Win32Label() override;

 private:
  HBRUSH back_brush_ = nullptr;
  COLORREF fore_ = 0;
};

// A group box. Its controls are its siblings in the form, placed at its
// offset, as in the system's own dialogs: notifications reach the form
// directly, and the form's Z-order is the tab order.
class Win32Frame final : public Win32Control<DialogFrame> {
 public:
  Win32Frame(const ControlPlace& place, std::string name);
  void SetCaption(const std::string& text) override;
};

class Win32Button final : public Win32Control<DialogButton> {
 public:
  Win32Button(const ControlPlace& place, std::string name);
  void SetCaption(const std::string& text) override;
  void SetDefault(bool is_default) override;
  void OnClick(EventHandler handler) override { click_ = std::move(handler); }
  void OnCommand(int code) override;

 private:
  HWND dialog_;
  EventHandler click_;
};

// Every request (arrow, track, key) moves by one position, or to the end or
// the place that it names.
class Win32ScrollBar final : public Win32Control<DialogScrollBar> {
 public:
  Win32ScrollBar(const ControlPlace& place, std::string name);
  void SetRange(Int16 min, Int16 max) override;
  void SetValue(Int16 value) override;
  Int16 Value() const override;
  void OnChange(EventHandler handler) override { change_ = std::move(handler); }
  void OnScroll(int request) override;

 private:
  Int16 min_ = 0;
  Int16 max_ = 0;
  EventHandler change_;
};

class Win32ChoiceList final : public Win32Control<DialogChoiceList> {
 public:
  Win32ChoiceList(const ControlPlace& place, std::string name);
  void AddItem(const std::string& text) override;
  void SetListIndex(Int16 index) override;
  Int16 ListIndex() const override;
  void FitText(DialogFonts& fonts) override;

 private:
  int height_;
};

// A drop-down list's closed field made exactly `height` pixels high.
void FitComboHeight(HWND combo, int height);
// Its entries in the narrowest font they need to fit the field.
void FitComboText(HWND combo, int height, DialogFonts& fonts);

}  // namespace lumivel::win32
