/*
 * Runs the full-screen windows of a show, one on each monitor. Open settles the pixel format and
 * the monitors and must succeed before Show, which makes and maps the windows; the server's map
 * notice for the show window then triggers the one grab of keyboard and pointer. OnEvent turns
 * what the server sends into news_, queuing input as calls for the loop to make later, and passes
 * exposures of other monitors to their own screens. Hide only unmaps; the destructor frees the
 * windows and the cursor.
 */
#include "platform/x11/x_show_screen.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace lumivel::x11 {

namespace {

// RGB(5, 0, 0), on the TrueColor visual that the canvas's pixels need.
constexpr std::uint32_t kBackgroundColour = 0xFF050000;

// Presses cause no input of their own, but key presses must be selected: AutoRepeated knows a
// repeat by the press behind the release.
constexpr std::uint32_t kInputEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                       XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;

void SetText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
  // Format 8 counts bytes, and the text goes without its terminating null.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, std::uint32_t(text.size()),
                      text.data());
}

void SetAtoms(xcb_connection_t* c, xcb_window_t w, const char* property,
              std::initializer_list<const char*> names) {
  std::vector<xcb_atom_t> atoms;
  for (const char* name : names) atoms.push_back(InternAtom(c, name));
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, InternAtom(c, property), XCB_ATOM_ATOM, 32,
                      std::uint32_t(atoms.size()), atoms.data());
}

// No frame: the Motif hints' decorations, none.
void SetNoDecorations(xcb_connection_t* c, xcb_window_t w) {
  // The first word marks the decorations field as the one in use; that field, the third, is 0 for
  // none.
  const std::uint32_t hints[5] = {2, 0, 0, 0, 0};
  const xcb_atom_t motif = InternAtom(c, "_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, hints);
}

// Asked where the window manager lets it: input focus from the manager.
void SetHints(xcb_connection_t* c, xcb_window_t w, const PixelRect& box) {
  const std::uint32_t wm_hints[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};  // InputHint, input, NormalState
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                      wm_hints);
  // USPosition | USSize | PPosition | PSize: the place is the program's.
  std::uint32_t size_hints[18] = {1 | 2 | 4 | 8};
  // A monitor left of or above the origin has a negative place, which keeps its two's complement
  // bits in the unsigned word.
  size_hints[1] = std::uint32_t(box.x0);
  size_hints[2] = std::uint32_t(box.y0);
  size_hints[3] = std::uint32_t(box.Width());
  size_hints[4] = std::uint32_t(box.Height());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                      32, 18, size_hints);
}

