/*
 * Builds the settings dialog's simple controls as child windows and fits their texts to the room
 * they have. Each control's constructor goes through Win32Window::Make, which creates the window
 * and gives it the form's font, so Window() is of use only after that call. Captions, scroll
 * positions and selections live in the windows and are read back from there. DialogFonts owns the
 * fonts that the controls are sent and has to outlive their use. User actions come in through
 * OnCommand and OnScroll and leave through the event gate.
 */
#include "platform/win32/win32_dialog_controls.h"

#include <algorithm>

#include "platform/base/errors.h"
#include "platform/dialog/text_fit.h"
#include "platform/windows/wide_text.h"

namespace lumivel::win32 {

namespace {

// The list of a drop-down shows every transition without scrolling.
constexpr int kDropDownPixels = 300;

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

void SetStyleBits(HWND window, LONG_PTR mask, LONG_PTR bits) {
  // The mask is cleared first because a style field holds a number, not flags: SS_CENTER (1)
  // merged with SS_RIGHT (2) would give 3, which is SS_ICON.
  SetWindowLongPtrW(window, GWL_STYLE, (Style(window) & ~mask) | bits);
  // Windows caches the frame's measures: without SWP_FRAMECHANGED a border switched on or off
  // would not take effect.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(window, nullptr, TRUE);
}

// The colours Windows gives these by default, in the classic scheme that the
// dialog was drawn in: white behind black. The current scheme may give caption
// text black (Windows 10), which would leave the label black on black.
COLORREF DefaultColour(SystemColour colour) {
  switch (colour) {
    case SystemColour::CaptionText:
      return RGB(255, 255, 255);
    case SystemColour::WindowText:
      return RGB(0, 0, 0);
  }
  return RGB(0, 0, 0);
}

std::wstring TextOf(HWND window) {
  // One place more than the length, for the terminator that GetWindowTextW writes; the resize to
  // the returned count drops it again.
  std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

int WidestText(HWND window, HFONT font, const std::vector<std::wstring>& texts) {
  HDC dc = GetDC(window);
  HGDIOBJ before = SelectObject(dc, font);
  int widest = 0;
  for (const std::wstring& text : texts) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    widest = std::max(widest, int(size.cx));
  }
  SelectObject(dc, before);
  ReleaseDC(window, dc);
  return widest;
}

}  // namespace

// The layout was drawn for the classic 8-point sans serif of dialogs at 96
// dots per inch, 11 pixels high: the system's dialog face ("MS Shell Dlg",
// which each system maps to its own) at that size, in device pixels like the
// layout itself.
DialogFonts::DialogFonts()
    : normal_(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_SWISS, L"MS Shell Dlg")) {
  if (!normal_) throw RuntimeError("la police de la boîte de dialogue n'a pas pu être créée");
}

DialogFonts::~DialogFonts() {
  // No font is deleted twice: Narrowed returns normal_ when a cut fails, but does not store it in
  // the map.
  for (const auto& [percent, font] : narrowed_) DeleteObject(font);
  DeleteObject(normal_);
}

// The font returned still belongs to this object, so callers must not delete it. An empty list of
// texts measures 0 wide.
HFONT DialogFonts::ToFit(HWND window, const std::vector<std::wstring>& texts, int room) {
  const auto font = [this](int percent) { return percent == 100 ? normal_ : Narrowed(percent); };
  return font(FontWidthToFit(
      [&](int percent) { return WidestText(window, font(percent), texts) <= room; }));
}

HFONT DialogFonts::Narrowed(int percent) {
  if (const auto found = narrowed_.find(percent); found != narrowed_.end()) return found->second;
  LOGFONTW shape{};
  GetObjectW(normal_, sizeof shape, &shape);
  // The normal font was made with width 0, the face's own choice, so the cut starts from its
  // measured average: 5 pixels at 90 percent give 450 / 100 = 4. At least 1, since 0 would ask for
  // the full width again.
  shape.lfWidth = std::max<LONG>(1, MetricsOf(nullptr, normal_).tmAveCharWidth * percent / 100);
  HFONT font = CreateFontIndirectW(&shape);
  if (!font) return normal_;
  narrowed_[percent] = font;
  return font;
}

TEXTMETRICW MetricsOf(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ before = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(window, dc);
  return metrics;
}

void SetText(HWND window, const std::string& utf8) {
  SetWindowTextW(window, windows::Wide(utf8).c_str());
}

