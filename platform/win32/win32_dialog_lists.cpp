/*
 * Shows drives in a combo box, and folders and files in list boxes. What is shown is held by
 * choice_ or contents_, and the windows are refilled or reselected from it, so a row number in a
 * window must stay the index of the same entry there. User input comes in through OnCommand or the
 * folder list's key subclass and goes on through the gate; changed folders and files come back
 * through Show, which rebuilds the rows. The setters reach the same state without the gate.
 */
#include "platform/win32/win32_dialog_lists.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>

#include "platform/win32/win32_dialogs.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_system.h"

namespace lumivel::win32 {

namespace {

constexpr int kIndentPixels = 8;
constexpr int kIconPixels = 16;
constexpr int kDropDownPixels = 200;

// A drive of the system itself ("D:/") has a volume to describe; a drive
// table's folder (as in tests) has none of its own.
std::string DescriptionOf(const std::string& host_folder) {
  const bool drive_root = host_folder.size() == 3 && IsDriveLetter(host_folder[0]) &&
                          host_folder[1] == ':' && host_folder[2] == '/';
  return drive_root ? windows::DriveDescription(host_folder[0]) : std::string();
}

// The small folder icons of the shell's own lists, by their resource ids in
// shell32.dll (negative: an id, not a place), which every version keeps.
constexpr int kClosedFolderIcon = -4;
constexpr int kOpenFolderIcon = -5;

// Asks for the small icon alone. The caller owns the handle and must destroy it; nullptr means
// that none was extracted.
HICON ShellIcon(int index) {
  HICON icon = nullptr;
  return ExtractIconExW(L"shell32.dll", index, nullptr, &icon, 1) > 0 ? icon : nullptr;
}

// Enter opens the highlighted folder; it does not press the default button.
LRESULT CALLBACK FolderListKeys(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                DWORD_PTR data) {
  auto* list = reinterpret_cast<Win32FolderList*>(data);
  switch (message) {
    case WM_GETDLGCODE:
      // IsDialogMessageW asks the control first; without DLGC_WANTALLKEYS it would keep Enter for
      // itself, and WM_KEYDOWN would not arrive here.
      if (w == VK_RETURN) return DefSubclassProc(window, message, w, l) | DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (w == VK_RETURN) {
        list->OpenHighlighted();
        return 0;
      }
      break;
    case WM_CHAR:
      if (w == '\r') return 0;
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, w, l);
}

}  // namespace

std::string DriveListText(char letter, const std::string& description) {
  std::string text = {char(std::tolower(static_cast<unsigned char>(letter))), ':'};
  if (!description.empty()) text += " [" + description + "]";
  return text;
}

Win32DriveList::Win32DriveList(const ControlPlace& place, std::string name, const FileSystem& files)
    : Win32Control(place, std::move(name)),
      height_(int(place.pixels.bottom - place.pixels.top)),
      choice_(files) {
  // A combo box's window height includes its dropped list, so the place is made taller here while
  // height_ keeps the closed field's height.
  ControlPlace dropped = place;
  dropped.pixels.bottom += kDropDownPixels;
  Make(dropped, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  FitComboHeight(Window(), height_);
  // Without CBS_SORT the entries stay in the table's order, which the indexes from choice_ rely
  // on.
  for (const auto& [letter, host_folder] : files.Drives().drives) {
    const std::wstring text = windows::Wide(DriveListText(letter, DescriptionOf(host_folder)));
    SendMessageW(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void Win32DriveList::SetDrive(const std::string& drive) {
  const int index = choice_.IndexOf(drive);
  if (!choice_.Show(index)) return;
  SendMessageW(Window(), CB_SETCURSEL, WPARAM(index), 0);
  // Called directly, not through the gate as in Choose, so an exception from the handler reaches
  // SetDrive's caller.
  if (change_) change_();
}

std::string Win32DriveList::Drive() const { return choice_.Drive(); }

// A move through the closed list chooses at once; in the open list, the
// choice counts when the list closes on it.
void Win32DriveList::OnCommand(int code) {
  const int selected = int(SendMessageW(Window(), CB_GETCURSEL, 0, 0));
  switch (code) {
    case CBN_SELCHANGE:
      if (!SendMessageW(Window(), CB_GETDROPPEDSTATE, 0, 0)) Choose(selected);
      break;
    case CBN_SELENDOK:
      Choose(selected);
      break;
    case CBN_SELENDCANCEL:
      // Arrow keys may have moved the selection in the open list; this puts back the drive that
      // choice_ still holds.
      SendMessageW(Window(), CB_SETCURSEL, WPARAM(choice_.Shown()), 0);
      break;
    default:
      break;
  }
}

void Win32DriveList::Choose(int index) {
  if (choice_.Show(index)) gate_.Dispatch(change_);
}

Win32FolderList::Win32FolderList(const ControlPlace& place, std::string name,
                                 const FileSystem& files)
    : Win32Control(place, std::move(name)),
      contents_(files, [this] { Show(); }),
      open_icon_(ShellIcon(kOpenFolderIcon)),
      closed_icon_(ShellIcon(kClosedFolderIcon)) {
  // LBS_HASSTRINGS lets OnDrawItem read the text back from an owner-drawn box, and LBS_NOTIFY is
  // what brings the double-click to OnCommand.
  Make(place, L"LISTBOX",
       LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
           WS_TABSTOP,
       WS_EX_CLIENTEDGE);
  // A row holds the taller of text and icon plus two pixels: a 13-pixel font gives 16 + 2 = 18, a
  // 20-pixel one 22.
  const int height =
      std::max(int(MetricsOf(Window(), place.fonts.Normal()).tmHeight), kIconPixels) + 2;
  SendMessageW(Window(), LB_SETITEMHEIGHT, 0, height);
  // The subclass holds a bare pointer to this object; the destructor removes it by the same
  // procedure and id.
  SetWindowSubclass(Window(), FolderListKeys, 1, reinterpret_cast<DWORD_PTR>(this));
}

Win32FolderList::~Win32FolderList() {
  RemoveWindowSubclass(Window(), FolderListKeys, 1);
  if (open_icon_) DestroyIcon(open_icon_);
  if (closed_icon_) DestroyIcon(closed_icon_);
}

void Win32FolderList::SetPath(const std::string& path) { contents_.SetPath(path); }

void Win32FolderList::OnCommand(int code) {
  if (code == LBN_DBLCLK) OpenHighlighted();
}

void Win32FolderList::OpenHighlighted() {
  const LRESULT index = SendMessageW(Window(), LB_GETCURSEL, 0, 0);
  if (index == LB_ERR || std::size_t(index) >= contents_.Rows().size()) return;
  // Copied, since opening the folder may rebuild the rows that hold the path.
  const std::string path = contents_.Rows()[std::size_t(index)].path;
  gate_.Dispatch([this, path] { contents_.OpenListed(path); });
}

void Win32FolderList::Show() {
  SendMessageW(Window(), WM_SETREDRAW, FALSE, 0);
  SendMessageW(Window(), LB_RESETCONTENT, 0, 0);
  for (const FolderRow& row : contents_.Rows()) {
    SendMessageW(Window(), LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(windows::Wide(row.text).c_str()));
  }
  if (const std::optional<std::size_t> open = contents_.OpenRow())
    SendMessageW(Window(), LB_SETCURSEL, WPARAM(*open), 0);
  SendMessageW(Window(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Window(), nullptr, TRUE);
}

void Win32FolderList::OnDrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  // An empty list with the focus sends itemID -1, which as an unsigned number fails this test, so
  // just the focus rectangle is drawn.
  if (item.itemID < contents_.Rows().size()) {
    const FolderRow& row = contents_.Rows()[item.itemID];
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // With area.left 0 and depth 2 the icon starts at 2 + 16 = 18 and the text at 18 + 16 + 3 =
    // 37; without an icon the text starts at 18.
    int x = int(area.left) + 2 + int(row.depth) * kIndentPixels;
    if (HICON icon = row.open ? open_icon_ : closed_icon_) {
      const int top = int(area.top) + (int(area.bottom - area.top) - kIconPixels) / 2;
      DrawIconEx(dc, x, top, icon, kIconPixels, kIconPixels, 0, nullptr, DI_NORMAL);
      x += kIconPixels + 3;
    }
    wchar_t text[MAX_PATH + 1] = {};
    // LB_GETTEXT takes no buffer size, so the length is checked first; a longer text is drawn as
    // blank.
    if (SendMessageW(Window(), LB_GETTEXTLEN, item.itemID, 0) <= MAX_PATH) {
      SendMessageW(Window(), LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
    }
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT text_area = {x, area.top, area.right, area.bottom};
    DrawTextW(dc, text, -1, &text_area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
}

Win32FileList::Win32FileList(const ControlPlace& place, std::string name, const FileSystem& files)
    : Win32Control(place, std::move(name)), contents_(files, [this] { Show(); }) {
  // Without LBS_NOTIFY the box reports no selection or double-click to the form.
  Make(place, L"LISTBOX", LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
}

void Win32FileList::SetPattern(const std::string& pattern) { contents_.SetPattern(pattern); }

void Win32FileList::SetFolder(const std::string& folder) { contents_.SetFolder(folder); }

void Win32FileList::Show() {
  SendMessageW(Window(), LB_RESETCONTENT, 0, 0);
  for (const std::string& name : contents_.Names()) {
    SendMessageW(Window(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(windows::Wide(name).c_str()));
  }
}

}  // namespace lumivel::win32