std::string HostName() {
  char name[256] = {};
  // One byte less than the zeroed buffer, so a name cut short still ends in a null.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

XShowScreen::~XShowScreen() {
  if (!display_.IsOpen()) return;
  // The presenter goes before the window it draws into.
  presenter_.reset();
  std::vector<xcb_window_t> windows;
  // The ids are copied out first, since clearing others_ destroys the objects that hold them.
  for (const std::unique_ptr<XMonitorScreen>& other : others_) windows.push_back(other->Window());
  others_.clear();
  for (xcb_window_t window : windows) {
    if (window) xcb_destroy_window(connection(), window);
  }
  if (window_) xcb_destroy_window(connection(), window_);
  if (invisible_) xcb_free_cursor(connection(), invisible_);
  // Requests wait in xcb's buffer until a flush, and the connection may outlive this object.
  xcb_flush(connection());
}

std::optional<RuntimeError> XShowScreen::Open() {
  // A presenter marks a finished Open, so a second call changes nothing; after an error it is
  // still null and Open can be tried again.
  if (presenter_) return std::nullopt;
  const xcb_screen_t& screen = display_.Screen();
  // Pixels other than the canvas's are converted at each put, as a toolkit would.
  const std::optional<WindowPixelFormat> format =
      FormatOfVisual(connection(), screen.root, screen.root_visual, screen.root_depth);
  if (!format) {
    // Whatever FormatOfVisual turns down also fails UnfitVisual's narrower test, so there is a
    // description here.
    const std::string unfit =
        UnfitVisual(connection(), screen.root, screen.root_visual, screen.root_depth).value_or("");
    return RuntimeError("l'écran X a des pixels que Lumivel ne sait pas remplir (" + unfit +
                        ") : il lui faut des pixels TrueColor de 16 ou 32 bits.");
  }
  format_ = *format;
  monitors_ = ReadMonitors(connection(), screen);
  presenter_ = std::make_unique<XcbPresenter>(connection());
  // others_hz runs parallel to layout.others, one rate for each box at the same index.
  for (std::size_t i = 0; i < monitors_.layout.others.size(); ++i) {
    // Each monitor paced on its own CRTC's refresh.
    others_.push_back(std::make_unique<XMonitorScreen>(
        connection(), monitors_.layout.others[i], monitors_.others_hz[i]));
  }
  // Called last, when the sizes, the rates and OtherMonitors() are all in place.
  if (on_monitors_read) on_monitors_read();
  return std::nullopt;
}

// Returns the window unmapped and unflushed, in the format that Open stored. The properties are
// set before the caller maps it because a window manager reads them at that moment.
xcb_window_t XShowScreen::MakeWindow(const PixelRect& box, const std::string& title) {
  xcb_connection_t* c = connection();
  const xcb_screen_t& screen = display_.Screen();
  // Made once and shared by every window and by the pointer grab. The server keeps what the cursor
  // needs, so the pixmap can be freed at once.
  if (!invisible_) {
    const xcb_pixmap_t empty = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, empty, screen.root, 1, 1);
    invisible_ = xcb_generate_id(c);
    xcb_create_cursor(c, invisible_, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_pixmap(c, empty);
  }
  const xcb_window_t w = xcb_generate_id(c);
  // The values must follow the order of their mask bits: back pixel, event mask, cursor. The
  // background comes out as 0x050000 in the canvas's format, but as 0 in 565, where 5 >> 3 leaves
  // nothing of the red.
  const std::uint32_t values[] = {
      format_.Convert(kBackgroundColour),
      kInputEvents | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY, invisible_};
  xcb_create_window(c, screen.root_depth, w, screen.root, std::int16_t(box.x0),
                    std::int16_t(box.y0), std::uint16_t(box.Width()), std::uint16_t(box.Height()),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
  const xcb_atom_t utf8 = InternAtom(c, "UTF8_STRING");
  SetText(c, w, XCB_ATOM_WM_NAME, utf8, title);
  SetText(c, w, InternAtom(c, "_NET_WM_NAME"), utf8, title);
  // WM_CLASS is two null-terminated strings, instance then class; sizeof counts the final null
  // too, 16 bytes in all.
  const char wm_class[] = "lumivel\0Lumivel";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof wm_class, wm_class);
  // The process id below means something only together with the machine it runs on.
  SetText(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, HostName());
  const std::uint32_t pid = std::uint32_t(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, InternAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                      32, 1, &pid);
  SetHints(c, w, box);
  SetNoDecorations(c, w);
  SetAtoms(c, w, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_NORMAL"});
  // A window manager's close asks the show to end, rather than killing its connection.
  if (!wm_delete_) {
    // Kept as members because OnEvent compares incoming messages with both.
    wm_protocols_ = InternAtom(c, "WM_PROTOCOLS");
    wm_delete_ = InternAtom(c, "WM_DELETE_WINDOW");
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wm_protocols_, XCB_ATOM_ATOM, 32, 1,
                      &wm_delete_);
  // Setting the state directly works only before mapping; on a mapped window the change has to be
  // requested from the window manager by a message to the root.
  SetAtoms(c, w, "_NET_WM_STATE",
           {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
            "_NET_WM_STATE_SKIP_PAGER"});
  return w;
}

void XShowScreen::Show(Canvas& canvas) {
  // Only the address is kept, for Repaint, so the canvas must outlive its use here.
  canvas_ = &canvas;
  xcb_connection_t* c = connection();
  for (const std::unique_ptr<XMonitorScreen>& other : others_) {
    const xcb_window_t window = MakeWindow(other->Box(), "Lumivel - diaporama (autre écran)");
    other->SetWindow(window, display_.Screen().root_depth, format_);
    xcb_map_window(c, window);
  }
  const PixelRect& primary = monitors_.layout.primary;
  // Set ahead of any word from the server, so that Clip() covers the whole monitor from the first
  // put and a first configure event of the same size is no resize.
  width_ = primary.Width();
  height_ = primary.Height();
  window_ = MakeWindow(primary, "Lumivel - diaporama");
  presenter_->SetWindow(window_, display_.Screen().root_depth, format_);
  // Last, so that it is the window that has the focus.
  xcb_map_window(c, window_);
  xcb_flush(c);
}

void XShowScreen::Hide() {
  if (!window_) return;
  xcb_connection_t* c = connection();
  // Input is given back first, so the desktop has it again as the windows go. The windows still
  // exist afterwards.
  xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  xcb_unmap_window(c, window_);
  for (const std::unique_ptr<XMonitorScreen>& other : others_) xcb_unmap_window(c, other->Window());
  xcb_flush(c);
}

void XShowScreen::ReleaseInput() {
  if (!window_) return;
  grabbed_ = true;  // a box's own: not taken back by a later exposure
  xcb_ungrab_keyboard(connection(), XCB_CURRENT_TIME);
  xcb_ungrab_pointer(connection(), XCB_CURRENT_TIME);
  xcb_flush(connection());
}

// Once the window is viewable: a grab of a window not yet mapped fails.
void XShowScreen::Grab() {
  // Once only: neither a later map of the window nor one after ReleaseInput takes the input again.
  if (std::exchange(grabbed_, true)) return;
  xcb_connection_t* c = connection();
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
  // The reply is dropped rather than waited for, so a refused grab passes unnoticed and the show
  // goes on. The 1 lets events on the program's own windows still be reported to those windows,
  // hence the check with Ours.
  xcb_discard_reply(c, xcb_grab_keyboard(c, 1, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC)
                           .sequence);
  xcb_discard_reply(c, xcb_grab_pointer(c, 1, window_,
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                        invisible_, XCB_CURRENT_TIME)
                           .sequence);
  xcb_flush(c);
}

bool XShowScreen::Ours(xcb_window_t window) const {
  if (window == window_) return true;
  return OtherAt(window) != nullptr;
}

XMonitorScreen* XShowScreen::OtherAt(xcb_window_t window) const {
  for (const std::unique_ptr<XMonitorScreen>& other : others_) {
    // The test for 0 keeps an event without a window from matching a screen that has not been
    // given one yet.
    if (window && other->Window() == window) return other.get();
  }
  return nullptr;
}

// The server's own repeat of a held key: a release followed at once by a
// press of the same key at the same time.
bool XShowScreen::AutoRepeated(const xcb_key_release_event_t& release) {
  // Only looks at the next event; the press stays queued and OnEvent ignores it later. A held key
  // thus gives one key-up, at its real release; with nothing read ahead, a release counts as real.
  const std::deque<EventPtr>& ahead = display_.ReadAhead();
  if (ahead.empty() || (ahead.front()->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(*ahead.front());
  return press.detail == release.detail && press.time == release.time;
}

void XShowScreen::OnEvent(const xcb_generic_event_t& event) {
  // The top bit marks events sent by another client. A window manager's close message comes that
  // way, as 0xA1 instead of 0x21, and would match no case without the mask.
  switch (event.response_type & 0x7F) {
    case XCB_KEY_RELEASE: {
      const auto& key = reinterpret_cast<const xcb_key_release_event_t&>(event);
      if (!Ours(key.event) || AutoRepeated(key)) break;
      news_.input.push_back([](WindowHandlers& f) { f.OnCanvasKeyUp(); });
      break;
    }
    case XCB_BUTTON_RELEASE: {
      const auto& button = reinterpret_cast<const xcb_button_release_event_t&>(event);
      // Buttons 4 to 7 are the wheel's: no release of a button.
      if (!Ours(button.event) || (button.detail >= 4 && button.detail <= 7)) break;
      // Button 1 is the click; the others that get here, such as 2, 3 and 8, count as a plain
      // mouse release.
      if (button.detail == 1)
        news_.input.push_back([](WindowHandlers& f) { f.OnCanvasClick(); });
      else
        news_.input.push_back([](WindowHandlers& f) { f.OnMouseUp(); });
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
      // data32 holds the message only when its format is 32.
      if (!Ours(message.window) || message.format != 32) break;
      if (message.type != wm_protocols_ || message.data.data32[0] != wm_delete_) break;
      news_.input.push_back([](WindowHandlers& f) { f.OnKeyUp(); });
      break;
    }
    case XCB_CONFIGURE_NOTIFY:
      TakeSize(reinterpret_cast<const xcb_configure_notify_event_t&>(event));
      break;
    case XCB_MAP_NOTIFY:
      // Only the show window takes the grab; the maps of the other monitors' windows are passed
      // over.
      if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window == window_) Grab();
      break;
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      // The server gives a corner and a size, the region wants two corners: x 100 with width 50
      // becomes 100 to 150.
      if (XMonitorScreen* other = OtherAt(expose.window))
        other->Exposed({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      if (expose.window != window_) break;
      news_.exposed.Add({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      // Only the first exposure is news of being on screen; later ones just add to the area to
      // repaint.
      if (!std::exchange(exposed_, true)) news_.on_screen = true;
      break;
    }
    default:
      break;
  }
}

}  // namespace lumivel::x11