void Win32Window::Make(const ControlPlace& place, const wchar_t* window_class, DWORD style,
                       DWORD extended_style) {
  const RECT& r = place.pixels;
  // For a child window the menu argument carries the control's id. The dialog, as parent, destroys
  // the window along with itself.
  window_ = CreateWindowExW(extended_style, window_class, L"", WS_CHILD | WS_VISIBLE | style,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, place.dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)),
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) throw RuntimeError("un contrôle de la boîte de dialogue n'a pas pu être créé");
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(place.fonts.Normal()), FALSE);
}

Win32Label::Win32Label(const ControlPlace& place, std::string name)
    : Win32Control(place, std::move(name)) {
  // Single-line, centred vertically, "&" shown as it is.
  Make(place, L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX);
}

void Win32Label::SetCaption(const std::string& text) { SetText(Window(), text); }

void Win32Label::SetAlignment(TextAlignment alignment) {
  LONG_PTR bits = SS_LEFT;
  if (alignment == TextAlignment::Centre) bits = SS_CENTER;
  if (alignment == TextAlignment::Right) bits = SS_RIGHT;
  SetStyleBits(Window(), SS_TYPEMASK, bits);
}

void Win32Label::SetBorder(bool single_line) {
  SetStyleBits(Window(), WS_BORDER, single_line ? WS_BORDER : 0);
}

Win32Label::~Win32Label() {
  if (back_brush_) DeleteObject(back_brush_);
}

void Win32Label::SetColours(SystemColour back, SystemColour fore) {
  // The label owns its brush, so the earlier one goes before its handle is overwritten.
  if (back_brush_) DeleteObject(back_brush_);
  back_brush_ = CreateSolidBrush(DefaultColour(back));
  fore_ = DefaultColour(fore);
  InvalidateRect(Window(), nullptr, TRUE);
}

HBRUSH Win32Label::OnColours(HDC dc) {
  // Until SetColours has run there is no brush, and the form's background applies.
  if (!back_brush_) return nullptr;
  LOGBRUSH back{};
  GetObjectW(back_brush_, sizeof back, &back);
  SetTextColor(dc, fore_);
  // The colour behind the letters is read back from the brush, so the two cannot differ.
  SetBkColor(dc, back.lbColor);
  return back_brush_;
}

// A bordered label keeps the room of one "x" inside its border.
void Win32Label::FitText(DialogFonts& fonts) {
  RECT client;
  GetClientRect(Window(), &client);
  int room = int(client.right);
  if (GetWindowLongPtrW(Window(), GWL_STYLE) & WS_BORDER) {
    room -= WidestText(Window(), fonts.Normal(), {L"x"});
  }
  HFONT font = fonts.ToFit(Window(), {TextOf(Window())}, room);
  if (font != fonts.Normal()) SendMessageW(Window(), WM_SETFONT, WPARAM(font), TRUE);
}

Win32Frame::Win32Frame(const ControlPlace& place, std::string name)
    : Win32Control(place, std::move(name)) {
  Make(place, L"BUTTON", BS_GROUPBOX);
}

void Win32Frame::SetCaption(const std::string& text) { SetText(Window(), text); }

Win32Button::Win32Button(const ControlPlace& place, std::string name)
    : Win32Control(place, std::move(name)), dialog_(place.dialog) {
  Make(place, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP);
}

void Win32Button::SetCaption(const std::string& text) { SetText(Window(), text); }

