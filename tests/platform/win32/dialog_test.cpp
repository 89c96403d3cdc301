// The settings dialog on the Win32 controls, under Wine on a display: the
// real form, driven by keys and clicks posted to its windows while it runs
// modal.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/headless/headless_platform.h"
#include "platform/real_system.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/windows/windows_system.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/dialog_cases_fixture.h"

namespace lumivel {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The first call only measures. The length is passed explicitly, so n counts no terminating
  // zero: "hôte", four wide characters, gives 5 bytes. A length of 0 is an error to this function,
  // hence the early return for empty text.
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string WindowText(HWND window) {
  // One more character than the length makes room for the terminating zero. The second call
  // returns the count without it, and the resize cuts the buffer to that.
  std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return Utf8(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return Utf8(name);
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// A path from UTF-8 (a narrow string would be read in the ANSI code page).
fs::path PathOf(const std::string& utf8) {
  // The char8_t elements make fs::path read the bytes as UTF-8.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// A folder tree of the test's own under the system's temporary folder.
class TempTree {
 public:
  TempTree() {
    // The process id keeps test programs running side by side apart, the serial number the trees
    // within one program: process 312 gets lumivel-dialog-312-0, then lumivel-dialog-312-1.
    static std::atomic<int> serial = 0;
    path_ = fs::temp_directory_path() / ("lumivel-dialog-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(serial++));
    // Process ids come round again, so a tree left behind by a run that was cut short may already
    // have this name.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempTree() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do; a file still held open then merely stays behind.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A host folder as the drive table holds it: "C:/.../name/".
  std::string Folder(const std::string& name) const {
    // Builds the name and creates nothing, so it can also name a folder that is absent.
    const std::u8string folder = (path_ / PathOf(name)).generic_u8string();
    return std::string(folder.begin(), folder.end()) + "/";
  }
  fs::path Path(const std::string& name) const { return path_ / PathOf(name); }
  void MakeDir(const std::string& name) const { fs::create_directories(Path(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    // An output stream creates the file but not its folders. Binary mode keeps "\r\n" as it is
    // given, and the unnamed stream is closed by the end of its statement, so the bytes can be
    // read back at once.
    fs::create_directories(Path(name).parent_path());
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, not as an error.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  fs::path path_;
};

// The lines of a list box or a drop-down list, by its messages for the count,
// a line's length and its text.
std::vector<std::string> TextsOf(HWND window, UINT count_message, UINT length_message,
                                 UINT text_message) {
  std::vector<std::string> texts;
  // List boxes and combo boxes take the same arguments for these three messages and answer alike,
  // with the text's length not counting the terminating zero, so one loop serves both.
  const LRESULT count = SendMessageW(window, count_message, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(std::size_t(SendMessageW(window, length_message, i, 0)) + 1, L'\0');
    text.resize(std::size_t(SendMessageW(window, text_message, i, LPARAM(text.data()))));
    texts.push_back(Utf8(text));
  }
  return texts;
}

// The form while it is shown: its controls by name, and input posted to
// them, each followed by the messages it brings.
class Shown {
 public:
  // Takes the window handles once, so it has to be built when the controls' windows exist, which
  // is why Run builds it inside the timer's callback.
  Shown(SettingsDialog& dialog, HWND form) : dialog(dialog), form(form) {
    const std::vector<std::pair<const char*, const DialogControl*>> controls = {
        {"slow_caption", &dialog.slow_caption},
        {"display_speed_caption", &dialog.display_speed_caption},
        {"fast_caption", &dialog.fast_caption},
        {"display_speed_bar", &dialog.display_speed_bar},
        {"folder_frame", &dialog.folder_frame},
        {"drive_list", &dialog.drive_list},
        {"folder_list", &dialog.folder_list},
        {"file_list", &dialog.file_list},
        {"animation_frame", &dialog.animation_frame},
        {"transition_caption", &dialog.transition_caption},
        {"transition_list", &dialog.transition_list},
        {"animation_speed_caption", &dialog.animation_speed_caption},
        {"animation_speed_bar", &dialog.animation_speed_bar},
        {"ok_button", &dialog.ok_button},
        {"cancel_button", &dialog.cancel_button},
    };
    for (const auto& [name, control] : controls) {
      windows_.push_back({name, reinterpret_cast<HWND>(win32::ControlWindow(*control))});
    }
  }

  HWND Window(const std::string& name) const {
    for (const auto& [known, window] : windows_)
      if (known == name) return window;
    // Fails the test but lets the script go on, so the caller carries on with a null window.
    ADD_FAILURE() << "no control " << name;
    return nullptr;
  }
  std::string Focused() const {
    // GetFocus sees only the calling thread's windows. That is enough here, because the script
    // runs on the form's own thread, inside its message loop.
    const HWND focus = GetFocus();
    for (const auto& [name, window] : windows_)
      if (window == focus) return name;
    return "(none)";
  }
  // A window already destroyed counts as not visible, so this can still be asked after the form
  // has closed.
  bool Open() const { return IsWindowVisible(form); }

  // The placement relative to the form's client area.
  RECT Placement(const std::string& name) const {
    RECT r;
    GetWindowRect(Window(name), &r);
    // A RECT is two points, so both corners are moved from screen to client coordinates in one
    // call. With the client area at (100, 80) on the screen, a corner at (112, 100) becomes (12,
    // 20).
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  std::vector<std::string> Items(const std::string& list) const {
    return TextsOf(Window(list), LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
  }
  std::string Highlighted(const std::string& list) const {
    const LRESULT index = SendMessageW(Window(list), LB_GETCURSEL, 0, 0);
    // The error value is sorted out before the index is used; with nothing highlighted the answer
    // is "(none)", a text that no tested folder bears.
    return index == LB_ERR ? "(none)" : Items(list).at(std::size_t(index));
  }
  std::vector<std::string> Entries(const std::string& combo) const {
    return TextsOf(Window(combo), CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
  }
  std::string Chosen(const std::string& combo) const {
    const LRESULT index = SendMessageW(Window(combo), CB_GETCURSEL, 0, 0);
    // Nothing chosen gives an empty string here, not "(none)"; the test of the stored settings
    // compares with that.
    return index == CB_ERR ? "" : Entries(combo).at(std::size_t(index));
  }
  int Position(const std::string& bar) const { return GetScrollPos(Window(bar), SB_CTL); }

  // What the dialog manager does when it moves the focus.
  void FocusOn(const std::string& name) const {
    // TRUE says that the first argument is a window handle. Unlike a bare SetFocus, this message
    // also moves the default button's border, which the test of the default button looks at.
    SendMessageW(form, WM_NEXTDLGCTL, WPARAM(Window(name)), TRUE);
    Pump();
  }
  // `extended`: the key of the numeric keypad's Enter, or of the arrows' block.
  void Key(WORD key, bool shift = false, bool extended = false) const {
    BYTE state[256];
    GetKeyboardState(state);
    // Posted key messages do not press Shift in the thread's key state, yet the dialog manager
    // looks there to tell Shift+Tab from Tab. So the state is set by hand; 0x80 is the bit for a
    // key held down.
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    // A message posted to a null window would go to the thread and reach no control, so the form
    // stands in when nothing has the focus.
    const HWND focus = GetFocus() ? GetFocus() : form;
    // Bit 24 marks an extended key and the low word is the repeat count, 1. For the release,
    // 0xC0000001 adds bits 30 and 31: the key was down and is now let go.
    const LPARAM flags = extended ? LPARAM(1) << 24 : 0;
    PostMessageW(focus, WM_KEYDOWN, key, 1 | flags);
    PostMessageW(focus, WM_KEYUP, key, LPARAM(0xC0000001) | flags);
    // The messages are handled before Shift is let go below; the other way round, Shift+Tab would
    // arrive as a plain Tab.
    Pump();
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
  }
  void KeyOn(const std::string& name, WORD key, int times = 1) const {
    FocusOn(name);
    // The focus is set once, but Key looks it up for each press, so later presses go to wherever
    // an earlier one has moved it.
    for (int i = 0; i < times; ++i) Key(key);
  }
  // Alt and a letter, as the keyboard sends them.
  void AltKey(char letter) const {
    const HWND focus = GetFocus() ? GetFocus() : form;
    // Bit 29 (0x20000000) says that Alt is held. TranslateMessage in Pump turns the press into the
    // character message that finds the "&" letter of a button. The letter must be a capital, since
    // the virtual keys of letters are the codes of the capitals.
    PostMessageW(focus, WM_SYSKEYDOWN, WPARAM(letter), LPARAM(0x20000001));
    PostMessageW(focus, WM_SYSKEYUP, WPARAM(letter), LPARAM(0xE0000001));
    Pump();
  }
  void Click(const std::string& button) const {
    // Sent, not posted: the button's handler has run by the time this returns, and Pump then deals
    // with whatever it has posted.
    SendMessageW(Window(button), BM_CLICK, 0, 0);
    Pump();
  }
  // A press and a release of the left button at a point of the control.
  void ClickAt(HWND window, POINT at) const {
    // The release is queued before the press is handled, since a control may run a loop of its own
    // from the press until the release arrives and would otherwise wait for ever.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
  }
  // As the system sends it: press, release, double-click, release.
  void DoubleClickItem(const std::string& list, const std::string& text) const {
    const std::vector<std::string> items = Items(list);
    const auto found = std::find(items.begin(), items.end(), text);
    // A failed ASSERT returns from this method alone; the script goes on after it.
    ASSERT_NE(found, items.end()) << text;
    RECT item;
    SendMessageW(Window(list), LB_GETITEMRECT, WPARAM(found - items.begin()), LPARAM(&item));
    // The item's rectangle is in the list's client coordinates, the ones that mouse messages
    // carry. The middle of {0, 16, 189, 32} is (94, 24).
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    const HWND window = Window(list);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    // The system makes a double-click out of two quick presses of the real mouse; posted messages
    // skip that step, so the second press has to be sent as the double-click itself.
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    Pump();
  }
  void CloseBox() const {
    // The default handling of this command sends the window WM_CLOSE, the way a click on its close
    // box does.
    PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
  }

  // Handles what is posted, as the form's loop would.
  void Pump() const {
    MSG message;
    // PeekMessage returns when the queue is empty, where GetMessage would wait, so control comes
    // back to the script. The null window takes in messages for all the thread's windows, and
    // timers.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Tab, the arrows, Enter, Escape and Alt with a letter are dealt with in this call. It also
      // dispatches what it accepts, so dispatching such a message again would deliver it twice.
      if (!IsDialogMessageW(form, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }

  SettingsDialog& dialog;
  HWND form;

 private:
  std::vector<std::pair<std::string, HWND>> windows_;
};

// With both fields as they start, the script has closed the form and Show has returned without a
// run-time error.
struct Outcome {
  bool left_open = false;  // the script did not close the form
  std::optional<std::string> error;
};

class Win32DialogTest : public ::testing::Test {
 protected:
  Win32DialogTest() : program_("/c", Drives()), toolkit_(win32::MakeDialogToolkit(0)) {
    // The platform gets a plain pointer while toolkit_ keeps the ownership, so a test that puts in
    // another toolkit must put this one back before its own goes.
    program_.platform().dialogs = toolkit_.get();
    test::MakeDialogTree(root_);
    // Under the drive table this is c/Prog in the test's tree, where SettingsExist and Written
    // look for the file.
    program_.files.SetProgramFolder("C:\\Prog\\");
  }

  // C: and D: in the test's folder; E: is a drive whose medium is missing.
  DriveTable Drives() const {
    return DriveTable{
        {{'C', root_.Folder("c")}, {'D', root_.Folder("d")}, {'E', root_.Folder("e-absent")}}};
  }
  bool SettingsExist() const { return fs::exists(root_.Path("c/Prog/Lumivel.par")); }
  // Empty for a missing file as for an empty one; SettingsExist tells the two apart.
  std::string Written() const { return root_.Read("c/Prog/Lumivel.par"); }

  // Runs `script` once the form is shown; a form that the script leaves open
  // is closed by its close box, so that a failing test cannot hang.
  Outcome Run(const Settings& settings, const std::function<void(Shown&)>& script) {
    Outcome outcome;
    SettingsDialog dialog(program_.platform(), settings, test::kTransitionEntries);
    dialog.Load();
    // Show comes back only when the form has closed, so the script cannot simply follow it. It is
    // stored here and run by a timer from within the form's message loop.
    running_ = [&] {
      // GA_ROOT climbs through parents but not to an owner, so this finds the form even when it
      // belongs to a host window.
      const HWND form =
          GetAncestor(reinterpret_cast<HWND>(win32::ControlWindow(dialog.ok_button)), GA_ROOT);
      Shown shown(dialog, form);
      // Lets the messages left over from showing the form take effect before the script looks at
      // it.
      shown.Pump();
      script(shown);
      if (shown.Open()) {
        outcome.left_open = true;
        // Sent directly, so the form gets it even if the script has failed halfway; it ends the
        // loop in Show and lets Run return.
        SendMessageW(form, WM_CLOSE, 0, 0);
      }
    };
    // Without a window the timer belongs to the thread, and its callback is called when a message
    // loop dispatches it. Started before Show, it therefore fires once the form's loop is running.
    SetTimer(nullptr, 0, 1, &RunScript);
    try {
      dialog.Show();
    } catch (const RuntimeError& e) {
      outcome.error = e.what();
    }
    // If Show ended before the timer fired, the stored script still refers to the locals of this
    // call. Once it is dropped, a late timer finds nothing to run.
    running_ = nullptr;
    return outcome;
  }

  static void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
    // Stopped first, because the script pumps messages itself and a timer still running would fire
    // again in the middle of it.
    KillTimer(nullptr, timer);
    // The script is moved out before it is called, so a second call meanwhile finds running_
    // empty, and the function itself lives until it has returned.
    if (running_) std::exchange(running_, nullptr)();
  }

  // A timer callback carries no pointer to the test, hence the static member; it holds one script,
  // so runs cannot be nested.
  static inline std::function<void()> running_;
  // Must be declared before program_: members are built in this order, and Drives() reads root_
  // while program_ is being built.
  TempTree root_;
  headless::HeadlessProgram program_;
  std::unique_ptr<DialogToolkit> toolkit_;
};

// The letter comes out in lower case whichever way it went in, and an empty description leaves out
// the brackets as well.
TEST(DriveListText, IsTheLetterThenTheDescriptionInBrackets) {
  const struct {
    char letter;
    const char* description;
    const char* text;
  } cases[] = {
      {'C', "", "c:"},
      {'D', "DONNEES", "d: [DONNEES]"},
      {'z', "Photos d'été", "z: [Photos d'été]"},
      {'N', "\\\\serveur\\images", "n: [\\\\serveur\\images]"},
  };
  for (const auto& c : cases) EXPECT_EQ(win32::DriveListText(c.letter, c.description), c.text);
}

TEST_F(Win32DialogTest, FormHasItsControlsTextsAndPlaces) {
  struct Placed {
    const char* name;
    const char* window_class;
    RECT pixels;  // in the form's client area: a frame's controls moved by its place
    const char* text;
  };
  // Each RECT is left, top, right, bottom, so OK at {348, 308, 433, 333} is 85 by 25 pixels. The
  // texts keep their "&", since the window's text holds it although the screen does not.
  const std::vector<Placed> table = {
      {"slow_caption", "Static", {12, 20, 69, 37}, "Lent"},
      {"display_speed_caption", "Static", {148, 20, 297, 37}, "Vitesse d'affichage"},
      {"fast_caption", "Static", {368, 20, 433, 37}, "Rapide"},
      {"display_speed_bar", "ScrollBar", {12, 44, 433, 65}, ""},
      {"folder_frame", "Button", {12, 76, 433, 289}, "Emplacement des images"},
      {"drive_list", "ComboBox", {28, 100, 221, 121}, ""},
      {"folder_list", "ListBox", {28, 132, 221, 273}, ""},
      {"file_list", "ListBox", {224, 100, 429, 275}, ""},
      {"animation_frame", "Button", {12, 296, 313, 377}, "Animation"},
      {"transition_caption", "Static", {24, 320, 121, 337}, "Type d'animation :"},
      {"transition_list", "ComboBox", {140, 316, 297, 337}, ""},
      {"animation_speed_caption", "Static", {24, 348, 137, 365}, "Vitesse d'animation :"},
      {"animation_speed_bar", "ScrollBar", {140, 348, 293, 365}, ""},
      {"ok_button", "Button", {348, 308, 433, 333}, "&OK"},
      {"cancel_button", "Button", {348, 352, 433, 377}, "&Annuler"},
  };
  const Outcome outcome = Run(Settings{}, [&](Shown& d) {
    EXPECT_EQ(WindowText(d.form), "Paramètres");
    RECT client;
    GetClientRect(d.form, &client);
    EXPECT_EQ(client.right, 450);
    EXPECT_EQ(client.bottom, 390);
    const LONG_PTR style = StyleOf(d.form);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongPtrW(d.form, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // Centred on the 1024 x 768 screen by its outer size.
    RECT outer;
    GetWindowRect(d.form, &outer);
    // The half pixel allows for an odd remainder: an outer width of 457 leaves 567, and the left
    // edge may be 283 or 284.
    EXPECT_NEAR(outer.left, (1024 - (outer.right - outer.left)) / 2.0, 0.5);
    EXPECT_NEAR(outer.top, (768 - (outer.bottom - outer.top)) / 2.0, 0.5);

    for (const Placed& p : table) {
      SCOPED_TRACE(p.name);
      const HWND window = d.Window(p.name);
      ASSERT_NE(window, nullptr);
      // Controls inside a frame are children of the form too, not of the frame, so their places
      // are compared in the form's coordinates like the others.
      EXPECT_EQ(GetParent(window), d.form);
      EXPECT_EQ(ClassOf(window), p.window_class);
      const RECT r = d.Placement(p.name);
      EXPECT_EQ(r.left, p.pixels.left);
      EXPECT_EQ(r.top, p.pixels.top);
      EXPECT_EQ(r.right, p.pixels.right);
      EXPECT_EQ(r.bottom, p.pixels.bottom);
      // A combo box gives its chosen entry as its text, which is no fixed caption.
      if (ClassOf(window) != "ComboBox") {
        EXPECT_EQ(WindowText(window), p.text);
      }
    }

    const HWND parm = d.Window("display_speed_caption");
    // The alignment is a number in the low bits, not a flag of its own. SS_LEFT is 0, so it can be
    // recognised only by masking and comparing; the same goes for BS_PUSHBUTTON below.
    EXPECT_EQ(StyleOf(parm) & SS_TYPEMASK, SS_CENTER);
    EXPECT_TRUE(StyleOf(parm) & WS_BORDER);
    EXPECT_FALSE(StyleOf(d.Window("slow_caption")) & WS_BORDER);
    EXPECT_EQ(StyleOf(d.Window("slow_caption")) & SS_TYPEMASK, SS_LEFT);
    EXPECT_EQ(StyleOf(d.Window("fast_caption")) & SS_TYPEMASK, SS_RIGHT);
    // A control sends its parent this message before it draws. The parent returns the background
    // brush and sets the text colours in the device context, so the test sends it by hand and then
    // reads both.
    HDC dc = GetDC(parm);
    const auto brush =
        reinterpret_cast<HBRUSH>(SendMessageW(d.form, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(parm)));
    // The classic scheme's colours, whatever the current one: white behind black.
    LOGBRUSH back{};
    ASSERT_NE(brush, nullptr);
    GetObjectW(brush, sizeof back, &back);
    EXPECT_EQ(back.lbColor, RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    // Asked after the colours of the bordered caption have been read, since each of these messages
    // may set new ones in the same device context.
    EXPECT_EQ(
        SendMessageW(d.form, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(d.Window("slow_caption"))),
        SendMessageW(d.form, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(d.Window("fast_caption"))));
    ReleaseDC(parm, dc);

    // The high word says whether there is a default button, the low word gives its control id.
    const LRESULT default_id = SendMessageW(d.form, DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(default_id), DC_HASDEFID);
    EXPECT_EQ(LOWORD(default_id), GetDlgCtrlID(d.Window("ok_button")));
    EXPECT_EQ(StyleOf(d.Window("ok_button")) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(StyleOf(d.Window("cancel_button")) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(StyleOf(d.Window("folder_frame")) & BS_TYPEMASK, BS_GROUPBOX);

    for (const char* name : {"display_speed_bar", "animation_speed_bar"}) {
      int min = 0, max = 0;
      GetScrollRange(d.Window(name), SB_CTL, &min, &max);
      EXPECT_EQ(min, 1) << name;
      EXPECT_EQ(max, 10) << name;
      // A horizontal bar has no flag of its own, its style being 0, so the test is that the
      // vertical one is missing.
      EXPECT_EQ(StyleOf(d.Window(name)) & SBS_VERT, 0) << name;
    }
    // The two low bits hold the kind of combo box: 3 is a list without an edit field, 2 would be
    // one with it.
    EXPECT_EQ(StyleOf(d.Window("transition_list")) & 3, CBS_DROPDOWNLIST);
    EXPECT_EQ(d.Entries("transition_list"), test::kTransitionEntries);
    // E: is listed although its folder is absent; only opening it shows that the medium is
    // missing.
    EXPECT_EQ(d.Entries("drive_list"), (std::vector<std::string>{"c:", "d:", "e:"}));
    d.Click("cancel_button");
  });
  EXPECT_FALSE(outcome.left_open);
  EXPECT_FALSE(outcome.error);
}

// The width of a text (without its "&") in the control's font.
int TextWidth(HWND window, const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring text(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), n);
  // The "&" marks the letter for Alt and takes no width on screen.
  std::erase(text, L'&');
  HDC dc = GetDC(window);
  // A fresh device context holds the system's default font, so the control's own has to be
  // selected before measuring; the earlier one goes back before the context is released.
  HGDIOBJ before = SelectObject(dc, HGDIOBJ(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, before);
  ReleaseDC(window, dc);
  return int(size.cx);
}

// Text wider than its control would be cut on screen; where the system's
// dialog font is wider than the one the layout was drawn for, a narrower cut
// of it fits.
TEST_F(Win32DialogTest, EveryTextFitsItsControl) {
  const struct {
    const char* name;
    int margin;  // what the control's own drawing keeps beside its text
  } texts[] = {
      {"slow_caption", 0},
      {"display_speed_caption", 2},
      {"fast_caption", 0},
      {"folder_frame", 16},
      {"animation_frame", 16},
      {"transition_caption", 0},
      {"animation_speed_caption", 0},
      {"ok_button", 8},
      {"cancel_button", 8},
  };
  Run(Settings{.picture_folder = "D:\\Photos\\"}, [&](Shown& d) {
    for (const auto& t : texts) {
      const HWND window = d.Window(t.name);
      RECT client;
      GetClientRect(window, &client);
      // A client area starts at 0, so its right edge is its width. OK is 85 pixels wide with a
      // margin of 8, which leaves its text 77.
      EXPECT_LE(TextWidth(window, WindowText(window)) + t.margin, client.right) << t.name;
    }
    for (const char* combo : {"transition_list", "drive_list"}) {
      const HWND window = d.Window(combo);
      COMBOBOXINFO info{};
      // The call fails unless the structure states its own size.
      info.cbSize = sizeof info;
      ASSERT_TRUE(GetComboBoxInfo(window, &info));
      for (const std::string& entry : d.Entries(combo)) {
        // rcItem is the field that shows the chosen entry, without the arrow button. Every entry
        // is measured, as any of them can come to stand there.
        EXPECT_LE(TextWidth(window, entry), info.rcItem.right - info.rcItem.left) << entry;
      }
      RECT r = d.Placement(combo);
      EXPECT_EQ(r.bottom - r.top, 21) << combo;  // a narrower font keeps the field's height
    }
    d.Click("cancel_button");
  });
}

// The system's own drives, from GetLogicalDrives, as the system's lists show them.
TEST(Win32DriveList, ShowsTheSystemsDrivesWithTheirDescriptions) {
  const FileSystem files(RealDriveTable(), RealHostSystem());
  // Without a drive the loop below would check nothing and two empty lists would compare equal.
  ASSERT_FALSE(files.Drives().drives.empty());
  std::vector<std::string> expected;
  for (const auto& [letter, host_folder] : files.Drives().drives) {
    EXPECT_EQ(host_folder, std::string(1, letter) + ":/");
    expected.push_back(win32::DriveListText(letter, windows::DriveDescription(letter)));
  }
  const std::unique_ptr<DialogToolkit> toolkit = win32::MakeDialogToolkit(0);
  const std::unique_ptr<DialogForm> form = toolkit->MakeForm("SettingsDialog", files);
  // Divided by 15 these numbers are 16, 24, 193 and 21: the offset from folder_frame and the size,
  // in pixels, that the form's test expects of drive_list.
  DriveList& drives = form->AddDriveList("drive_list", nullptr, {240, 360, 2895, 315});
  const auto window = reinterpret_cast<HWND>(win32::ControlWindow(drives));
  EXPECT_EQ(TextsOf(window, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT), expected);
  EXPECT_EQ(drives.Drive(), "");
  // Of a whole path only the drive counts, and it is read back as a capital with its colon.
  drives.SetDrive("c:\\Windows\\");
  EXPECT_EQ(drives.Drive(), "C:");
  EXPECT_THROW(drives.SetDrive("1:"), RuntimeError);
}

// The folder list highlights the open folder by its name, a drive's root by itself.
std::string ListedName(const std::string& folder) {
  // In "D:\Photos" the last backslash is at 2, so the name starts at 3: "Photos". In "C:\" it is
  // the last character, and the whole text is returned. So a folder other than a root must come
  // without a final backslash.
  const std::size_t backslash = folder.rfind('\\');
  return backslash + 1 == folder.size() ? folder : folder.substr(backslash + 1);
}

// Opening on stored settings, then OK at once: what the controls show, and
// what OK writes from them, as on Linux.
TEST_F(Win32DialogTest, OpensOnTheSettingsAndOkWritesWhatTheControlsHold) {
  for (const std::string& folder : test::kOpenCaseFolders) root_.MakeDir(folder);
  for (const test::OpenCase& c : test::kOpenCases) {
    SCOPED_TRACE(c.label);
    // Removed for each case, so that a dialog which writes nothing cannot pass on the file of the
    // case before.
    fs::remove(root_.Path("c/Prog/Lumivel.par"));
    const Outcome outcome = Run(c.settings, [&](Shown& d) {
      EXPECT_EQ(d.Position("display_speed_bar"), c.timer);
      EXPECT_EQ(d.Position("animation_speed_bar"), c.speed);
      // A stored type that fits no entry leaves the list without a choice: the message then
      // answers -1, and the next check expects an empty text instead of looking up an entry.
      EXPECT_EQ(SendMessageW(d.Window("transition_list"), CB_GETCURSEL, 0, 0), c.type);
      EXPECT_EQ(d.Chosen("transition_list"),
                c.type >= 0 ? test::kTransitionEntries[std::size_t(c.type)] : "");
      EXPECT_EQ(d.Chosen("drive_list"), c.drive);
      EXPECT_EQ(d.Highlighted("folder_list"), ListedName(c.folder));
      d.Click("ok_button");
      EXPECT_FALSE(d.Open());
    });
    EXPECT_FALSE(outcome.left_open);
    // The error is read only when this check fails, and then there is one.
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(Written(), c.written);
  }
}

TEST_F(Win32DialogTest, DriveFolderAndFileListsFollowOneAnother) {
  const Outcome outcome = Run(Settings{}, [&](Shown& d) {
    // First the chain from the root to the open folder, then the folders in it: the dialog has
    // opened C:\Windows, and System lies inside.
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"C:\\", "Windows", "System"}));
    EXPECT_EQ(d.Items("file_list"), std::vector<std::string>{"fond.bmp"});

    // The keyboard in the closed drive list: the next drive is D:.
    d.KeyOn("drive_list", VK_DOWN);
    EXPECT_EQ(d.Chosen("drive_list"), "d:");
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"D:\\", "Home", "Photos"}));
    EXPECT_EQ(d.Items("file_list"), std::vector<std::string>{"racine.bmp"});

    // Double-click opens a folder; only .bmp and .jpg files, in any case.
    d.DoubleClickItem("folder_list", "Photos");
    EXPECT_EQ(d.Items("folder_list"),
              (std::vector<std::string>{"D:\\", "Photos", "Autres", "dossier.jpg", "Sub"}));
    // dossier.jpg is missing here because it is a folder, in spite of its name. The order ignores
    // case; by character codes C.JPG would come first.
    EXPECT_EQ(d.Items("file_list"), (std::vector<std::string>{"a.BMP", "b.jpg", "C.JPG"}));
    EXPECT_EQ(d.Highlighted("folder_list"), "Photos");

    // Enter opens the highlighted folder and does not press OK.
    d.KeyOn("folder_list", VK_END);
    EXPECT_EQ(d.Highlighted("folder_list"), "Sub");
    // End has moved only the highlight: the files are still those of Photos until Enter opens Sub.
    EXPECT_EQ(d.Items("file_list"), (std::vector<std::string>{"a.BMP", "b.jpg", "C.JPG"}));
    d.Key(VK_RETURN);
    EXPECT_TRUE(d.Open());
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"D:\\", "Photos", "Sub"}));
    EXPECT_EQ(d.Items("file_list"), std::vector<std::string>{"s.jpg"});

    // A parent in the chain opens like any folder.
    d.DoubleClickItem("folder_list", "Photos");
    EXPECT_EQ(d.Items("file_list"), (std::vector<std::string>{"a.BMP", "b.jpg", "C.JPG"}));

    // A folder removed since it was listed: the list shows what is there now.
    fs::remove_all(root_.Path("d/Photos/Autres"));
    d.DoubleClickItem("folder_list", "Autres");
    EXPECT_TRUE(d.Open());
    EXPECT_EQ(d.Items("folder_list"),
              (std::vector<std::string>{"D:\\", "Photos", "dossier.jpg", "Sub"}));

    // Back to C: by the keyboard: the folder list opens the root.
    d.KeyOn("drive_list", VK_UP);
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"C:\\", "Prog", "Windows"}));
    EXPECT_TRUE(d.Items("file_list").empty());
    d.KeyOn("drive_list", VK_DOWN);
    d.DoubleClickItem("folder_list", "Photos");
    d.Click("ok_button");
  });
  EXPECT_FALSE(outcome.left_open);
  EXPECT_FALSE(outcome.error);
  // The text is compared exactly, so the spaces around the numbers and each line's "\r\n" count as
  // well. The interval comes first, the folder second.
  EXPECT_EQ(Written(), " 1000 \r\nD:\\Photos\\\r\n0\r\n 10000 \r\n");
}

// In the open drive list a drive counts once the list closes on it; the
// moves through the list on the way do not open each drive.
TEST_F(Win32DialogTest, TheOpenDriveListChoosesWhenItClosesOnADrive) {
  const struct {
    const char* label;
    std::vector<WORD> keys;  // after F4, which opens the list
    const char* drive;
    std::vector<std::string> folders;
  } cases[] = {
      {"Down, then Enter", {VK_DOWN, VK_RETURN}, "d:", {"D:\\", "Home", "Photos"}},
      {"past a drive without its medium and back",
       {VK_DOWN, VK_DOWN, VK_UP, VK_RETURN},
       "d:",
       {"D:\\", "Home", "Photos"}},
      {"Down, then Escape", {VK_DOWN, VK_ESCAPE}, "c:", {"C:\\", "Windows", "System"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = Run(Settings{}, [&](Shown& d) {
      d.KeyOn("drive_list", VK_F4);
      EXPECT_TRUE(SendMessageW(d.Window("drive_list"), CB_GETDROPPEDSTATE, 0, 0));
      // In the second case the choice goes from c: to d:, e: and back to d:, where Enter closes
      // the list.
      for (const WORD key : c.keys) d.Key(key);
      EXPECT_FALSE(SendMessageW(d.Window("drive_list"), CB_GETDROPPEDSTATE, 0, 0));
      // While the list is open, Enter and Escape belong to it: neither may reach a button and
      // close the form.
      EXPECT_TRUE(d.Open());
      EXPECT_EQ(d.Chosen("drive_list"), c.drive);
      // After Escape these are still the folders of C:\Windows. Opening C: anew would show its
      // root, with Prog and Windows.
      EXPECT_EQ(d.Items("folder_list"), c.folders);
      d.Click("cancel_button");
    });
    EXPECT_FALSE(outcome.left_open);
    EXPECT_FALSE(outcome.error);
  }
}

TEST_F(Win32DialogTest, OkAfterOnlyHighlightingAFolderSavesTheOpenOne) {
  Run(Settings{.picture_folder = "D:\\Photos\\"}, [&](Shown& d) {
    // Photos is the open folder and highlighted; two steps down pass Autres and reach dossier.jpg.
    d.KeyOn("folder_list", VK_DOWN, 2);
    EXPECT_EQ(d.Highlighted("folder_list"), "dossier.jpg");
    EXPECT_EQ(d.Items("file_list"), (std::vector<std::string>{"a.BMP", "b.jpg", "C.JPG"}));
    d.AltKey('O');
    EXPECT_FALSE(d.Open());
  });
  EXPECT_EQ(Written(), " 1000 \r\nD:\\Photos\\\r\n0\r\n 10000 \r\n");
}

TEST_F(Win32DialogTest, DriveWithoutMediumShowsNothingAndTheDialogGoesOn) {
  const Outcome outcome = Run(Settings{.picture_folder = "D:\\Photos\\"}, [&](Shown& d) {
    d.KeyOn("drive_list", VK_DOWN);
    EXPECT_EQ(d.Chosen("drive_list"), "e:");
    EXPECT_TRUE(d.Items("folder_list").empty());
    EXPECT_TRUE(d.Items("file_list").empty());
    EXPECT_TRUE(d.Open());
    d.KeyOn("drive_list", VK_UP);
    // D: comes back at its root, not at Photos, where the dialog had opened.
    EXPECT_EQ(d.Items("folder_list"), (std::vector<std::string>{"D:\\", "Home", "Photos"}));
    d.KeyOn("drive_list", VK_DOWN);
    d.Click("ok_button");
  });
  EXPECT_FALSE(outcome.error);
  // A drive that cannot be read is still saved when chosen, as its root.
  EXPECT_EQ(Written(), " 1000 \r\nE:\\\r\n0\r\n 10000 \r\n");
}

// Only OK writes; everything else leaves the file as it was, byte for byte.
TEST_F(Win32DialogTest, ClosingWithoutOkLeavesTheFileUntouched) {
  // The fifth line is one that OK does not write in the other tests, so even a rewrite with
  // unchanged settings would show.
  const std::string before = " 5000 \r\nD:\\Photos\\\r\n7\r\n 14000 \r\nune ligne en plus";
  struct Case {
    const char* label;
    std::function<void(Shown&)> close;
  };
  const std::vector<Case> cases = {
      {"Annuler clicked", [](Shown& d) { d.Click("cancel_button"); }},
      {"Alt+A", [](Shown& d) { d.AltKey('A'); }},
      {"Enter on Annuler, reached by Tab",
       [](Shown& d) {
         d.FocusOn("ok_button");
         d.Key(VK_TAB);
         EXPECT_EQ(d.Focused(), "cancel_button");
         // A button with the focus is the default one, so Enter has to press Annuler here;
         // pressing OK would change the file.
         d.Key(VK_RETURN);
       }},
      {"the close box", [](Shown& d) { d.CloseBox(); }},
      {"Escape on every control, then Annuler",
       [](Shown& d) {
         // The dialog manager turns Escape into the cancel command, which this form must not obey.
         // Tab takes the test on to the next control each time.
         for (int i = 0; i < 8; ++i) {
           d.Key(VK_ESCAPE);
           EXPECT_TRUE(d.Open()) << d.Focused();
           d.Key(VK_TAB);
         }
         d.Click("cancel_button");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    root_.Write("c/Prog/Lumivel.par", before);
    const Outcome outcome = Run(Settings{.display_interval_ms = 5000}, [&](Shown& d) {
      // Both changes give the dialog something to save, so a close that wrote by mistake would
      // alter the file.
      d.KeyOn("display_speed_bar", VK_LEFT);
      d.KeyOn("transition_list", VK_DOWN);
      c.close(d);
      EXPECT_FALSE(d.Open());
    });
    EXPECT_FALSE(outcome.left_open);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(Written(), before);
  }
  // With no file to begin with, closing must not create one, nor leave anything else in the
  // program's folder.
  fs::remove(root_.Path("c/Prog/Lumivel.par"));
  Run(Settings{}, [](Shown& d) { d.CloseBox(); });
  EXPECT_FALSE(SettingsExist());
  EXPECT_TRUE(fs::is_empty(root_.Path("c/Prog")));
}

// A key of the shared cases as the system's keyboard sends it.
void Press(const Shown& d, const test::KeyPress& press) {
  using Key = test::DialogKey;
  // Without a control named, the key goes to whatever has the focus.
  if (press.on) d.FocusOn(press.on);
  const std::pair<Key, WORD> keys[] = {
      {Key::Left, VK_LEFT}, {Key::Right, VK_RIGHT},   {Key::Home, VK_HOME},
      {Key::End, VK_END},   {Key::PageUp, VK_PRIOR},  {Key::PageDown, VK_NEXT},
      {Key::Down, VK_DOWN}, {Key::Return, VK_RETURN},
  };
  switch (press.key) {
    case Key::KeypadEnter:
      // The keypad's Enter has the same virtual key as the main one; the extended flag alone sets
      // it apart.
      return d.Key(VK_RETURN, false, true);
    case Key::AltO:
      return d.AltKey('O');
    default:
      break;
  }
  for (const auto& [key, virtual_key] : keys)
    if (key == press.key) return d.Key(virtual_key);
  // Reached only by a key that is missing from the table, since a match returns from the loop.
  ADD_FAILURE() << "no virtual key for " << int(press.key);
}

TEST_F(Win32DialogTest, KeysMoveTheBarsAndPressOk) {
  for (const test::KeysCase& c : test::kKeysCases) {
    SCOPED_TRACE(c.label);
    fs::remove(root_.Path("c/Prog/Lumivel.par"));
    const Outcome outcome = Run(Settings{}, [&](Shown& d) {
      EXPECT_EQ(d.Focused(), "display_speed_bar");
      for (const test::KeyPress& press : c.keys) Press(d, press);
      // Nothing but the keys closes the form, so each case has to end by pressing OK.
      EXPECT_FALSE(d.Open());
    });
    EXPECT_FALSE(outcome.left_open);
    EXPECT_EQ(Written(), c.written);
  }
}

TEST_F(Win32DialogTest, FocusStartsOnTheDisplaySpeedAndTabFollowsTheOrder) {
  const std::vector<std::string>& order = test::kTabOrder;
  Run(Settings{}, [&](Shown& d) {
    std::vector<std::string> forwards, backwards;
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Forwards the focus is noted before each Tab, backwards after it and put in front. With
      // three controls A, B, C the first gives A, B, C and ends on A again; the second meets C, B,
      // A and also yields A, B, C.
      forwards.push_back(d.Focused());
      d.Key(VK_TAB);
    }
    EXPECT_EQ(d.Focused(), "display_speed_bar");
    for (std::size_t i = 0; i < order.size(); ++i) {
      d.Key(VK_TAB, true);
      backwards.insert(backwards.begin(), d.Focused());
    }
    EXPECT_EQ(forwards, order);
    EXPECT_EQ(backwards, order);
    d.Click("cancel_button");
  });
}

// The default button shows as such, and moves to the button that has the focus.
TEST_F(Win32DialogTest, TheDefaultButtonFollowsTheFocusAmongTheButtons) {
  // The order matters: folder_list follows cancel_button, to show that OK becomes the default
  // again once the focus leaves the buttons.
  const struct {
    const char* focus;
    const char* shown_default;
  } cases[] = {
      {"display_speed_bar", "ok_button"},
      {"cancel_button", "cancel_button"},
      {"folder_list", "ok_button"},
      {"ok_button", "ok_button"},
  };
  Run(Settings{}, [&](Shown& d) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.focus);
      d.FocusOn(c.focus);
      for (const char* button : {"ok_button", "cancel_button"}) {
        EXPECT_EQ(StyleOf(d.Window(button)) & BS_TYPEMASK,
                  std::string(button) == c.shown_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)
            << button;
      }
    }
    d.Click("cancel_button");
  });
}

// An arrow click and a click in the track each move a bar by one position.
TEST_F(Win32DialogTest, MouseMovesTheBarsOnePositionAtATime) {
  enum class Part { LeftArrow, LeftTrack, RightTrack, RightArrow };
  auto point = [](HWND bar, Part part) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    GetScrollBarInfo(bar, OBJID_CLIENT, &info);
    // The bar's rectangle is in screen coordinates, so only its differences are used; the thumb's
    // edges already count from the bar's own start.
    const int width = info.rcScrollBar.right - info.rcScrollBar.left;
    const int middle = (info.rcScrollBar.bottom - info.rcScrollBar.top) / 2;
    const int arrow = info.dxyLineButton;
    switch (part) {
      case Part::LeftArrow:
        return POINT{arrow / 2, middle};
      case Part::LeftTrack:
        // Halfway between the arrow and the near edge of the thumb; the right side mirrors it.
        return POINT{(arrow + info.xyThumbTop) / 2, middle};
      case Part::RightTrack:
        return POINT{(info.xyThumbBottom + width - arrow) / 2, middle};
      case Part::RightArrow:
        break;
    }
    // The last column is width - 1. A bar of 421 pixels with arrows of 17 is clicked at 421 - 8 -
    // 1 = 412.
    return POINT{width - arrow / 2 - 1, middle};
  };
  const struct {
    const char* bar;
    Part part;
    int position;
  } clicks[] = {
      {"display_speed_bar", Part::LeftArrow, 9},    {"display_speed_bar", Part::LeftTrack, 8},
      {"display_speed_bar", Part::RightTrack, 9},   {"display_speed_bar", Part::LeftTrack, 8},
      {"animation_speed_bar", Part::RightArrow, 7}, {"animation_speed_bar", Part::RightTrack, 8},
      {"animation_speed_bar", Part::LeftArrow, 7},  {"animation_speed_bar", Part::RightTrack, 8},
  };
  Run(Settings{}, [&](Shown& d) {
    for (const auto& c : clicks) {
      const HWND bar = d.Window(c.bar);
      // The point is worked out anew for each click, as the thumb has moved since the last.
      d.ClickAt(bar, point(bar, c.part));
      EXPECT_EQ(d.Position(c.bar), c.position) << c.bar << " " << int(c.part);
    }
    d.Click("ok_button");
  });
  // A bar further right means a smaller number: the display bar gives 1000 at 10 and 3000 at 8,
  // the animation bar 10000 at 6 and 6000 at 8.
  EXPECT_EQ(Written(), " 3000 \r\nC:\\Windows\\\r\n0\r\n 6000 \r\n");
}

// "/c:HWND": the form belongs to the host's window, which takes no input
// while the form is shown and is as it was once the form has closed.
TEST_F(Win32DialogTest, TheOwnerWaitsWhileTheFormIsShown) {
  // An owner that was disabled already must stay so: the form has to restore the earlier state,
  // not simply enable the window.
  for (const bool enabled_before : {true, false}) {
    SCOPED_TRACE(enabled_before ? "an enabled owner" : "an owner disabled already");
    const HWND owner = CreateWindowExW(0, L"STATIC", L"hôte", WS_OVERLAPPED, 0, 0, 200, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    EnableWindow(owner, enabled_before);
    const std::unique_ptr<DialogToolkit> owned =
        win32::MakeDialogToolkit(reinterpret_cast<std::uintptr_t>(owner));
    program_.platform().dialogs = owned.get();
    const Outcome outcome = Run(Settings{}, [&](Shown& d) {
      EXPECT_EQ(GetWindow(d.form, GW_OWNER), owner);
      EXPECT_FALSE(IsWindowEnabled(owner));
      d.Click("cancel_button");
    });
    EXPECT_FALSE(outcome.left_open);
    EXPECT_EQ(bool(IsWindowEnabled(owner)), enabled_before);
    // The fixture's toolkit goes back before `owned` is destroyed at the end of this turn; the
    // platform would otherwise keep a pointer to a toolkit that is gone.
    program_.platform().dialogs = toolkit_.get();
    DestroyWindow(owner);
  }
}

// A failed write closes the form and is a run-time error, never a silent success.
TEST_F(Win32DialogTest, AFailedWriteClosesTheFormWithARunTimeError) {
  // A folder that the test's tree does not have, so the settings file cannot be created in it.
  program_.files.SetProgramFolder("C:\\Absent\\");
  // Starts as true, so a script that did not get as far as the check fails the test.
  bool open_after = true;
  const Outcome outcome = Run(Settings{}, [&](Shown& d) {
    // The write fails while this click is handled, yet the click returns normally; the error comes
    // out of Show, where Run catches it.
    d.Click("ok_button");
    open_after = d.Open();
  });
  EXPECT_FALSE(open_after);
  EXPECT_FALSE(outcome.left_open);
  // An ASSERT, because the next check reads the error, which must exist by then.
  ASSERT_TRUE(outcome.error);
  EXPECT_NE(outcome.error->find("Lumivel.par"), std::string::npos) << *outcome.error;
}

}  // namespace
}  // namespace lumivel