void Win32Button::SetDefault(bool is_default) {
  const int id = GetDlgCtrlID(Window());
  const LRESULT current = SendMessageW(dialog_, DM_GETDEFID, 0, 0);
  // Only the button that holds the default may clear it: with button 3 the default,
  // SetDefault(false) on button 5 leaves 3 in place.
  const bool was_default = HIWORD(current) == DC_HASDEFID && LOWORD(current) == id;
  if (is_default) {
    SendMessageW(dialog_, DM_SETDEFID, WPARAM(id), 0);
  } else if (was_default) {
    SendMessageW(dialog_, DM_SETDEFID, 0, 0);
  }
  // The dialog's id decides which button Enter presses; this style only draws the heavier edge.
  SendMessageW(Window(), BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void Win32Button::OnCommand(int code) {
  if (code == BN_CLICKED) gate_.Dispatch(click_);
}

Win32ScrollBar::Win32ScrollBar(const ControlPlace& place, std::string name)
    : Win32Control(place, std::move(name)) {
  Make(place, L"SCROLLBAR", SBS_HORZ | WS_TABSTOP);
}

void Win32ScrollBar::SetRange(Int16 min, Int16 max) {
  min_ = min;
  max_ = max;
  // Read before the range changes, as Windows may move a position that falls outside the new
  // range. SetValue then clamps it: 8 in a new range of 0 to 5 becomes 5.
  const Int16 value = Value();
  SetScrollRange(Window(), SB_CTL, min, max, FALSE);
  SetValue(value);
}

void Win32ScrollBar::SetValue(Int16 value) {
  // std::clamp is undefined when its upper bound is below the lower one, hence the max: a range of
  // 5 to 2 gives 5. No change event is raised here.
  const Int16 shown = std::clamp(value, min_, std::max(min_, max_));
  SetScrollPos(Window(), SB_CTL, shown, TRUE);
}

Int16 Win32ScrollBar::Value() const { return Int16(GetScrollPos(Window(), SB_CTL)); }

void Win32ScrollBar::OnScroll(int request) {
  const Int16 before = Value();
  // An int, so that a step past the end of Int16 does not wrap before it is clamped: 32767 + 1
  // stays 32768 until then.
  int after = before;
  switch (request) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      after = before - 1;
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      after = before + 1;
      break;
    case SB_LEFT:
      after = min_;
      break;
    case SB_RIGHT:
      after = max_;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The request carries only its code, so the dragged position is asked of the control. If
      // that fails, the value stays as it was.
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(Window(), SB_CTL, &info)) after = info.nTrackPos;
      break;
    }
    default:
      return;
  }
  SetValue(Int16(std::clamp(after, int(min_), int(std::max(min_, max_)))));
  // Compared after clamping: an arrow pressed at the end of the range raises no event, nor does a
  // thumb released where the last track request put it.
  if (Value() != before) gate_.Dispatch(change_);
}

void FitComboHeight(HWND combo, int height) {
  // The field is the selection's item height and the combo's own edges.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT r;
    GetWindowRect(combo, &r);
    // Index -1 means the closed field, not the list's entries. A window 24 high with an item of 16
    // has edges of 8, so a wanted height of 21 sets the item to 13; the next pass measures the
    // result.
    const int edges =
        int(r.bottom - r.top) - int(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    if (r.bottom - r.top == height || height - edges < 1) return;
    SendMessageW(combo, CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(height - edges));
  }
}

void FitComboText(HWND combo, int height, DialogFonts& fonts) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info)) return;
  std::vector<std::wstring> texts;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(std::size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
    text.resize(std::size_t(SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text.data()))));
    texts.push_back(std::move(text));
  }
  // Every entry is measured, not just the selected one, so the font need not change with the
  // choice. rcItem leaves out the drop button; 2 more pixels are kept free.
  HFONT font = fonts.ToFit(combo, texts, int(info.rcItem.right - info.rcItem.left) - 2);
  if (font == fonts.Normal()) return;
  SendMessageW(combo, WM_SETFONT, WPARAM(font), TRUE);
  FitComboHeight(combo, height);  // a new font makes the field anew
}

Win32ChoiceList::Win32ChoiceList(const ControlPlace& place, std::string name)
    : Win32Control(place, std::move(name)), height_(int(place.pixels.bottom - place.pixels.top)) {
  ControlPlace dropped = place;
  // A combo box is created with the height of its opened list included: a place 21 high is made
  // 321 high, and FitComboHeight then sets the closed field to 21.
  dropped.pixels.bottom += kDropDownPixels;
  Make(dropped, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  FitComboHeight(Window(), height_);
}

void Win32ChoiceList::FitText(DialogFonts& fonts) { FitComboText(Window(), height_, fonts); }

void Win32ChoiceList::AddItem(const std::string& text) {
  // The wide text is a temporary that lasts until SendMessageW returns, by when the combo box has
  // its own copy.
  SendMessageW(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(windows::Wide(text).c_str()));
}

void Win32ChoiceList::SetListIndex(Int16 index) {
  const LRESULT count = SendMessageW(Window(), CB_GETCOUNT, 0, 0);
  // An index outside the list clears the selection. Setting it from code sends no selection-change
  // notification.
  SendMessageW(Window(), CB_SETCURSEL, index >= 0 && index < count ? WPARAM(index) : WPARAM(-1), 0);
}

Int16 Win32ChoiceList::ListIndex() const {
  const LRESULT index = SendMessageW(Window(), CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? Int16(-1) : Int16(index);
}

}  // namespace lumivel::win32
